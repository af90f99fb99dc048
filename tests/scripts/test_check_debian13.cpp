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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a stop may take: the run gives what it started two seconds to end
// on TERM before it kills it; a busy machine adds to that.
constexpr auto kStopDeadline = std::chrono::seconds(60);
// How long the run may take to reach its stand-in.
constexpr auto kStartDeadline = std::chrono::seconds(120);

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The processes whose command line holds `token`.
std::vector<int> processesNamed(const std::string& token) {
    std::vector<int> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (readFile(e.path() / "cmdline").find(token) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

// The mount points at or below `dir`.
std::vector<std::string> mountsUnder(const fs::path& dir) {
    std::vector<std::string> found;
    std::istringstream mounts(readFile("/proc/self/mounts"));
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest))
        if (point.rfind(dir.string(), 0) == 0) found.push_back(point);
    return found;
}

bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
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
        token = "kcube-stand-in-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
        standIn = dir / "stand-in";
        std::ofstream(standIn) << "#!/bin/bash\n"
                                  "# stand-in STEP ROOT: debootstrap mounts in the root it makes.\n"
                                  "set -e\n"
                                  "if [ \"$1\" = debootstrap ]; then\n"
                                  "  mkdir -p \"$2/proc\"\n"
                                  "  mount -t tmpfs tmpfs \"$2/proc\"\n"
                                  "fi\n"
                                  "touch \"$KCUBE_TEST_MARKS/$1\"\n"
                                  "exec -a \"$KCUBE_TEST_TOKEN\" sleep 100000\n";
        fs::permissions(standIn, fs::perms::owner_all);
    }

    void TearDown() override {
        for (int pid : processesNamed(token)) ::kill(pid, SIGKILL);
        if (!dir.empty()) {
            for (const std::string& m : mountsUnder(dir)) ::umount2(m.c_str(), MNT_DETACH);
            fs::remove_all(dir);
        }
    }

    // Starts the check on `root`; its output goes to dir/run.log.
    pid_t start(const fs::path& root) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("KCUBE_CHECK_STAND_IN", standIn.c_str(), 1);
            ::setenv("KCUBE_TEST_MARKS", (dir / "marks").c_str(), 1);
            ::setenv("KCUBE_TEST_TOKEN", token.c_str(), 1);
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
        EXPECT_TRUE(waitUntil([&] { return processesNamed(token).empty(); }, kStopDeadline))
            << "the stand-in for " << step << " still runs after the run ended:\n" << log;
        EXPECT_EQ(mountsUnder(root), std::vector<std::string>{}) << log;
    }

    fs::path dir;
    fs::path standIn;
    std::string token;
    static inline int runs = 0;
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
    const fs::path root = dir / "root";
    for (const char* sub : {"proc", "sys", "dev", "dev/pts", "dev/shm", "etc", "usr/sbin", "root"})
        fs::create_directories(root / sub);
    std::ofstream(root / "etc" / "os-release") << "VERSION_CODENAME=trixie\n";
    stopsDuring("steps", root, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, CheckDebian13Stops, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM ? "TERM" : p.param == SIGINT ? "INT" : "HUP";
                         });

}  // namespace
