// What the tests of the scripts share: reading a file, and following the
// processes a test started, with those its runs left behind, which come to
// the test program as their subreaper (PR_SET_CHILD_SUBREAPER).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace scripttest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The processes this one started that run on (its children, and what the
// runs it started left behind, which come to it as their subreaper).
inline std::vector<pid_t> ownChildren() {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::istringstream list(readFile(task.path() / "children"));
        for (pid_t pid = 0; list >> pid;) found.push_back(pid);
    }
    return found;
}

// The command lines of ownChildren(), one a line, for a failure's message.
inline std::string describeOwnChildren() {
    std::string text;
    for (const pid_t pid : ownChildren()) {
        std::string cmd = readFile("/proc/" + std::to_string(pid) + "/cmdline");
        for (char& c : cmd)
            if (c == '\0') c = ' ';
        text += std::to_string(pid) + ": " + cmd + "\n";
    }
    return text;
}

// Reaps the processes of this one that have ended; true when none runs on.
inline bool noOwnChildRuns() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return ownChildren().empty();
}

inline bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Kills the processes of this one, by their ids, until none runs on: what
// each leaves behind comes to this one in turn. False if some still run
// after `limit`.
inline bool endOwnChildren(Clock::duration limit) {
    return waitUntil(
        [] {
            for (const pid_t pid : ownChildren()) ::kill(pid, SIGKILL);
            return noOwnChildRuns();
        },
        limit);
}

// In a child just forked, before it runs a script: INT and QUIT as a program
// started from a terminal has them. A test program that ctest runs in the
// background inherits them ignored, and a shell cannot trap a signal it was
// started with ignored.
inline void defaultStopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
}

}  // namespace scripttest
