// For the test programs that need a JACK server (kcube_needs_jack in the top
// CMakeLists.txt). Their main asks first whether a server answers; without one
// they run no test and exit with kNoServerExit, which ctest reports as
// skipped, never as passed. scripts/test starts its own server and fails on
// any skipped test.
#pragma once
#include <jack/jack.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace jacktest {

// ctest's SKIP_RETURN_CODE of these programs.
inline constexpr int kNoServerExit = 77;

// Whether a JACK server answers under the name the environment gives
// (JACK_DEFAULT_SERVER), without starting one. The probe's name is the
// process's own: libjack keeps a client's socket under its name alone, so a
// client of the same name opening at the same time on another server would
// take it away.
inline bool serverReachable() {
    const std::string name = "kcube-test-probe " + std::to_string(getpid());
    jack_client_t* probe = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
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
