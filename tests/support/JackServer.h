// For the test programs that need a JACK server (kcube_needs_jack in the top
// CMakeLists.txt). Their main asks first whether a server answers; without one
// they run no test and exit with kNoServerExit, which ctest reports as
// skipped, never as passed. scripts/test starts its own server and fails on
// any skipped test.
//
// The question leaves a client of the test program's own on the server, which
// watches it for the rest of the run: a server that stops (or crashes) while
// the tests run ends the program at once, naming the case it stopped in,
// instead of every later case waiting out its deadlines for messages that can
// no longer come. No test stops the server on purpose.
#pragma once
#include "JackProbe.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace jacktest {

// ctest's SKIP_RETURN_CODE of these programs.
inline constexpr int kNoServerExit = 77;
// What the program exits with when the server stopped under it.
inline constexpr int kServerGoneExit = 3;

namespace detail {

// The case running now, "Suite.Case", for the notice of a server gone.
inline char runningCase[512] = "(no case: before the first or after the last)";
// Set once the program is on its way out: libjack's own clean-up then ends
// the connection, which is no server gone.
inline std::atomic<bool> ending{false};

class CaseNames : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { ending = true; }
};

// Called on libjack's thread once the server has gone: says so in one write,
// so that libjack's own lines do not cut through it, and ends the program.
inline void serverGone(jack_status_t, const char* reason, void*) {
    if (ending) return;
    static char notice[1024];
    const int n = std::snprintf(notice, sizeof notice, "\nthe JACK server stopped (%s) while %s ran: no JACK test can go on\n",
                                reason ? reason : "no reason given", runningCase);
    const ssize_t written = write(STDERR_FILENO, notice, std::size_t(std::clamp(n, 0, int(sizeof notice) - 1)));
    (void)written;
    _exit(kServerGoneExit);
}

}  // namespace detail

// Whether a JACK server answers under the name the environment gives
// (JACK_DEFAULT_SERVER), without starting one. When it does, its client
// stays open and watches the server until the program ends (see above); call
// once, from main, after InitGoogleTest.
inline bool watchServer() {
    jack_client_t* watch = jackprobe::openQuietly(jackprobe::ownName("kcube-test-watch"));
    if (!watch) return false;
    ::testing::UnitTest::GetInstance()->listeners().Append(new detail::CaseNames);
    jack_on_info_shutdown(watch, detail::serverGone, nullptr);
    std::atexit([] { detail::ending = true; });
    return true;
}

// What main returns when no server answers, after saying so.
inline int noServer() {
    std::fprintf(stderr, "no JACK server reachable: no test ran (skipped)\n");
    return kNoServerExit;
}

}  // namespace jacktest
