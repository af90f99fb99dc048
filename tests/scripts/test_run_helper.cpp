// kcube-run-helper apart, built from scripts/run-helper.c as the scripts build
// it (run_helper in scripts/stopping.bash): how it ends what runs below it
// once it is asked to stop. Each case runs a small sh command under it, whose
// processes stand for what a step leaves when it is stopped, and stops the
// helper through its FIFO once they are all in place. The helper gives up on
// what still runs 60 s after the stop, saying so on standard error: a case
// whose processes the helper ends only through that fallback fails on what it
// says, not on how long it took. The test program takes in, as their
// subreaper, whatever the helper leaves running when it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "ChildProcesses.h"

namespace {

using namespace scripttest;

// How long the helper may take to end what runs below it: a process that
// ignores TERM and HUP is killed 10 s after its TERM, and a busy machine adds
// to that. It is also long enough for the helper's 60 s fallback to show.
constexpr auto kEndDeadline = std::chrono::seconds(150);
// How long the command may take to set up what it stands for.
constexpr auto kReadyDeadline = std::chrono::seconds(120);

class RunHelper : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path("/tmp") / ("kcube-helper-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts");
        fs::create_directories(dir / "marks");
        const fs::path source = KCUBE_SOURCE_DIR;
        for (const char* script : {"stopping.bash", "run-helper.c"})
            fs::create_symlink(source / "scripts" / script, dir / "scripts" / script);
        const std::string build = "bash -c '. \"$0/scripts/stopping.bash\" && run_helper' '" + dir.string() +
                                  "' >'" + (dir / "helper-path").string() + "' 2>'" +
                                  (dir / "build.err").string() + "'";
        if (std::system(build.c_str()) != 0)
            GTEST_SKIP() << "the helper cannot be built here: " << readFile(dir / "build.err");
        helper = readFile(dir / "helper-path");
        if (!helper.empty() && helper.back() == '\n') helper.pop_back();
        ASSERT_EQ(::mkfifo((dir / "stop").c_str(), 0600), 0);
        // Read and write, as scripts/test holds it: the FIFO keeps a writer.
        stopFd = ::open((dir / "stop").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(stopFd, 0);
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void TearDown() override {
        if (dir.empty()) return;
        endOwnChildren(kEndDeadline);
        if (stopFd >= 0) ::close(stopFd);
        fs::remove_all(dir);
    }

    // Starts `helper apart STOP sh -c COMMAND`, STOP the FIFO or "-", with $M
    // the marks folder; its output and errors go to dir/helper.out.
    pid_t start(const std::string& stop, const std::string& command) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            defaultStopSignals();
            ::setenv("M", (dir / "marks").c_str(), 1);
            if (!std::freopen((dir / "helper.out").c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
                ::_exit(126);
            ::execl(helper.c_str(), helper.c_str(), "apart", stop.c_str(), "sh", "-c", command.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // The helper's exit status, or -1 when it still ran after `limit` (it is
    // then killed).
    static int ended(pid_t pid, Clock::duration limit) {
        int status = 0;
        if (waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit)) return status;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }

    fs::path mark(const char* name) const { return dir / "marks" / name; }

    fs::path dir;
    std::string helper;
    int stopFd = -1;
};

struct Below {
    const char* name;
    // What runs below the helper; it touches $M/ready once it is in place,
    // and the case then stops the helper.
    const char* command;
    // A mark the command leaves once it has been given TERM and handled it,
    // or nullptr.
    const char* termMark;
};

void PrintTo(const Below& b, std::ostream* os) { *os << b.name; }

class RunHelperEnds : public RunHelper, public ::testing::WithParamInterface<Below> {};

// Asked to stop, the helper ends what runs below it and then itself, with
// 128 + TERM's number: it reaps what it took in, so that an ended process no
// longer counts as running; it sends CONT with TERM, so that a stopped
// process gets its TERM; and it kills what runs on 10 s after TERM. None of
// this waits for its 60 s fallback, and nothing is left running.
TEST_P(RunHelperEnds, WhatRunsBelowItBeforeItsFallback) {
    const Below below = GetParam();
    const pid_t pid = start((dir / "stop").string(), below.command);
    ASSERT_GT(pid, 0);
    if (!waitUntil([&] { return fs::exists(mark("ready")); }, kReadyDeadline)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "the command did not get ready:\n" << readFile(dir / "helper.out");
    }
    ASSERT_EQ(::write(stopFd, "stop\n", 5), 5);
    const int status = ended(pid, kEndDeadline);
    const std::string out = readFile(dir / "helper.out");
    ASSERT_NE(status, -1) << "the helper still ran " << kEndDeadline.count() << " s after the stop:\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << "status " << status << ":\n" << out;
    EXPECT_EQ(out.find("still run"), std::string::npos) << "the helper gave up instead of ending them:\n" << out;
    EXPECT_TRUE(noOwnChildRuns()) << "left running by the helper:\n" << describeOwnChildren();
    if (below.termMark) {
        EXPECT_TRUE(fs::exists(mark(below.termMark))) << "the process never got its TERM:\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Processes, RunHelperEnds,
    ::testing::Values(
        // A process whose parent ended, taken in by the helper, that ends on
        // TERM.
        Below{"TakenInAndEndingOnTerm", "(sleep 100000 &); touch \"$M/ready\"; exec sleep 100000", nullptr},
        // A stopped process, taken in once its parent has ended, which
        // handles TERM once it runs again.
        Below{"Stopped",
              R"sh(sh -c 'trap "touch \"\$M/term\"; exit 0" TERM; kill -STOP $$; exec sleep 100000' &
stopped=$!
until [ "$(sed 's/.*) //' /proc/$stopped/stat | cut -c1)" = T ]; do sleep 0.05; done
touch "$M/ready"
wait)sh",
              "term"},
        // A process that ignores TERM and HUP.
        Below{"IgnoringTermAndHup", "trap '' TERM HUP; touch \"$M/ready\"; exec sleep 100000", nullptr}),
    [](const ::testing::TestParamInfo<Below>& p) { return std::string(p.param.name); });

}  // namespace
