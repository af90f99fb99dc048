// For the test programs that need a JACK server (kcube_needs_jack in the top
// CMakeLists.txt). Their main asks first whether a server answers; without one
// they run no test and exit with kNoServerExit, which ctest reports as
// skipped, never as passed. scripts/test starts its own server and fails on
// any skipped test.
#pragma once
#include <jack/jack.h>

#include <cstdio>

namespace jacktest {

// ctest's SKIP_RETURN_CODE of these programs.
inline constexpr int kNoServerExit = 77;

// Whether a JACK server answers under the name the environment gives
// (JACK_DEFAULT_SERVER), without starting one.
inline bool serverReachable() {
    jack_client_t* probe = jack_client_open("kcube-test-probe", JackNoStartServer, nullptr);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

// What main returns when no server answers, after saying so.
inline int noServer() {
    std::fprintf(stderr, "no JACK server reachable: no test ran (skipped)\n");
    return kNoServerExit;
}

}  // namespace jacktest
