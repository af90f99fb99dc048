// A file system of a given kind for one test: made in an image of the test's
// own and mounted where only a child process sees it (a mount namespace of
// its own, whose mounts never reach the rest of the machine and go with it),
// which then does the test's work on it.
#pragma once
#include "CoreTestSupport.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mountedfs {

// Where a tool of the system is, or "" where it is not installed.
inline std::string toolPath(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (::access((dir + name).c_str(), X_OK) == 0) return dir + name;
    return "";
}

// Runs the program args[0], its output dropped, and waits for it: whether it
// exited with 0.
inline bool runs(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The exit code of a child that could not mount the file system.
constexpr int kCannotMount = 77;

struct Kind {
    const char* kind;               // mount's name of it
    std::vector<std::string> mkfs;  // the tool and its options, the image follows
};

// What became of the work.
struct Run {
    std::string skipped;  // why it could not run here ("" when it ran)
    std::string failed;   // what went wrong around it ("" when nothing did)
    int exitCode = -1;    // work's, when it ran
};

// Makes a file system of kind in an image of 16 MiB and runs work in a child
// process on the folder (ending in "/") where it is mounted; the child exits
// with what work returns.
inline Run runOn(const Kind& system, const std::function<int(const std::string& folder)>& work) {
    Run run;
    const std::string mkfs = toolPath(system.mkfs[0]);
    const std::string mount = toolPath("mount");
    if (mkfs.empty() || mount.empty()) {
        run.skipped = system.mkfs[0] + " or mount is not installed (scripts/setup installs them)";
        return run;
    }
    const std::string dir = coretest::scratch();
    const std::string image = dir + "image";
    const std::string mounted = dir + "mounted/";
    std::filesystem::create_directory(mounted);
    coretest::writeAll(image, "");
    std::filesystem::resize_file(image, 16u << 20);
    std::vector<std::string> make{mkfs};
    make.insert(make.end(), system.mkfs.begin() + 1, system.mkfs.end());
    make.push_back(image);
    if (!runs(make)) {
        run.failed = system.mkfs[0] + " could not make the file system";
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        run.failed = "no child process";
        return run;
    }
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !runs({mount, "-t", system.kind, "-o", "loop", image, mounted}))
            ::_exit(kCannotMount);
        ::_exit(work(mounted));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            run.failed = "the child was lost";
            return run;
        }
    }
    if (!WIFEXITED(status)) {
        run.failed = "the child ended by signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) == kCannotMount) {
        run.skipped = std::string("no ") + system.kind +
                      " file system can be mounted here (the kernel may have none, and a private mount namespace "
                      "needs root with CAP_SYS_ADMIN)";
    } else {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// Whether a and b are the same file with the same size and times, to the
// nanosecond: nothing wrote it in between, as far as its times tell.
inline bool sameFileAndTimes(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace mountedfs
