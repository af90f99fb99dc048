// The lock that keeps a second copy of the program off a preferences folder:
// one lock for the folder whatever path leads there, one wherever the folder
// can be written to, and nothing a copy leaves behind keeps the next one from
// starting.
#include "AppRunKit.h"
#include "PermissionsBind.h"
#include "ProgramCopy.h"
#include "ResetAll.h"
#include "app/AppQt.h"
#include "app/PreferencesLock.h"
#include "core/App.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace apprun;
using programtest::lockHeld;
using programtest::ProgramCopy;

namespace {

bool holdsAlreadyRunning(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        if (text.find("already running") != std::string::npos) return true;
    return false;
}

}  // namespace

// B/KuvoCubeSE is a link to A/KuvoCubeSE: a copy started with
// XDG_CONFIG_HOME=B while one runs with XDG_CONFIG_HOME=A meets that copy's
// lock, says so and ends; the first runs on.
TEST(PreferencesFolderLock, ALinkedFolderHasTheLockOfTheFolderItLeadsTo) {
    const fs::path a = scratch("linked-a");
    const fs::path b = scratch("linked-b");
    fs::create_directories(a / "KuvoCubeSE");
    fs::create_directory_symlink(a / "KuvoCubeSE", b / "KuvoCubeSE");

    ProgramCopy first(a);
    ASSERT_TRUE(first.waitUntilItHolds(PreferencesLock::pathFor((a / "KuvoCubeSE").string())))
        << "the first copy never held its folder " << first.said();
    ProgramCopy second(b);
    // Its notice, which waits for an answer, is closed as a logout would.
    ASSERT_TRUE(second.waitUntilItSays("already running")) << "the copy through the link runs beside the first "
                                                          << second.said();
    ASSERT_TRUE(second.signal(SIGTERM));
    ASSERT_TRUE(second.waitForEnd()) << second.said();
    EXPECT_TRUE(second.exitedWith(App::kAlreadyRunningExitCode)) << second.said();
    EXPECT_NE(second.said().find("already running with the files in " + (b / "KuvoCubeSE").string()),
              std::string::npos)
        << second.said();
    EXPECT_TRUE(first.running()) << first.said();
    ASSERT_TRUE(first.signal(SIGTERM));
    ASSERT_TRUE(first.waitForEnd()) << first.said();
}

// A copy started on a linked folder while the folder it leads to is locked
// says so, naming the folder as it was given and the lock file where it lies,
// in the folder's real path, which is where the user finds it.
TEST(PreferencesFolderLock, TheAlreadyRunningNoticeNamesTheLockFileOnTheFoldersRealPath) {
    application();
    resetAll();
    const fs::path a = scratch("notice-real");
    fs::create_directories(a / "KuvoCubeSE");
    const fs::path linkHome = freshConfigHome("notice-linked");
    fs::create_directory_symlink(a / "KuvoCubeSE", linkHome / "KuvoCubeSE");
    const PreferencesLock running((a / "KuvoCubeSE").string());
    ASSERT_EQ(running.state(), PreferencesLock::State::Held);

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([] {});
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, App::kAlreadyRunningExitCode);
    const fs::path lockFile = fs::canonical(a / "KuvoCubeSE") / "KuvoCubeSE.lock";
    EXPECT_EQ(notices.texts,
              std::vector<std::string>{
                  "KuvoCubeSE is already running with the files in " + (linkHome / "KuvoCubeSE").string() +
                  ".\n\nThis copy closes without reading or saving any of them, so that it cannot write over the "
                  "work of the copy that is running. Go on in that copy, or quit it before you start the program "
                  "again.\n\nThe running copy holds the lock file " +
                  lockFile.string() + "."});
    resetAll();
}

// ~/.config cannot be written to while ~/.config/KuvoCubeSE can, or the
// folder and its lock file were made read-only: the folder is locked still,
// and a second copy keeps off.
TEST(PreferencesFolderLock, AFolderIsLockedWithItsParentOrItselfReadOnly) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    application();
    struct Case {
        const char* name;
        bool lockFileFirst;  // the lock file is there before the folder turns read-only
        bool parentReadOnly;
    };
    const Case cases[] = {{"the folder's parent read-only", false, true},
                          {"the folder and the lock file in it read-only", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        const fs::path home = freshConfigHome("read-only-places");
        const fs::path prefs = home / "KuvoCubeSE";
        fs::create_directories(prefs);
        if (c.lockFileFirst) {
            std::ofstream(prefs / "KuvoCubeSE.lock") << "";
            ASSERT_EQ(::chmod((prefs / "KuvoCubeSE.lock").c_str(), 0444), 0);
        }
        const fs::path readOnly = c.parentReadOnly ? home : prefs;
        ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);

        const PreferencesLock first(prefs.string());
        const PreferencesLock::State firstState = first.state();
        NoticeCatcher notices;
        testing::internal::CaptureStderr();
        const RunReport run = runOnce([] {});
        testing::internal::GetCapturedStderr();
        ::chmod(readOnly.c_str(), 0755);

        EXPECT_EQ(firstState, PreferencesLock::State::Held);
        EXPECT_EQ(run.exitCode, App::kAlreadyRunningExitCode);
        EXPECT_TRUE(holdsAlreadyRunning(notices.texts));
    }
    resetAll();
}

