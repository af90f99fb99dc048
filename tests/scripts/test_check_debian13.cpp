// scripts/check-debian13 stops at once on INT, TERM and HUP, whatever step it
// is in, ends what it started and leaves nothing mounted. Its long steps
// (debootstrap, and the install, build and tests in the root) are stood in for
// by a program that mounts what debootstrap mounts, says it runs and then
// waits for ever (KCUBE_CHECK_STAND_IN); the run is given a signal once the
// stand-in runs. The run needs root, as the check does; the test program
// takes a mount namespace of its own, so that nothing it mounts is seen
// outside it.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcesses.h"

namespace {

using namespace scripttest;

// How long a stop may take: the run gives what it started two seconds to end
// on TERM before it kills it; a busy machine adds to that.
constexpr auto kStopDeadline = std::chrono::seconds(60);
// How long the run may take to reach its stand-in.
constexpr auto kStartDeadline = std::chrono::seconds(120);

// The mount points at or below `dir`.
std::vector<std::string> mountsUnder(const fs::path& dir) {
    std::vector<std::string> found;
    std::istringstream mounts(readFile("/proc/self/mounts"));
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest))
        if (point.rfind(dir.string(), 0) == 0) found.push_back(point);
    return found;
}

// A Debian 13 root in dir as an earlier run made it, for a run to reuse.
fs::path rootMadeBefore(const fs::path& dir) {
    const fs::path root = dir / "root";
    for (const char* sub : {"proc", "sys", "dev", "dev/pts", "dev/shm", "etc", "usr/sbin", "root"})
        fs::create_directories(root / sub);
    std::ofstream(root / "etc" / "os-release") << "VERSION_CODENAME=trixie\n";
    return root;
}

