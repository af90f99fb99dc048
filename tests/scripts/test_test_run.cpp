// scripts/test and scripts/with-jack-server, on a tree of stand-ins: the run's
// scripts are the real ones (linked, or copied where a case runs them as a
// user of its own, who may not enter the clone), while scripts/setup,
// scripts/fuzz, cmake and ctest are stand-ins that note how they were called
// (marks/steps) and answer at once, or, in the step a case names
// (KCUBE_TEST_HANG), start a process that outlives them and wait for ever.
// The JACK server is the real jackd, with the project's probe. Everything
// runs as root (the cases beside a user's own server as that user) in a
// mount namespace of the test program's own, with a /dev/shm of its own.
#include <gtest/gtest.h>

#include <grp.h>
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
                                   "failed-cases.awk", "skipped-cases.awk", "run-helper.c"})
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
        // may leave the semaphore of a killed server in /dev/shm. Asked for
        // the list of a label's tests (-N), it names one, LABEL-test.
        writeScript(dir / "bin/ctest",
                    "#!/bin/bash\n"
                    "tree='' kind=other jobs='' list='' label=''\n"
                    "while [ $# -gt 0 ]; do\n"
                    "  case $1 in\n"
                    "  --test-dir) tree=$2; shift ;;\n"
                    "  -L) kind=jack; label=${2//[^a-z]/}; shift ;;\n"
                    "  -LE|-R) shift ;;\n"
                    "  -N) list=1 ;;\n"
                    "  -j*) jobs=$1 ;;\n"
                    "  esac\n"
                    "  shift\n"
                    "done\n"
                    "if [ -n \"$list\" ]; then echo \"  Test  #1: $label-test\"; exit 0; fi\n"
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

    // In a child just forked: the environment of a run, with `env` added.
    void runEnvironment(const std::map<std::string, std::string>& env) const {
        defaultStopSignals();
        // What a run around this one may have set for its own.
        for (const char* name : {"KCUBE_TEST_SHM", "KCUBE_TEST_LOCKED", "KCUBE_JOBS", "JACK_DEFAULT_SERVER"})
            ::unsetenv(name);
        ::setenv("PATH", ((dir / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        ::setenv("KCUBE_TEST_MARKS", (dir / "marks").c_str(), 1);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Starts the run with `env` added to its environment; its output goes to
    // dir/LOG.
    pid_t start(const std::map<std::string, std::string>& env, const std::string& log = "run.log") {
        const pid_t pid = ::fork();
        if (pid == 0) {
            runEnvironment(env);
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

    // Runs the shell command `command` in the environment of a run (with
    // `env` added) as the user `uid`, in a user namespace of its own that
    // maps every id to itself and in which no user namespace can be made
    // (its user.max_user_namespaces is 0), as on a machine that turned them
    // off; its exit status, or -1 when it ran on after `limit` (it is then
    // killed). kNoUserNamespace: no such namespace could be made.
    static constexpr int kNoUserNamespace = 90 << 8;
    int runAsUser(uid_t uid, const std::string& command, const std::map<std::string, std::string>& env,
                  Clock::duration limit) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return kNoUserNamespace;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            runEnvironment(env);
            char byte = 0;
            if (::unshare(CLONE_NEWUSER) != 0 || ::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1 ||
                byte != 1)
                ::_exit(90);
            std::ofstream("/proc/sys/user/max_user_namespaces") << "0\n";
            if (readFile("/proc/sys/user/max_user_namespaces") != "0\n") ::_exit(90);
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(90);
            // The test program's own folder may be one the user cannot enter.
            if (::chdir(dir.c_str()) != 0) ::_exit(90);
            if (fs::exists(dir / "leak_suppressions.txt"))
                ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir / "leak_suppressions.txt").string()).c_str(), 1);
            ::execl("/bin/bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) == 1) {
            const std::string map = "0 0 4294967295\n", at = "/proc/" + std::to_string(pid);
            std::ofstream uids(at + "/uid_map"), gids(at + "/gid_map");
            byte = (uids << map << std::flush) && (gids << map << std::flush) ? 1 : 0;
            (void)!::write(go[1], &byte, 1);
        }
        ::close(ready[0]);
        ::close(go[1]);
        return ended(pid, limit);
    }

    // The file of leak suppressions that LSAN_OPTIONS names (a sanitized
    // build's tests), or "".
    static std::string leakSuppressions() {
        const char* options = std::getenv("LSAN_OPTIONS");
        if (!options) return "";
        const std::string all = options, key = "suppressions=";
        const std::size_t at = all.find(key);
        if (at == std::string::npos) return "";
        const std::size_t from = at + key.size();
        return all.substr(from, all.find(':', from) - from);
    }

    // Readies the tree for the user `uid`, who may not enter the clone nor
    // its build tree (a clone in a folder only its owner may enter): every
    // link into them becomes a copy, the program that sets and reads pretty
    // names is copied to bin/, and the tree becomes the user's. Empty when
    // the user can then run the programs copied from the build tree, else
    // why not.
    std::string readyForUser(uid_t uid) {
        std::vector<fs::path> links;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
            if (e.is_symlink()) links.push_back(e.path());
        for (const fs::path& p : links) {
            const fs::path target = fs::read_symlink(p);
            fs::remove(p);
            fs::copy_file(target, p);
        }
        fs::copy_file(KCUBE_JACK_METADATA, dir / "bin/kcube-test-jack-metadata");
        // A sanitized build's programs read their leak suppressions from the
        // clone too: the user's runs get a copy (runAsUser).
        if (const std::string from = leakSuppressions(); !from.empty() && fs::exists(from))
            fs::copy_file(from, dir / "leak_suppressions.txt");
        if (std::system(("chown -R " + std::to_string(uid) + ":" + std::to_string(uid) + " '" + dir.string() + "'")
                            .c_str()) != 0)
            return "the tree could not be given to the user";
        // Each exits 2 on these arguments, once it runs.
        const std::string check = "for p in build/tools/jackprobe/kcube-jack-probe bin/kcube-test-jack-metadata; do\n"
                                  "  \"$p\" x y z 2>/dev/null; s=$?\n"
                                  "  [ $s = 2 ] || { echo \"the user cannot run $p (status $s)\" >no-run; exit 1; }\n"
                                  "done\n";
        const int ran = runAsUser(uid, check, {}, kRunDeadline);
        if (ran == kNoUserNamespace) return "no user namespace that maps other users can be made here";
        if (ran != 0) {
            const std::string why = readFile(dir / "no-run");
            return why.empty() ? "the user cannot run the programs copied from the build tree" : why;
        }
        return "";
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

// A process of the run that ends while the run stops, and whose id a
// stranger takes at once, is no longer the run's: the stranger and the child
// it started run on, neither stopped nor ended. The case runs in a PID
// namespace of its own, where the next id can be chosen (ns_last_pid): the
// run is stopped in its build, and once its step (its one child) has ended,
// a stranger with a child of its own takes the step's id. A stand-in for
// cat, which a stop that looks up the run's processes in /proc may run to
// read one, ends the step right after the stop has first looked at it, and
// returns once the stranger has its child.
TEST_F(TestRunTree, AStopLeavesAloneAStrangerThatTookTheIdOfAProcessOfTheRun) {
    if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no PID namespace of its own can be made here";
    writeScript(dir / "bin/cat", "#!/bin/bash\n"
                                 "victim=$(/bin/cat \"$KCUBE_TEST_MARKS/victim\" 2>/dev/null)\n"
                                 "if [ -n \"$victim\" ] && [ \"$*\" = \"/proc/$victim/stat\" ] &&\n"
                                 "  mkdir \"$KCUBE_TEST_MARKS/looked\" 2>/dev/null; then\n"
                                 "  /bin/cat \"$@\" || exit\n"
                                 "  kill -KILL \"$victim\"\n"
                                 "  for _ in $(seq 600); do\n"
                                 "    [ -s \"$KCUBE_TEST_MARKS/stranger-child\" ] && break\n"
                                 "    sleep 0.1\n"
                                 "  done\n"
                                 "  exit 0\n"
                                 "fi\n"
                                 "exec /bin/cat \"$@\"\n");
    writeScript(dir / "harness",
                std::string("#!/bin/bash\n"
                "D=$1 M=$1/marks\n"
                "unset KCUBE_TEST_SHM KCUBE_TEST_LOCKED KCUBE_JOBS JACK_DEFAULT_SERVER\n"
                "export PATH=\"$D/bin:$PATH\" TMPDIR=\"$D/tmp\" KCUBE_TEST_MARKS=$M KCUBE_TEST_HANG=build\n"
                "\"$D/scripts/test\" >\"$D/run.log\" 2>&1 </dev/null &\n"
                "run=$!\n"
                "for _ in $(seq 1800); do [ -e $M/hanging ] && break; sleep 0.1; done\n"
                "[ -e $M/hanging ] || { echo 'the run did not reach its build'; exit 1; }\n"
                "step=$(/bin/cat /proc/$run/task/*/children)\n"
                "[ \"$(echo $step | wc -w)\" = 1 ] || { echo \"the run has other children than its step: $step\"; exit 1; }\n") +
                    scripttest::strangerTakesTheIdOf("step"));
    const int status = scripttest::runHarness(dir);
    const std::string result = readFile(dir / "result"), log = readFile(dir / "run.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n" << result << log;
    const std::string step = readFile(dir / "marks/victim");
    const std::string child = readFile(dir / "marks/stranger-child");
    ASSERT_FALSE(step.empty() || child.empty()) << result << log;
    EXPECT_EQ(result, step.substr(0, step.size() - 1) + " runs on\n" + child.substr(0, child.size() - 1) + " runs on\n")
        << "the stranger (the first) took the id of the run's step:\n" << log;
}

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

// Where no namespace can be made and the run is not root, its JACK servers
// and the tests' own would run on the /dev/shm of the user's own, and every
// jackd that ends removes the metadata of all of the user's servers. Beside
// a server of the user's, the run starts none and runs no end-to-end test on
// jackd, says why, and names those tests as failed; the pretty name the user
// gave a port of that server is still there after the run. The user is an id
// of its own, in a user namespace where no user namespace can be made (see
// runAsUser); the /dev/shm is the test program's own, and the tree the
// user's own copy (readyForUser).
TEST_F(TestRunTree, BesideAUsersOwnJackServerItStartsNoneAndTheServersMetadataIsKept) {
    constexpr uid_t kUser = 48213;
    const std::map<std::string, std::string> noEnv;
    const int turnedOff = runAsUser(kUser, "unshare --user true 2>/dev/null && exit 3; exit 0", noEnv, kRunDeadline);
    if (turnedOff == kNoUserNamespace)
        GTEST_SKIP() << "no user namespace that maps other users and turns user namespaces off can be made here";
    ASSERT_TRUE(WIFEXITED(turnedOff) && WEXITSTATUS(turnedOff) == 0)
        << "status " << turnedOff << ": user namespaces could still be made as the user";
    if (const std::string why = readyForUser(kUser); !why.empty()) GTEST_SKIP() << why;
    const std::string probe = (dir / "build/tools/jackprobe/kcube-jack-probe").string();
    const std::string user =
        "D='" + dir.string() + "' M='" + (dir / "bin/kcube-test-jack-metadata").string() + "'\n" +
        "JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -d dummy -r 48000 -p 1024 >$D/user-jackd.log 2>&1 </dev/null &\n"
        "jackd=$!\n"
        "end() { kill $jackd; wait $jackd; exit \"$1\"; }\n"
        "'" + probe + "' 60 || end 4\n"
        "$M set system:playback_1 'Left Monitor' || end 5\n"
        "$D/scripts/test >$D/run.log 2>&1 </dev/null\n"
        "echo $? >$D/run.status\n"
        "$M get system:playback_1 >$D/after 2>$D/after.err\n"
        "end 0\n";
    const int status = runAsUser(kUser, user, noEnv, kRunDeadline);
    const std::string log = readFile(dir / "run.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (4: the user's server did not start, 5: no pretty name could be set):\n"
        << readFile(dir / "user-jackd.log") << log;
    EXPECT_EQ(readFile(dir / "after"), "Left Monitor\n") << readFile(dir / "after.err") << log;
    const std::string server = "kcube-test-" + std::to_string(kUser);
    EXPECT_EQ(steps().find("ctest build jack server=" + server), std::string::npos) << steps() << log;
    EXPECT_NE(log.find("failed: end-to-end tests in build/: not started: a JACK server of yours runs on this "
                       "/dev/shm (what answers there: default)"),
              std::string::npos)
        << log;
    EXPECT_NE(readFile(dir / "run.status"), "0\n") << log;
}

struct UsersServer {
    const char* name;        // of the user's server
    const char* jackServer;  // JACK_DEFAULT_SERVER for with-jack-server, or nullptr
};

void PrintTo(const UsersServer& u, std::ostream* os) { *os << u.name; }

class BesideAUsersServer : public TestRunTree, public ::testing::WithParamInterface<UsersServer> {};

// with-jack-server run by a user beside a JACK server of the user's own, on
// the same /dev/shm, starts no server and runs not its command, whatever the
// name of the user's server: one that begins as the run's and the tests'
// servers do, or even the name the run gives its server where it can make no
// namespace. It says what answers there and exits with status 3, and the
// pretty name the user gave a port of that server is still there after it.
TEST_P(BesideAUsersServer, WithJackServerStartsNoneAndRunsNothing) {
    constexpr uid_t kUser = 48213;
    const UsersServer users = GetParam();
    if (const std::string why = readyForUser(kUser); !why.empty()) GTEST_SKIP() << why;
    const std::string script = (dir / "scripts/with-jack-server").string();
    const std::string user =
        std::string("D='") + dir.string() + "' M='" + (dir / "bin/kcube-test-jack-metadata").string() +
        "' P='" + (dir / "build/tools/jackprobe/kcube-jack-probe").string() + "'\n" +
        "export JACK_DEFAULT_SERVER='" + users.name + "'\n" +
        "JACK_NO_AUDIO_RESERVATION=1 jackd -n \"$JACK_DEFAULT_SERVER\" --no-realtime -d dummy -r 48000 -p 1024 "
        ">$D/user-jackd.log 2>&1 </dev/null &\n"
        "jackd=$!\n"
        "end() { kill $jackd; wait $jackd; exit \"$1\"; }\n"
        "$P 60 || end 4\n"
        "$M set system:playback_1 'Left Monitor' || end 5\n" +
        (users.jackServer ? "JACK_DEFAULT_SERVER='" + std::string(users.jackServer) + "'"
                          : std::string("env -u JACK_DEFAULT_SERVER")) +
        " '" + script + "' $D/jackd.log touch $D/ran >$D/run.log 2>&1 </dev/null\n"
        "echo $? >$D/run.status\n"
        "$M get system:playback_1 >$D/after 2>$D/after.err\n"
        "end 0\n";
    const int status = runAsUser(kUser, user, {}, kRunDeadline);
    const std::string log = readFile(dir / "run.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (4: the user's server did not start, 5: no pretty name could be set):\n"
        << readFile(dir / "user-jackd.log") << log;
    EXPECT_EQ(readFile(dir / "run.status"), "3\n") << log;
    EXPECT_NE(log.find("not started: a JACK server of yours runs on this /dev/shm (what answers there: " +
                       std::string(users.name) + ")"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(dir / "ran")) << "the command ran:\n" << log;
    EXPECT_FALSE(fs::exists(dir / "jackd.log")) << "a server was started:\n" << readFile(dir / "jackd.log");
    EXPECT_EQ(readFile(dir / "after"), "Left Monitor\n") << readFile(dir / "after.err") << log;
}

INSTANTIATE_TEST_SUITE_P(Names, BesideAUsersServer,
                         ::testing::Values(UsersServer{"kcube-mine", nullptr},
                                           UsersServer{"kcube-test-48213", "kcube-test-48213"}),
                         [](const ::testing::TestParamInfo<UsersServer>& p) {
                             return p.param.jackServer ? std::string("TheRunsOwnName") : std::string("KcubeMine");
                         });

// On a machine without a C compiler yet, the run says that scripts/setup
// runs before its helper is built, and builds the helper once setup has
// installed one (a stand-in cc that works only after the stand-in setup
// ran); where it still cannot, the run ends with status 2 after setup,
// saying what to install.
TEST_F(TestRunTree, WithoutACompilerTheHelperIsBuiltAfterSetup) {
    const fs::path helper = dir / "build/kcube-run-helper";
    for (const bool installed : {true, false}) {
        fs::remove(dir / "marks/steps");
        fs::remove(helper);
        writeScript(dir / "bin/cc", installed ? "#!/bin/bash\n"
                                                "grep -qx 'setup ' \"$KCUBE_TEST_MARKS/steps\" 2>/dev/null || exit 1\n"
                                                "exec /usr/bin/cc \"$@\"\n"
                                              : "#!/bin/sh\nexit 1\n");
        const int status = ended(start({}), kRunDeadline);
        const std::string log = readFile(dir / "run.log");
        ASSERT_NE(status, -1) << log;
        EXPECT_NE(log.find("scripts/setup runs before the run's helper is built"), std::string::npos) << log;
        if (installed) {
            EXPECT_TRUE(fs::exists(helper)) << log;
            EXPECT_NE(steps().find("cmake --build build -j"), std::string::npos) << steps() << log;
            EXPECT_NE(log.find("tests: "), std::string::npos) << log;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status << ":\n" << log;
            EXPECT_NE(log.find("install a C compiler (Debian: gcc)"), std::string::npos) << log;
            EXPECT_EQ(steps(), "setup \n") << log;
        }
    }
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

// with-jack-server takes for the run's own only a server that the run
// recorded as it started it (KCUBE_JACK_SERVERS, which scripts/test sets for
// all of its steps): one inside another that shares its record runs its
// command on the outer one's server, starting none; without the record that
// server is another's, and the inner one starts none and runs nothing
// (status 3).
TEST_F(TestRunTree, WithJackServerTakesForItsOwnOnlyAServerTheRunRecorded) {
    const std::string script = (dir / "scripts/with-jack-server").string();
    const std::string probe = (dir / "build/tools/jackprobe/kcube-jack-probe").string();
    for (const bool recorded : {true, false}) {
        fs::remove(dir / "inner.log");
        fs::remove(dir / "ran");
        const std::string command =
            (recorded ? "KCUBE_JACK_SERVERS='" + (dir / "record").string() + "' " : std::string("env -u KCUBE_JACK_SERVERS ")) +
            "'" + script + "' '" + (dir / "outer.log").string() + "' '" + script + "' '" + (dir / "inner.log").string() +
            "' sh -c '\"$0\" && touch \"$1\"' '" + probe + "' '" + (dir / "ran").string() + "' >'" +
            (dir / "run.log").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string log = readFile(dir / "run.log");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (recorded ? 0 : 3))
            << "recorded " << recorded << ": status " << status << ":\n" << log << readFile(dir / "inner.log");
        EXPECT_EQ(fs::exists(dir / "ran"), recorded) << "recorded " << recorded << ":\n" << log;
        EXPECT_FALSE(fs::exists(dir / "inner.log")) << "recorded " << recorded << ": the inner one started a server";
        EXPECT_TRUE(waitUntil(noOwnChildRuns, kStopDeadline)) << "still running:\n" << describeOwnChildren();
    }
}

// Where a stop of a server script comes: while it waits for its server to
// answer, while its command runs, or right after it started its server or
// its command in the background, before its next command (where it notes
// the id of what it started).
enum class StopAt { WaitingForTheServer, InTheCommand, RightAfterItStartedItsServer, RightAfterItStartedItsCommand };

struct ScriptStop {
    const char* script;  // with-jack-server or with-pipewire-jack
    int signal;
    StopAt at;
};

void PrintTo(const ScriptStop& s, std::ostream* os) {
    static const char* const where[] = {"while it waits for its server", "in its command",
                                        "right after it started its server", "right after it started its command"};
    *os << s.script << ", signal " << s.signal << " " << where[static_cast<int>(s.at)];
}

class ServerScriptStops : public TestRunTree, public ::testing::WithParamInterface<ScriptStop> {};

// Sourced by every bash at its start (BASH_ENV), and at work in the script
// under test alone (KCUBE_TEST_STOP_PID): gives it the signal
// KCUBE_TEST_STOP_SIGNAL right after it started a process in the background
// whose program's command line holds KCUBE_TEST_STOP_AFTER, before it runs
// its next command, once the file KCUBE_TEST_STOP_ONCE (if named) is there,
// and marks that in $KCUBE_TEST_MARKS/stopped. The DEBUG trap runs before
// every command, functions' included (functrace); a new $! tells that a
// process was started, and its /proc entry, once it no longer runs bash,
// what it runs.
const char* const kStopRightAfterAStart = R"(
[ "$BASHPID" = "${KCUBE_TEST_STOP_PID:-}" ] || return 0
set -o functrace
kcube_seen=${!:-}
kcube_stop() {
  local i exe own line
  kcube_seen=$!
  own=$(readlink /proc/$BASHPID/exe)
  for i in $(seq 3000); do
    exe=$(readlink /proc/$kcube_seen/exe 2>/dev/null) || return 0
    [ "$exe" = "$own" ] || break
    sleep 0.02
  done
  line=$(tr '\0' ' ' </proc/$kcube_seen/cmdline 2>/dev/null) || return 0
  [[ $line == *"$KCUBE_TEST_STOP_AFTER"* ]] || return 0
  for i in $(seq 6000); do
    [ -z "${KCUBE_TEST_STOP_ONCE:-}" ] || [ -e "$KCUBE_TEST_STOP_ONCE" ] && break
    sleep 0.02
  done
  trap - DEBUG
  : >"$KCUBE_TEST_MARKS/stopped"
  kill -s "$KCUBE_TEST_STOP_SIGNAL" "$BASHPID"
}
trap '[ "$BASHPID" != "${KCUBE_TEST_STOP_PID:-}" ] || [ "${!:-}" = "$kcube_seen" ] || kcube_stop || true' DEBUG
)";

// A stop sent to with-jack-server or with-pipewire-jack alone, TERM or HUP
// (not to its process group, as Ctrl+C sends it), ends what the script
// started, its command with what that left running and its server (the real
// jackd or PipeWire daemon), and then the script, with 128 + the signal's
// number: while it waits for its server to answer (a stand-in probe that
// never answers), while its command runs, and right after it started its
// server or its command, before it noted the id of what it started (a busy
// machine may hold the script there while the command already runs, and a
// TERM sent once the command runs comes there). Nothing of it runs on once
// the script has ended, and it leaves no temporaries.
TEST_P(ServerScriptStops, EndWhatTheyStartedAndThenThemselves) {
    const ScriptStop stop = GetParam();
    if (std::string(stop.script) == "with-pipewire-jack" &&
        std::system("command -v pipewire pw-jack >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "PipeWire's daemon or pw-jack is not installed";
    const fs::path probe = dir / "build/tools/jackprobe/kcube-jack-probe";
    fs::remove(probe);
    writeScript(probe, std::string("#!/bin/bash\n"
                                   "if [ \"$*\" = 30 ] && [ -n \"${KCUBE_TEST_PROBE_HANG:-}\" ]; then\n"
                                   "  touch \"$KCUBE_TEST_MARKS/hanging\"\n"
                                   "  exec sleep 100000\n"
                                   "fi\n"
                                   "exec '") + KCUBE_JACK_PROBE + "' \"$@\"\n");
    writeScript(dir / "command", "#!/bin/bash\n"
                                 "sleep 100000 &\n"
                                 "touch \"$KCUBE_TEST_MARKS/hanging\"\n"
                                 "exec sleep 100000\n");
    std::ofstream(dir / "stop-right-after.bash") << kStopRightAfterAStart;
    const bool rightAfter =
        stop.at == StopAt::RightAfterItStartedItsServer || stop.at == StopAt::RightAfterItStartedItsCommand;
    std::map<std::string, std::string> env;
    if (stop.at == StopAt::WaitingForTheServer) env["KCUBE_TEST_PROBE_HANG"] = "1";
    if (rightAfter) {
        env["BASH_ENV"] = (dir / "stop-right-after.bash").string();
        env["KCUBE_TEST_STOP_SIGNAL"] = stop.signal == SIGTERM ? "TERM" : "HUP";
        if (stop.at == StopAt::RightAfterItStartedItsServer) {
            env["KCUBE_TEST_STOP_AFTER"] = std::string(stop.script) == "with-jack-server" ? "jackd" : "pipewire";
        } else {
            env["KCUBE_TEST_STOP_AFTER"] = (dir / "command").string();
            env["KCUBE_TEST_STOP_ONCE"] = (dir / "marks/hanging").string();
        }
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        runEnvironment(env);
        ::setenv("KCUBE_TEST_STOP_PID", std::to_string(::getpid()).c_str(), 1);
        if (!std::freopen((dir / "run.log").c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            ::_exit(126);
        const std::string script = (dir / "scripts" / stop.script).string(), command = (dir / "command").string();
        ::execl(script.c_str(), script.c_str(), (dir / "server.log").c_str(), command.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    std::string late;
    if (rightAfter) {
        // The script stops itself there; a script that never got there runs
        // its command for ever, and is killed.
        status = ended(pid, kRunDeadline + kStopDeadline);
        late = std::to_string((kRunDeadline + kStopDeadline).count()) + " s after it started";
        ASSERT_TRUE(fs::exists(dir / "marks/stopped"))
            << "the stop did not come right after the start:\n"
            << readFile(dir / "run.log") << readFile(dir / "server.log");
    } else {
        if (!waitUntil([&] { return fs::exists(dir / "marks/hanging"); }, kRunDeadline)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the script did not get there:\n" << readFile(dir / "run.log") << readFile(dir / "server.log");
        }
        ::kill(pid, stop.signal);
        status = ended(pid, kStopDeadline);
        late = std::to_string(kStopDeadline.count()) + " s after the signal";
    }
    const std::string log = readFile(dir / "run.log");
    ASSERT_NE(status, -1) << "the script still ran " << late << " (what it left running below):\n"
                          << describeOwnChildren() << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + stop.signal) << "status " << status << ":\n" << log;
    EXPECT_TRUE(noOwnChildRuns()) << "still running after the script ended:\n" << describeOwnChildren() << log;
    EXPECT_EQ(temporaries(), std::vector<fs::path>{}) << log;
}

std::vector<ScriptStop> serverScriptStops() {
    std::vector<ScriptStop> all;
    for (const char* script : {"with-jack-server", "with-pipewire-jack"})
        for (const StopAt at : {StopAt::WaitingForTheServer, StopAt::InTheCommand, StopAt::RightAfterItStartedItsServer,
                                StopAt::RightAfterItStartedItsCommand})
            for (const int signal : {SIGTERM, SIGHUP}) all.push_back({script, signal, at});
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    ScriptsSignalsAndSteps, ServerScriptStops, ::testing::ValuesIn(serverScriptStops()),
    [](const ::testing::TestParamInfo<ScriptStop>& p) {
        std::string name = std::string(p.param.script) == "with-jack-server" ? "WithJackServer" : "WithPipewireJack";
        name += p.param.signal == SIGTERM ? "_TERM" : "_HUP";
        switch (p.param.at) {
        case StopAt::WaitingForTheServer: return name + "_WhileWaitingForTheServer";
        case StopAt::InTheCommand: return name + "_InTheCommand";
        case StopAt::RightAfterItStartedItsServer: return name + "_RightAfterItStartedItsServer";
        case StopAt::RightAfterItStartedItsCommand: return name + "_RightAfterItStartedItsCommand";
        }
        return name;
    });

}  // namespace
