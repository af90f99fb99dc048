// scripts/test and scripts/with-jack-server, on a tree of stand-ins: the run's
// scripts are the real ones (linked), while scripts/setup, scripts/fuzz, cmake
// and ctest are stand-ins that note how they were called (marks/steps) and
// answer at once, or, in the step a case names (KCUBE_TEST_HANG), start a
// process that outlives them and wait for ever. The JACK server is the real
// jackd, with the project's probe. Everything runs as root in a mount
// namespace of the test program's own, with a /dev/shm of its own.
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
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcesses.h"

namespace {

using namespace scripttest;

// How long a stop may take: the run gives what it started ten seconds to end
// on TERM before it kills it; a busy machine adds to that.
constexpr auto kStopDeadline = std::chrono::seconds(90);
// How long a run of stand-ins may take to reach a step, or to end.
constexpr auto kRunDeadline = std::chrono::seconds(180);

void writeScript(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    fs::permissions(p, fs::perms::owner_all);
}

void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
}

class TestRunTree : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the run's tests need root: they mount a /dev/shm of their own";
        if (std::system("command -v unshare flock jackd >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unshare, flock (util-linux) or jackd (jackd2) is not installed";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev/shm", "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "no mount namespace with a /dev/shm of its own can be made here";
        // A short path: a PipeWire daemon puts its socket in the run's TMPDIR.
        dir = fs::path("/tmp") / ("kcube-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "marks");
        fs::create_directories(dir / "tmp");
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

        const fs::path source = KCUBE_SOURCE_DIR;
        for (const char* script : {"test", "stopping.bash", "with-jack-server", "with-pipewire-jack",
                                   "failed-cases.awk", "skipped-cases.awk"})
            if (fs::exists(source / "scripts" / script)) link(source / "scripts" / script, dir / "scripts" / script);
        link(KCUBE_JACK_PROBE, dir / "build/tools/jackprobe/kcube-jack-probe");
        const std::string hang = "  sleep 100000 &\n"
                                 "  touch \"$KCUBE_TEST_MARKS/hanging\"\n"
                                 "  exec sleep 100000\n";
        writeScript(dir / "scripts/setup", "#!/bin/bash\necho \"setup $*\" >>\"$KCUBE_TEST_MARKS/steps\"\n");
        writeScript(dir / "scripts/fuzz", "#!/bin/bash\necho fuzz >>\"$KCUBE_TEST_MARKS/steps\"\n"
                                          "echo 'fuzz: 1 passed, 0 failed'\n");
        writeScript(dir / "bin/cmake", "#!/bin/bash\n"
                                       "echo \"cmake $*\" >>\"$KCUBE_TEST_MARKS/steps\"\n"
                                       "if [ \"$1 $2\" = \"--build ${KCUBE_TEST_HANG:-}\" ]; then\n" +
                                           hang + "fi\n");
        // ctest: "ctest DIR KIND server=NAME -jN", KIND other, jack, or
// jack-pipewire on PipeWire's JACK; the end-to-end tests
        // may leave the semaphore of a killed server in /dev/shm.
        writeScript(dir / "bin/ctest",
                    "#!/bin/bash\n"
                    "tree='' kind=other jobs=''\n"
                    "while [ $# -gt 0 ]; do\n"
                    "  case $1 in\n"
                    "  --test-dir) tree=$2; shift ;;\n"
                    "  -L) kind=jack; shift ;;\n"
                    "  -LE) shift ;;\n"
                    "  -j*) jobs=$1 ;;\n"
                    "  esac\n"
                    "  shift\n"
                    "done\n"
                    "[ $kind = other ] || [ -z \"${PIPEWIRE_RUNTIME_DIR:-}\" ] || kind=jack-pipewire\n"
                    "echo \"ctest $tree $kind server=${JACK_DEFAULT_SERVER:-} $jobs\" >>\"$KCUBE_TEST_MARKS/steps\"\n"
                    "if [ $kind = jack ] && [ -n \"${KCUBE_TEST_LOSE:-}\" ]; then\n"
                    "  : >\"/dev/shm/jack_sem.$(id -u)_kcube-lost-$$_client\"\n"
                    "fi\n"
                    "if [ \"$tree $kind\" = \"${KCUBE_TEST_HANG:-}\" ]; then\n" +
                        hang +
                        "fi\n"
                        "echo '100% tests passed, 0 tests failed out of 1'\n");
    }

    // Ends what the case started and what its runs left behind, by their ids.
    void TearDown() override {
        if (dir.empty()) return;
        endOwnChildren(kStopDeadline);
        fs::remove_all(dir);
    }

    // Starts the run with `env` added to its environment; its output goes to
    // dir/LOG.
    pid_t start(const std::map<std::string, std::string>& env, const std::string& log = "run.log") {
        const pid_t pid = ::fork();
        if (pid == 0) {
            defaultStopSignals();
            // What a run around this one may have set for its own.
            for (const char* name : {"KCUBE_TEST_SHM", "KCUBE_TEST_LOCKED", "KCUBE_JOBS", "JACK_DEFAULT_SERVER"})
                ::unsetenv(name);
            ::setenv("PATH", ((dir / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
            ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
            ::setenv("KCUBE_TEST_MARKS", (dir / "marks").c_str(), 1);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            if (!std::freopen((dir / log).c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
                ::_exit(126);
            const std::string script = (dir / "scripts/test").string();
            ::execl(script.c_str(), script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // Waits for the run `pid` to end; its exit status, or -1 when it ran on
    // (it is then killed).
    int ended(pid_t pid, Clock::duration limit) {
        int status = 0;
        if (waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit)) return status;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }

    std::string steps() const { return readFile(dir / "marks/steps"); }
    std::vector<fs::path> temporaries() const {
        std::vector<fs::path> left;
        for (const fs::directory_entry& e : fs::directory_iterator(dir / "tmp")) left.push_back(e.path());
        return left;
    }

    fs::path dir;
};

struct Stop {
    int signal;
    const char* step;  // KCUBE_TEST_HANG: the build of build/, or its end-to-end tests
};

void PrintTo(const Stop& s, std::ostream* os) { *os << "signal " << s.signal << " in \"" << s.step << '"'; }

class TestRunStops : public TestRunTree, public ::testing::WithParamInterface<Stop> {};

// Given a signal in the step it names, the run ends at once with 128 + its
// number, having ended every process it started (the hung stand-in, what
// that left behind, and in the end-to-end steps the JACK server or PipeWire
// daemon and the script around it), and its temporaries are gone.
TEST_P(TestRunStops, EndsWhatItStartedAndRemovesItsTemporaries) {
    const Stop stop = GetParam();
    const pid_t run = start({{"KCUBE_TEST_HANG", stop.step}});
    ASSERT_GT(run, 0);
    if (!waitUntil([&] { return fs::exists(dir / "marks/hanging"); }, kRunDeadline)) {
        ::kill(run, SIGKILL);
        ::waitpid(run, nullptr, 0);
        FAIL() << "the run did not reach " << stop.step << ":\n" << readFile(dir / "run.log");
    }
    ::kill(run, stop.signal);
    const int status = ended(run, kStopDeadline);
    const std::string log = readFile(dir / "run.log");
    ASSERT_NE(status, -1) << "the run still ran " << kStopDeadline.count() << " s after signal " << stop.signal
                          << ":\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + stop.signal) << "status " << status << ":\n" << log;
    EXPECT_TRUE(waitUntil(noOwnChildRuns, kStopDeadline))
        << "still running after the run ended:\n" << describeOwnChildren() << log;
    EXPECT_EQ(temporaries(), std::vector<fs::path>{}) << log;
}

INSTANTIATE_TEST_SUITE_P(
    SignalsAndSteps, TestRunStops,
    ::testing::Values(Stop{SIGTERM, "build"}, Stop{SIGHUP, "build"}, Stop{SIGINT, "build"},
                      Stop{SIGTERM, "build jack"}, Stop{SIGHUP, "build jack"}, Stop{SIGINT, "build jack"},
                      Stop{SIGTERM, "build jack-pipewire"}),
    [](const ::testing::TestParamInfo<Stop>& p) {
        const std::string sig = p.param.signal == SIGTERM ? "TERM" : p.param.signal == SIGINT ? "INT" : "HUP";
        const std::string step = p.param.step;
        return sig + (step == "build"        ? "_InTheBuild"
                      : step == "build jack" ? "_InTheEndToEndTests"
                                             : "_InTheEndToEndTestsOnPipeWire");
    });

// A second run of the tree waits, saying so, until the first has ended whole:
// it starts no step while the first one builds, and runs once the first is
// stopped.
TEST_F(TestRunTree, ASecondRunWaitsForTheWholeFirstRun) {
    const pid_t first = start({{"KCUBE_TEST_HANG", "build"}});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "marks/hanging"); }, kRunDeadline))
        << readFile(dir / "run.log");
    const std::string stepsOfTheFirst = steps();
    const pid_t second = start({}, "second.log");
    const bool waits = waitUntil(
        [&] { return readFile(dir / "second.log").find("waiting for another scripts/test run") != std::string::npos; },
        kRunDeadline);
    EXPECT_TRUE(waits) << readFile(dir / "second.log");
    // Long enough for a run that does not wait to start its first step.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(steps(), stepsOfTheFirst) << readFile(dir / "second.log");
    ::kill(first, SIGTERM);
    EXPECT_NE(ended(first, kStopDeadline), -1);
    const int status = ended(second, kRunDeadline);
    EXPECT_NE(status, -1) << readFile(dir / "second.log");
    EXPECT_NE(readFile(dir / "second.log").find("tests: "), std::string::npos) << readFile(dir / "second.log");
}

// A run killed with KILL cannot end what it started: what outlives it does
// not hold the tree's lock, and the next run goes on.
TEST_F(TestRunTree, WhatOutlivesARunKilledHoldsNoLock) {
    const pid_t first = start({{"KCUBE_TEST_HANG", "build"}});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "marks/hanging"); }, kRunDeadline))
        << readFile(dir / "run.log");
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_FALSE(ownChildren().empty()) << "nothing of the killed run lives on: the case shows nothing";
    const int status = ended(start({}, "second.log"), kRunDeadline);
    EXPECT_NE(status, -1) << "the second run did not end:\n" << readFile(dir / "second.log");
    EXPECT_NE(readFile(dir / "second.log").find("tests: "), std::string::npos) << readFile(dir / "second.log");
}

