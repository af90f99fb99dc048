// Reading files on a slow file system: one whose data may not be there yet
// when a read comes, so that it answers EAGAIN to a read that must not wait,
// as a network or user-space file system may. This program is linked with
// --wrap=read: every read of the program's own code comes to the fake below
// first, which answers so for a regular file read without waiting and reads
// any other.
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "core/App.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/PortChoice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_slowFileSystem = false;  // the fake answers while it is set
int g_regularFileReads = 0;     // the reads of regular files it saw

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
    return __real_read(fd, buffer, count);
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
