// What the tests of the scripts share: reading a file, and following the
// processes a test started, with those its runs left behind, which come to
// the test program as their subreaper (PR_SET_CHILD_SUBREAPER).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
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

// The end of a stop test's harness (a bash script run by runHarness, with
// $run the run under test, $M its marks folder, and $NAME the id of the
// process of the run that the stop is to end): writes that id into
// $M/victim, stops the run with TERM, has a stranger take the id once it is
// free (the next id of a PID namespace of the harness's own), and prints
// what became of the stranger and of its child, each as "ID runs on", "ID
// was stopped" or "ID was ended".
inline std::string strangerTakesTheIdOf(const std::string& name) {
    const std::string id = "$" + name;
    return "echo " + id + " >$M/victim\n"
           "kill -TERM $run\n"
           "# Once the id is free, the stranger takes it (another try where\n"
           "# another process took the id meanwhile).\n"
           "stranger=''\n"
           "for _ in $(seq 100); do\n"
           "  for _ in $(seq 6000); do [ -e /proc/" + id + " ] || break; sleep 0.01; done\n"
           "  [ -e /proc/" + id + " ] && { echo \"" + id + " did not end\"; exit 1; }\n"
           "  echo $((" + name + " - 1)) >/proc/sys/kernel/ns_last_pid\n"
           "  bash -c 'until [ -e \"$0/go\" ]; do sleep 0.02; done\n"
           "           sleep 1000 & echo $! >\"$0/stranger-child\"; wait' $M &\n"
           "  [ $! = " + id + " ] && { stranger=$!; break; }\n"
           "  # Waited for with its report kept out of the result: bash tells\n"
           "  # a job killed so on standard error.\n"
           "  kill -KILL $!; wait $! 2>/dev/null\n"
           "done\n"
           "[ -n \"$stranger\" ] || { echo \"no stranger could take the id " + id + "\"; exit 1; }\n"
           "touch $M/go\n"
           "wait $run\n"
           "for _ in $(seq 600); do [ -s $M/stranger-child ] && break; sleep 0.1; done\n"
           "state() { sed 's/.*) //' /proc/$1/stat 2>/dev/null | cut -d' ' -f1; }\n"
           "for p in $stranger $(/bin/cat $M/stranger-child); do\n"
           "  case $(state $p) in\n"
           "  ''|Z) echo \"$p was ended\" ;;\n"
           "  T|t) echo \"$p was stopped\" ;;\n"
           "  *) echo \"$p runs on\" ;;\n"
           "  esac\n"
           "done\n";
}

// Runs the harness in dir (made executable) with dir as its argument, in a
// PID namespace of its own, its output into dir/result; killed after 300 s.
// The status std::system gives.
inline int runHarness(const fs::path& dir) {
    fs::permissions(dir / "harness", fs::perms::owner_all);
    return std::system(("timeout -s KILL 300 unshare --pid --fork --kill-child --mount-proc '" +
                        (dir / "harness").string() + "' '" + dir.string() + "' >'" + (dir / "result").string() +
                        "' 2>&1")
                           .c_str());
}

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