// KCUBE_JOBS limits the jobs of every build and of ctest (not of the
// end-to-end tests, which run one at a time); the number of processors
// when it is not set. Anything but a positive number is refused.
TEST_F(TestRunTree, KcubeJobsLimitsTheBuildsAndCtest) {
    cpu_set_t cpus;
    ASSERT_EQ(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
    const std::string cores = std::to_string(CPU_COUNT(&cpus));  // what nproc says
    for (const auto& [value, jobs] : std::vector<std::pair<std::string, std::string>>{{"", cores}, {"3", "3"}}) {
        fs::remove(dir / "marks/steps");
        const pid_t run = start(value.empty() ? std::map<std::string, std::string>{}
                                              : std::map<std::string, std::string>{{"KCUBE_JOBS", value}});
        ASSERT_NE(ended(run, kRunDeadline), -1) << readFile(dir / "run.log");
        const std::string s = steps();
        EXPECT_NE(s.find("cmake --build build -j " + jobs + "\n"), std::string::npos) << value << ":\n" << s;
        EXPECT_NE(s.find("cmake --build build-asan -j " + jobs + "\n"), std::string::npos) << value << ":\n" << s;
        EXPECT_NE(s.find("ctest build other server= -j" + jobs + "\n"), std::string::npos) << value << ":\n" << s;
        EXPECT_NE(s.find("ctest build-asan other server= -j" + jobs + "\n"), std::string::npos) << value << ":\n" << s;
    }
    for (const char* bad : {"0", "many", "-2"}) {
        fs::remove(dir / "marks/steps");
        const int status = ended(start({{"KCUBE_JOBS", bad}}), kRunDeadline);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad << ": status " << status;
        EXPECT_NE(readFile(dir / "run.log").find("KCUBE_JOBS must be a number"), std::string::npos) << bad;
        EXPECT_FALSE(fs::exists(dir / "marks/steps")) << bad << ":\n" << steps();
    }
}

// Where no namespace can be made (a stand-in unshare that always fails), the
// end-to-end tests run on the server kcube-test-UID, and the semaphores that
// test_midi_jack_lost's killed servers leave in /dev/shm are removed at the
// end, those that were there before the run kept.
TEST_F(TestRunTree, WithoutANamespaceTheServerHasTheRunsNameAndNoSemaphoreIsLeft) {
    writeScript(dir / "bin/unshare", "#!/bin/sh\nexit 1\n");
    const fs::path before = "/dev/shm/jack_sem.0_kcube-lost-1_client";
    std::ofstream(before).put('x');
    const int status = ended(start({{"KCUBE_TEST_LOSE", "1"}}), kRunDeadline);
    const std::string log = readFile(dir / "run.log");
    ASSERT_NE(status, -1) << log;
    const std::string server = "kcube-test-" + std::to_string(::getuid());
    EXPECT_NE(steps().find("ctest build jack server=" + server + " \n"), std::string::npos) << steps() << log;
    EXPECT_NE(steps().find("ctest build-asan jack server=" + server + " \n"), std::string::npos) << steps() << log;
    EXPECT_NE(log.find("run on a JACK server of this run's own, " + server), std::string::npos) << log;
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator("/dev/shm"))
        if (e.path().filename().string().find("kcube-lost-") != std::string::npos)
            left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{before.string()}) << log;
}

// with-jack-server runs its command beside a server it starts and stops:
// the command finds the server, and none of what the script started runs on
// after it; its exit status is the command's.
TEST_F(TestRunTree, WithJackServerEndsTheServerItStarted) {
    const int status = std::system(("\"" + (dir / "scripts/with-jack-server").string() + "\" \"" +
                                    (dir / "jackd.log").string() + "\" sh -c '\"$0\" && exit 3' \"" +
                                    (dir / "build/tools/jackprobe/kcube-jack-probe").string() + "\" >\"" +
                                    (dir / "run.log").string() + "\" 2>&1")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
        << "status " << status << ":\n" << readFile(dir / "run.log") << readFile(dir / "jackd.log");
    EXPECT_TRUE(waitUntil(noOwnChildRuns, kStopDeadline)) << "still running:\n" << describeOwnChildren();
}

}  // namespace
