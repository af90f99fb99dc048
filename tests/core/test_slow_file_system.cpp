// Reading files on a slow file system: one whose data may not be there yet
// when a read comes, so that it answers EAGAIN to a read that must not wait,
// as a network or user-space file system may, and one whose read of a file
// takes so long that another program changes the file meanwhile. This
// program is linked with --wrap=read: every read of the program's own code
// comes to the fake below first, which answers so for a regular file read
// without waiting and reads any other, and which holds a read of a file it
// is told to hold once the read has its bytes.
#include "CoreTestSupport.h"
#include "MountedFileSystem.h"
#include "ResetAll.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/PortChoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_slowFileSystem = false;  // the fake answers while it is set
int g_regularFileReads = 0;     // the reads of regular files it saw

// The file whose read is held (by its device and inode) while g_holding is
// set, and what is done while it is held, once, on the thread that reads.
std::atomic<bool> g_holding{false};
dev_t g_heldDevice = 0;
ino_t g_heldInode = 0;
std::function<void()> g_whileHeld;

}  // namespace

// The names --wrap=read gives the linker's real read and the one put in its
// place.
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    struct stat st {};
    if (g_slowFileSystem && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ++g_regularFileReads;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
            errno = EAGAIN;
            return -1;
        }
    }
    const ssize_t n = __real_read(fd, buffer, count);
    if (n > 0 && g_holding.load() && ::fstat(fd, &st) == 0 && st.st_dev == g_heldDevice && st.st_ino == g_heldInode &&
        g_holding.exchange(false))
        g_whileHeld();
    return n;
}

namespace {

class SlowFileSystem : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        resetAll();
        dir = coretest::scratch();
        g_regularFileReads = 0;
        g_slowFileSystem = true;
    }
    void TearDown() override {
        g_slowFileSystem = false;
        resetAll();
    }
};

// Whole-file reading, the settings and the library read in pieces: a sound
// file is read, never taken for one that cannot be read.
TEST_F(SlowFileSystem, ASoundFileIsRead) {
    coretest::writeAll(dir + "file", "contents");
    EXPECT_EQ(Files::readFile(dir + "file"), "contents");

    ASSERT_TRUE(App::setPreferencesFolder(dir));
    coretest::writeAll(dir + "kcubed.ini", "\n\n5\n");
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(PortChoice::unitInputRow(), 5);
    EXPECT_EQ(App::settingsNotice(), "");
    EXPECT_TRUE(std::filesystem::exists(dir + "kcubed.ini"));

    const std::string record = std::string(74, 'p') + Library::paddedName("SLOW", 50) + '\x03';
    coretest::writeAll(dir + "slow.kcl", "Kuvo Cube PRESETLIB>" + record + "<Kuvo Cube PRESETLIB");
    int32_t skipped = -1;
    EXPECT_TRUE(Library::readLibraryInPieces(dir + "slow.kcl", skipped));
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(Library::categorySizes()[3], 1);

    EXPECT_GE(g_regularFileReads, 3) << "the reads did not come through the slow file system";
}

}  // namespace

// ---- A read held while another program changes the file ----

namespace {

enum Outcome { Kept = 0, NotKept = 1, NotSaved = 2, NotRead = 3, NeverStaged = 4 };

// Waits until the clock of the file system that holds path, on device, is
// past the second second: whether it came within ten seconds.
bool waitForASecondAfter(const std::string& path, dev_t device, time_t second) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<std::int64_t> now = Files::fileSystemNow(path, static_cast<std::uint64_t>(device));
        if (now && *now / 1'000'000'000 > second) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// In folder, on a file system with whole-second times: a file written long
// ago, whose change time is of this second, read as an automatic file
// (whole, or in pieces as the library file is); its read is held once it has
// the file's bytes. Meanwhile another program writes other bytes of the same
// size into the file, in place, and puts its modification time back, in the
// second of the file's last change, so that the file, its size and both
// times are as the read found them at its open; the read goes on only once
// the file system's clock is in a later second. The save must
// then keep what the other program wrote as ".changed" before it writes over
// it. Tried again where a new second began before the change was done.
Outcome saveAfterAChangeDuringTheRead(const std::string& folder, bool inPieces) {
    const std::string path = folder + (inPieces ? "kcubplib.dat" : "kcub.dat");
    const std::string record = std::string(74, 'p') + Library::paddedName("HELD", 50) + '\x03';
    const std::string read =
        inPieces ? "Kuvo Cube PRESETLIB>" + record + "<Kuvo Cube PRESETLIB" : std::string("the presets as read\n");
    std::string other = read;
    for (char& c : other) c = static_cast<char>(c ^ 0x55);

    for (int attempt = 0; attempt < 100; ++attempt) {
        ::unlink(path.c_str());
        ::unlink((path + ".changed").c_str());
        coretest::writeAll(path, read);
        // Written long ago: its modification time is older than its change
        // time, which is now.
        const struct timespec longAgo[2] = {{1'262'304'000, 0}, {1'262'304'000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), longAgo, 0);
        struct stat before {};
        if (::stat(path.c_str(), &before) != 0) return NotRead;
        bool staged = false;
        g_whileHeld = [&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            const bool written = ::pwrite(fd, other.data(), other.size(), 0) == static_cast<ssize_t>(other.size());
            ::close(fd);
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            struct stat after {};
            staged = written && ::stat(path.c_str(), &after) == 0 && mountedfs::sameFileAndTimes(before, after) &&
                     waitForASecondAfter(path, after.st_dev, after.st_ctim.tv_sec);
        };
        g_heldDevice = before.st_dev;
        g_heldInode = before.st_ino;
        g_holding = true;
        Files::AutomaticFile file;
        if (inPieces) {
            Library::reset();
            int32_t skipped = 0;
            Files::FileState seen;
            if (!Library::readLibraryInPieces(path, skipped, &seen)) return NotRead;
            file.noteRead(path, seen);
        } else if (file.read(path) != read) {
            return NotRead;
        }
        if (g_holding.exchange(false)) return NotRead;  // never held
        if (!staged) continue;
        if (!file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
                return AtomicFile::saveFile(path, "new", &written, beforeReplacing);
            }))
            return NotSaved;
        return coretest::readAll(path + ".changed") == other ? Kept : NotKept;
    }
    return NeverStaged;
}

class HeldRead : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

}  // namespace

// ext3 with 128-byte inodes keeps whole seconds: a change while the file is
// read, in the second the file last changed, leaves both times as the read
// found them at its open. The file's times then cannot tell that it was not
// written since the read, however late the read ends, and the save finds the
// change by the file's bytes.
TEST_F(HeldRead, AChangeWhileTheFileIsReadIsKeptAsideOnWholeSecondTimes) {
    for (const bool inPieces : {false, true}) {
        SCOPED_TRACE(inPieces ? "read in pieces" : "read whole");
        const mountedfs::Run run = mountedfs::runOn({"ext3", {"mkfs.ext3", "-q", "-F", "-I", "128"}},
                                                    [&](const std::string& folder) {
                                                        return saveAfterAChangeDuringTheRead(folder, inPieces);
                                                    });
        if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
        ASSERT_EQ(run.failed, "");
        if (run.exitCode == NeverStaged) GTEST_SKIP() << "the change never kept the file's times in 100 tries";
        EXPECT_EQ(run.exitCode, Kept) << "1: another program's bytes not kept aside, 2: not saved, 3: not read";
    }
}
