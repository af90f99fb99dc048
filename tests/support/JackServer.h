// For the test programs that need a JACK server (kcube_needs_jack in the top
// CMakeLists.txt). Their main asks first whether a server answers; without one
// they run no test and exit with kNoServerExit, which ctest reports as
// skipped, never as passed. scripts/test starts its own server and fails on
// any skipped test.
//
// The question is asked by a child, kcube-jack-probe --watch (KCUBE_JACK_PROBE),
// whose client then watches the server for the rest of the run: a server that
// stops (or crashes) while the tests run ends the program at once, naming the
// case it stopped in, instead of every later case waiting out its deadlines
// for messages that can no longer come. No test stops the server on purpose.
// The watching client lives in a process of its own, as every client of a
// test's own that stays while the program's client closes and opens: libjack
// keeps what it knows of a process's clients (their wake-up words among it)
// once for the whole process, and another client of the process that handles
// late the notice of the program's old client leaving clears the word the
// new one has just been given in its place. The child reads its standard
// input until it ends, which it does when the test program ends in any way.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Says in one write that the server has gone, so that no other line cuts
// through it, and ends the program.
inline void serverGone(const char* reason) {
    if (ending) return;
    static char notice[1024];
    const int n = std::snprintf(notice, sizeof notice, "\nthe JACK server stopped (%s) while %s ran: no JACK test can go on\n",
                                reason && *reason ? reason : "no reason given", runningCase);
    const ssize_t written = write(STDERR_FILENO, notice, std::size_t(std::clamp(n, 0, int(sizeof notice) - 1)));
    (void)written;
    _exit(kServerGoneExit);
}

// What the watch exits with once the server has gone (tools/jackprobe).
inline constexpr int kWatchGoneExit = 3;

// Reads one line of the watch's output into `line` (without its end); false
// at the end of the output.
inline bool readLine(int fd, std::string& line) {
    line.clear();
    for (char c;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

// On a thread of its own until the program ends: waits for the watch to
// say that the server has gone, or to end.
inline void followWatch(pid_t watch, int output) {
    std::string line, reason;
    while (readLine(output, line))
        if (line.rfind("gone\t", 0) == 0) reason = line.substr(5);
    int status = 0;
    while (waitpid(watch, &status, 0) < 0 && errno == EINTR) {
    }
    if (!reason.empty() || (WIFEXITED(status) && WEXITSTATUS(status) == kWatchGoneExit)) serverGone(reason.c_str());
    if (ending) return;
    static char notice[256];
    const int n = std::snprintf(notice, sizeof notice,
                                "\nthe JACK server's watch (kcube-jack-probe %d) ended (status %d) while %s ran: "
                                "the server is watched no more\n",
                                int(watch), status, runningCase);
    const ssize_t written = write(STDERR_FILENO, notice, std::size_t(std::clamp(n, 0, int(sizeof notice) - 1)));
    (void)written;
}

}  // namespace detail

// Whether a JACK server answers under the name the environment gives
// (JACK_DEFAULT_SERVER), without starting one, asked by the watch (see
// above), which then watches the server until the program ends. Call once,
// from main, after InitGoogleTest, before any other thread starts.
inline bool watchServer() {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    // The child's ends become its standard input and output (dup2 clears
    // close-on-exec there); the test program's ends reach no other child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    char program[] = KCUBE_JACK_PROBE;
    char watchArgument[] = "--watch";
    char* const argv[] = {program, watchArgument, nullptr};
    pid_t watch = 0;
    const int spawned = posix_spawn(&watch, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "the JACK server's watch %s did not start: %s\n", program, std::strerror(spawned));
        close(input[1]);
        close(output[0]);
        return false;
    }
    std::string line;
    if (!detail::readLine(output[0], line) || line != "open") {
        close(input[1]);
        close(output[0]);
        while (waitpid(watch, nullptr, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    // input[1] stays open as long as the program runs: its end is the
    // watch's signal to end.
    ::testing::UnitTest::GetInstance()->listeners().Append(new detail::CaseNames);
    std::atexit([] { detail::ending = true; });
    std::thread(detail::followWatch, watch, output[0]).detach();
    return true;
}

// What main returns when no server answers, after saying so.
inline int noServer() {
    std::fprintf(stderr, "no JACK server reachable: no test ran (skipped)\n");
    return kNoServerExit;
}

}  // namespace jacktest