class CheckDebian13Stops : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "scripts/check-debian13 runs as root only";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no mount namespace of its own can be made here";
        if (std::system("command -v unshare setsid >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unshare and setsid (util-linux) are not installed";
        const char* base = std::getenv("KCUBE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp/kcube-test-scripts") / ("check-stop-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "marks");
        // What a run leaves behind when it ends comes to this process, which
        // can then end it by its id.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        standIn = dir / "stand-in";
        std::ofstream(standIn) << "#!/bin/bash\n"
                                  "# stand-in STEP ROOT: debootstrap mounts in the root it makes.\n"
                                  "set -e\n"
                                  "if [ \"$1\" = debootstrap ]; then\n"
                                  "  mkdir -p \"$2/proc\"\n"
                                  "  mount -t tmpfs tmpfs \"$2/proc\"\n"
                                  "fi\n"
                                  "touch \"$KCUBE_TEST_MARKS/$1\"\n"
                                  "exec sleep 100000\n";
        fs::permissions(standIn, fs::perms::owner_all);
    }

    // Ends what the case started and what its run left behind, by their ids;
    // a case that skipped started nothing.
    void TearDown() override {
        if (dir.empty()) return;
        endOwnChildren(kStopDeadline);
        for (const std::string& m : mountsUnder(dir)) ::umount2(m.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }

    // Starts the check on `root`; its output goes to dir/run.log.
    pid_t start(const fs::path& root) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            defaultStopSignals();
            if (hupIgnored) ::signal(SIGHUP, SIG_IGN);
            ::setenv("KCUBE_CHECK_STAND_IN", standIn.c_str(), 1);
            ::setenv("KCUBE_TEST_MARKS", (dir / "marks").c_str(), 1);
            if (!std::freopen((dir / "run.log").c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
                ::_exit(126);
            ::execl(KCUBE_CHECK_SCRIPT, KCUBE_CHECK_SCRIPT, root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // Gives the run `signal` once its stand-in for `step` runs, and checks
    // that it ends within the deadline with 128 + the signal's number, having
    // ended the stand-in and unmounted what was mounted in the root.
    void stopsDuring(const char* step, const fs::path& root, int signal) {
        const pid_t run = start(root);
        ASSERT_GT(run, 0);
        const bool reached = waitUntil([&] { return fs::exists(dir / "marks" / step); }, kStartDeadline);
        int status = 0;
        if (!reached) {
            ::kill(run, SIGKILL);
            ::waitpid(run, &status, 0);
            FAIL() << "the run did not reach its stand-in for " << step << ":\n" << readFile(dir / "run.log");
        }
        ::kill(run, signal);
        const bool ended = waitUntil([&] { return ::waitpid(run, &status, WNOHANG) == run; }, kStopDeadline);
        if (!ended) {
            ::kill(run, SIGKILL);
            ::waitpid(run, &status, 0);
        }
        const std::string log = readFile(dir / "run.log");
        ASSERT_TRUE(ended) << "the run still ran " << kStopDeadline.count() << " s after signal " << signal
                           << " during " << step << ":\n" << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << "status " << status << ":\n" << log;
        EXPECT_TRUE(waitUntil(noOwnChildRuns, kStopDeadline))
            << "the stand-in for " << step << " still runs after the run ended:\n" << log;
        EXPECT_EQ(mountsUnder(root), std::vector<std::string>{}) << log;
    }

    fs::path dir;
    fs::path standIn;
    bool hupIgnored = false;  // the run starts with HUP ignored, as nohup starts it
};

// While debootstrap makes the root: it is ended with everything it started,
// what it mounted in the root is unmounted, and the run says that the root
// is half made.
TEST_P(CheckDebian13Stops, WhileTheRootIsMade) {
    const fs::path root = dir / "root";
    stopsDuring("debootstrap", root, GetParam());
    EXPECT_NE(readFile(dir / "run.log").find("is half made: remove it"), std::string::npos)
        << readFile(dir / "run.log");
}

// While the commands run in a root made before: the run inside its own
// namespaces stops, ends what it started and unmounts.
TEST_P(CheckDebian13Stops, WhileTheCommandsRunInTheRoot) {
    const fs::path root = rootMadeBefore(dir);
    stopsDuring("steps", root, GetParam());
}

// Started as nohup starts it, with HUP ignored (which its children would
// inherit): TERM still stops the commands running in the root.
class CheckDebian13StartedUnderNohup : public CheckDebian13Stops {};
TEST_F(CheckDebian13StartedUnderNohup, ATermStopsTheCommandsInTheRoot) {
    hupIgnored = true;
    const fs::path root = rootMadeBefore(dir);
    stopsDuring("steps", root, SIGTERM);
}

// The run inside the root that ends while the check stops, and whose id a
// stranger takes at once, is no longer the check's: the stranger and the
// child it started run on, neither stopped nor ended. The case runs in a PID
// namespace of its own, where the next id can be chosen (ns_last_pid): once
// the first process inside the check's namespace has ended after a TERM, a
// stranger with a child of its own takes its id. A stand-in for cat, which a
// stop that looks up that process in /proc may run, ends that process right
// after the stop has looked at it, and returns once the stranger has its
// child.
class CheckDebian13StopsOnce : public CheckDebian13Stops {};

TEST_F(CheckDebian13StopsOnce, LeavesAloneAStrangerThatTookTheIdOfTheRunInside) {
    if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no PID namespace of its own can be made here";
    const fs::path root = rootMadeBefore(dir);
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin/cat") << "#!/bin/bash\n"
                                      "victim=$(/bin/cat \"$KCUBE_TEST_MARKS/victim\" 2>/dev/null)\n"
                                      "out=$(/bin/cat \"$@\") || exit\n"
                                      "printf '%s\\n' \"$out\"\n"
                                      "if [ -n \"$victim\" ] && [ \"$(echo $out)\" = \"$victim\" ] &&\n"
                                      "  mkdir \"$KCUBE_TEST_MARKS/looked\" 2>/dev/null; then\n"
                                      "  kill -KILL \"$victim\"\n"
                                      "  for _ in $(seq 600); do\n"
                                      "    [ -s \"$KCUBE_TEST_MARKS/stranger-child\" ] && break\n"
                                      "    sleep 0.1\n"
                                      "  done\n"
                                      "fi\n";
    fs::permissions(dir / "bin/cat", fs::perms::owner_all);
    std::ofstream(dir / "harness")
        << "#!/bin/bash\n"
           "D=$1 M=$1/marks\n"
           "export PATH=\"$D/bin:$PATH\" KCUBE_CHECK_STAND_IN=$D/stand-in KCUBE_TEST_MARKS=$M\n"
           "children() { /bin/cat /proc/$1/task/*/children 2>/dev/null; }\n"
           "'" KCUBE_CHECK_SCRIPT "' \"$D/root\" >\"$D/run.log\" 2>&1 </dev/null &\n"
           "run=$!\n"
           "for _ in $(seq 1200); do [ -e $M/steps ] && break; sleep 0.1; done\n"
           "[ -e $M/steps ] || { echo 'the check did not reach its steps'; exit 1; }\n"
           "inside=$(children $(children $run))\n"
           "[ \"$(echo $inside | wc -w)\" = 1 ] || { echo \"not one process inside: $inside\"; exit 1; }\n"
        << scripttest::strangerTakesTheIdOf("inside");
    const int status = scripttest::runHarness(dir);
    const std::string result = readFile(dir / "result"), log = readFile(dir / "run.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n" << result << log;
    const std::string inside = readFile(dir / "marks/victim");
    const std::string child = readFile(dir / "marks/stranger-child");
    ASSERT_FALSE(inside.empty() || child.empty()) << result << log;
    EXPECT_EQ(result,
              inside.substr(0, inside.size() - 1) + " runs on\n" + child.substr(0, child.size() - 1) + " runs on\n")
        << "the stranger (the first) took the id of the run inside:\n" << log;
}

// Where the check cannot be tried, or is reached the wrong way, it ends no
// process it did not start. Each case runs in a PID namespace made for it,
// beside a sleep started there: nothing outside it could be ended, and the
// sleep must run on.
class WhereTheCheckCannotRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v unshare setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unshare and setpriv (util-linux) are not installed";
        for (const char* unshare :
             {"unshare --pid --fork --mount-proc", "unshare --user --map-root-user --pid --fork --mount-proc"})
            if (std::system((std::string(unshare) + " true >/dev/null 2>&1").c_str()) == 0) {
                namespaced = unshare;
                break;
            }
        if (namespaced.empty()) GTEST_SKIP() << "no PID namespace of its own can be made here";
        const char* base = std::getenv("KCUBE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp/kcube-test-scripts") / ("elsewhere-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs the shell command `command` in the namespace beside the sleep, with
    // $1 the folder of the case; "exit N" (the command's) and whether the
    // sleep still ran after it ("alive" or "ended").
    std::string besideASleep(const std::string& command) {
        std::ofstream(dir / "beside.sh") << "sleep 1000 & beside=$!\n"
                                         << command << "\n"
                                         << "echo \"exit $?\"\n"
                                            "if kill -0 \"$beside\" 2>/dev/null; then echo alive; kill \"$beside\"; "
                                            "else echo ended; fi\n";
        const std::string run = namespaced + " bash \"" + (dir / "beside.sh").string() + "\" \"" + dir.string() +
                                "\" >\"" + (dir / "result").string() + "\" 2>\"" + (dir / "beside.err").string() + "\"";
        const int status = std::system(run.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": "
                                                                   << readFile(dir / "beside.err");
        return readFile(dir / "result");
    }

    std::string namespaced;
    fs::path dir;
};

// Without CAP_SYS_ADMIN (a container's root) no mount namespace of its own can
// be made: the cases of how the check stops skip, and end nothing.
TEST_F(WhereTheCheckCannotRun, TheCasesOfItsStopSkipAndEndNoOtherProcess) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string result = besideASleep("setpriv --inh-caps=-sys_admin --bounding-set=-sys_admin \"" +
                                            self.string() + "\" --gtest_filter='*CheckDebian13Stops.*' >\"$1/cases.log\" 2>&1");
    const std::string cases = readFile(dir / "cases.log");
    EXPECT_EQ(result, "exit 0\nalive\n") << cases;
    EXPECT_NE(cases.find("no mount namespace of its own can be made here"), std::string::npos) << cases;
}

// The steps inside the root run only as the first process of a process
// namespace of their own, which the check makes: reached another way (the
// variable that marks them set by hand), the check refuses, and neither
// mounts nor runs nor ends anything.
TEST_F(WhereTheCheckCannotRun, TheStepsInsideTheRootRefuseOutsideANamespaceOfTheirOwn) {
    const fs::path root = rootMadeBefore(dir);
    std::ofstream(dir / "stand-in") << "#!/bin/sh\ntouch \"$2/../ran-$1\"\n";
    fs::permissions(dir / "stand-in", fs::perms::owner_all);
    const std::string result = besideASleep("KCUBE_CHECK_IN_NAMESPACE=1 KCUBE_CHECK_STAND_IN=\"$1/stand-in\" " +
                                            std::string(KCUBE_CHECK_SCRIPT) + " \"$1/root\" >\"$1/run.log\" 2>&1");
    const std::string log = readFile(dir / "run.log");
    if (log.find("must run as root") != std::string::npos) GTEST_SKIP() << "scripts/check-debian13 runs as root only";
    EXPECT_EQ(result, "exit 2\nalive\n") << log;
    EXPECT_NE(log.find("only as the first process of a process namespace of their own"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "ran-steps")) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, CheckDebian13Stops, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM ? "TERM" : p.param == SIGINT ? "INT" : "HUP";
                         });

}  // namespace
