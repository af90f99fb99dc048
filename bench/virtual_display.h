// What the benchmarks that time other processes share: reaping and ending
// their children, and a virtual display (Xvfb) of their own to run windows on.
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchproc {

// Waits for pid's end; its exit code, or -1 for a process that a signal ended.
inline int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends a child of this process that is still running, and reaps it.
inline void endChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    reap(pid);
    pid = -1;
}

// Whether a program of that name is on the PATH.
inline bool onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find(':', at), rest.size());
        if (::access((rest.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A virtual display of this run's own, for the program and its floor; an
// empty name when Xvfb did not start.
class Display {
public:
    Display() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Without -noreset the server resets as the last client leaves, and a
        // program started in that moment finds no display.
        const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-noreset", "-screen", "0",
                              "1400x1000x24", "-nolisten",  "tcp", nullptr};
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~Display() { endChild(pid_); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace benchproc