// What a copy may leave in the lock's place, here and where the lock lay
// before (beside the folder), with no copy running: each start runs as ever,
// holds the lock while it runs and leaves it free; what is no file is kept
// aside and told.
TEST(PreferencesFolderLock, NoLeftoverKeepsTheProgramFromStarting) {
    const PermissionsBind permissions;
    application();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> leave;
        bool keptAside;
    };
    const auto file = [](const std::string& bytes, mode_t mode) {
        return [bytes, mode](const fs::path& at) {
            std::ofstream(at, std::ios::binary) << bytes;
            ::chmod(at.c_str(), mode);
        };
    };
    const Case cases[] = {
        {"an empty file", file("", 0644), false},
        {"junk", file(std::string("\0\xff junk\n", 8), 0644), false},
        {"a lock written on another host", file("1\nKuvoCubeSE\nanother-host\n0f0e0d0c\n", 0644), false},
        {"a file that cannot be read", file("", 0000), false},
        {"a folder", [](const fs::path& at) { fs::create_directories(at / "inside"); }, true},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        const fs::path home = freshConfigHome("leftover");
        const fs::path prefs = home / "KuvoCubeSE";
        fs::create_directories(prefs);
        const fs::path lockFile = prefs / "KuvoCubeSE.lock";
        const fs::path besideTheFolder = prefs.string() + ".lock";
        c.leave(lockFile);
        c.leave(besideTheFolder);

        NoticeCatcher notices;
        bool heldWhileRunning = false;
        testing::internal::CaptureStderr();
        const RunReport run = runOnce([&] { heldWhileRunning = lockHeld(lockFile); });
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(holdsAlreadyRunning(notices.texts));
        EXPECT_TRUE(heldWhileRunning);
        EXPECT_FALSE(lockHeld(lockFile));
        EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u);
        const std::vector<std::string> told =
            c.keptAside ? std::vector<std::string>{"The lock file " + lockFile.string() +
                                                   " was not a file (a folder or a link, say). It was kept as " +
                                                   lockFile.string() +
                                                   ".bad, and a new lock file was made in its place."}
                        : std::vector<std::string>{};
        EXPECT_EQ(notices.texts, told);
        if (c.keptAside) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(lockFile.string() + ".bad")));
        }
        // What lies beside the folder is no longer the program's: left as it is.
        EXPECT_TRUE(fs::exists(fs::symlink_status(besideTheFolder)));
        resetAll();
    }
}

// A lock file that this user cannot open (another user's, readable by its
// owner only) in a folder that can be written to: no lock can be made, the
// program says that a second copy cannot be kept off, and runs.
TEST(PreferencesFolderLock, ALockThatCannotBeMadeIsToldAndTheProgramRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "file permissions do not bind this root";
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("lock-not-ours") / "KuvoCubeSE";
    fs::create_directories(prefs);
    const fs::path lockFile = prefs / "KuvoCubeSE.lock";
    std::ofstream(lockFile) << "";
    ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(lockFile.c_str(), 0600), 0);

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([] {});
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(notices.texts,
              std::vector<std::string>{
                  "KuvoCubeSE cannot lock the files in " + prefs.string() + ": the lock file " + lockFile.string() +
                  " could not be used (Permission denied).\n\nA second copy of the program started on these "
                  "files cannot be kept off. Run one copy at a time: the copy that quits last writes over the "
                  "work of the other."});
    EXPECT_NE(err.find("a second copy cannot be kept off"), std::string::npos) << err;
    EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u);
    resetAll();
}

// Copies that start at the same moment on one folder, with nothing, a
// dangling link or a folder in the lock file's place: exactly one holds it.
TEST(PreferencesFolderLock, CopiesStartingTogetherHoldTheLockOnce) {
    constexpr int kCopies = 8;
    constexpr int kRounds = 50;
    const fs::path base = scratch("together");
    for (int round = 0; round < kRounds; ++round) {
        const fs::path prefs = base / std::to_string(round) / "KuvoCubeSE";
        fs::create_directories(prefs);
        const fs::path place = prefs / "KuvoCubeSE.lock";
        if (round % 3 == 1) fs::create_symlink("nowhere", place);
        if (round % 3 == 2) fs::create_directory(place);
        const fs::path besideTheFolder = prefs.string() + ".lock";
        if (round % 3 == 1) fs::create_symlink("nowhere", besideTheFolder);
        if (round % 3 == 2) fs::create_directory(besideTheFolder);

        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::unique_ptr<PreferencesLock>> locks(kCopies);
        std::vector<std::thread> copies;
        for (int i = 0; i < kCopies; ++i)
            copies.emplace_back([&, i] {
                ++ready;
                while (!go) std::this_thread::yield();
                locks[std::size_t(i)] = std::make_unique<PreferencesLock>(prefs.string());
            });
        while (ready < kCopies) std::this_thread::yield();
        go = true;
        for (std::thread& t : copies) t.join();
        int held = 0, heldByAnother = 0;
        for (const auto& lock : locks) {
            held += lock->state() == PreferencesLock::State::Held;
            heldByAnother += lock->state() == PreferencesLock::State::HeldByAnotherCopy;
        }
        ASSERT_EQ(held, 1) << "round " << round;
        ASSERT_EQ(heldByAnother, kCopies - 1) << "round " << round;
    }
}

