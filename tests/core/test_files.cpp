#include "CapabilitiesOff.h"
#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "PermissionsBind.h"
#include "ResetAll.h"
#include "StuckReaderGuard.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using Files::loadFile;
using Files::readFile;

TEST(WholeFiles, LoadFileGivesEmptyForAbsentOrEmptyFiles) {
    const std::string dir = coretest::scratch();
    writeAll(dir + "empty", "");
    EXPECT_EQ(loadFile(dir + "empty"), "");
    EXPECT_EQ(loadFile(dir + "missing"), "");
    EXPECT_EQ(loadFile(dir + "no/such/folder/file"), "");
    EXPECT_EQ(loadFile(""), "");
    EXPECT_EQ(readFile(dir + "missing"), std::string());
    EXPECT_EQ(readFile(dir), std::nullopt);  // a folder is not a readable file
}

// Only a regular file is read, never waiting: a named pipe, a link to one or
// a device counts as a file that cannot be read; a link to a regular file is
// read through, a link to nothing is a missing file.
TEST(WholeFiles, AnythingButARegularFileIsUnreadableAndNeverWaitedFor) {
    const std::string dir = coretest::scratch();
    ASSERT_TRUE(makePipe(dir + "pipe"));
    std::filesystem::create_symlink(dir + "pipe", dir + "to-pipe");
    writeAll(dir + "file", "contents");
    std::filesystem::create_symlink(dir + "file", dir + "to-file");
    std::filesystem::create_symlink(dir + "nothing", dir + "to-nothing");
    struct Case {
        std::string path;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {dir + "pipe", std::nullopt},
        {dir + "to-pipe", std::nullopt},
        {"/dev/null", std::nullopt},
        {dir + "to-file", "contents"},
        {dir + "to-nothing", ""},
    };
    StuckReaderGuard guard({dir + "pipe"}, std::chrono::seconds(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(readFile(c.path), c.read);
    }
    EXPECT_FALSE(guard.freed()) << "the reader waited for a writer of the pipe";
}

TEST(WholeFiles, LoadFileKeepsEveryByte) {
    const std::string dir = coretest::scratch();
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += std::string("\r\n\0\x1a", 4);
    writeAll(dir + "all", bytes);
    EXPECT_EQ(loadFile(dir + "all"), bytes);
}

TEST(WholeFiles, SaveWritesOneLeadingZeroByteThenTheData) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "out.dat";
    writeAll(path, std::string(5000, 'o'));
    ASSERT_TRUE(AtomicFile::saveFile(path, std::string("ab\0c", 4)));
    EXPECT_EQ(readAll(path), std::string("\0ab\0c", 5));
    ASSERT_TRUE(AtomicFile::saveSettings(path, "xyz"));
    EXPECT_EQ(loadFile(path), std::string("\0xyz", 4));
    ASSERT_TRUE(AtomicFile::saveFile(path, ""));
    EXPECT_EQ(readAll(path), std::string(1, '\0'));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"out.dat"});  // no temporary file left
}

TEST(WholeFiles, ReplacingKeepsTheFilesPermissions) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "p.dat";
    writeAll(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicFile::saveFile(path, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFiles, FailedWritesLeaveTheOldFileAndReportFailure) {
    const std::string dir = coretest::scratch();
    // A path inside a folder that does not exist, and a folder in the file's place.
    EXPECT_FALSE(AtomicFile::saveFile(dir + "nofolder/x.dat", "data"));
    std::filesystem::create_directory(dir + "taken");
    EXPECT_FALSE(AtomicFile::saveFile(dir + "taken", "data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "taken"));
    EXPECT_FALSE(AtomicFile::saveFile("", "data"));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"taken"});
}

TEST(WholeFiles, WriteThatRunsOutOfSpaceLeavesTheOldFile) {
    // A file size limit makes the write itself fail, as a full disk would.
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the old content");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = AtomicFile::saveFile(path, std::string(5000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path), "the old content");
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
}

// A save in blocks writes what it is given in the order given, whatever the
// pieces: small ones gathered into a block, runs of one byte and single
// bytes that end a block or cross into the next, and pieces larger than a
// block. What it says it wrote is what the file holds.
TEST(WholeFiles, ASaveInBlocksKeepsEveryByteInOrderAcrossBlocks) {
    constexpr std::size_t kBlock = AtomicFile::BlockSink::kBlockSize;
    const auto bytesOf = [](std::size_t n, int seed) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) >> 3);
        return s;
    };
    // Each piece as a string of the bytes it adds; a run puts count copies of
    // its byte, a byte one byte.
    enum class Put { Bytes, Run, Byte };
    struct Piece {
        Put put;
        std::string bytes;
    };
    const std::vector<Piece> pieces = {
        {Put::Bytes, "Kuvo"},
        {Put::Bytes, bytesOf(kBlock - 10, 1)},  // up to 5 bytes before the first block's end
        {Put::Run, std::string(4, 'r')},
        {Put::Byte, "x"},                       // the first block's last byte
        {Put::Byte, "y"},
        {Put::Run, std::string(kBlock + 3, '\0')},  // a run over a whole block
        {Put::Bytes, bytesOf(2 * kBlock + 77, 2)},   // a piece larger than two blocks
        {Put::Bytes, bytesOf(kBlock - 78, 3)},
        {Put::Byte, "z"},
        {Put::Bytes, "end"},
    };
    std::string expected(1, '\0');
    for (const Piece& p : pieces) expected += p.bytes;

    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcubplib.dat";
    writeAll(path, "the old library");
    Files::FileState written;
    ASSERT_TRUE(AtomicFile::saveFileInBlocks(
        path,
        [&](AtomicFile::BlockSink& out) {
            for (const Piece& p : pieces) {
                switch (p.put) {
                case Put::Bytes: out.append(p.bytes); break;
                case Put::Run: out.append(p.bytes.size(), p.bytes[0]); break;
                case Put::Byte: out.push_back(p.bytes[0]); break;
                }
            }
        },
        &written));
    const std::string saved = readAll(path);
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected) << "the file holds other bytes than were put in";
    EXPECT_EQ(written.size, expected.size());
    Files::Digest digest;
    digest.add(expected);
    EXPECT_EQ(written.digest, digest.value());
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
}

// A save in blocks that breaks off after some blocks have gone to the new
// file, by an exception of what makes its bytes or by a write that fails (a
// full disk), leaves the old file as it was and no temporary; the exception
// goes on to the caller, the failed write makes the save fail.
TEST(WholeFiles, ASaveInBlocksThatBreaksOffLeavesTheOldFile) {
    constexpr std::size_t kBlock = AtomicFile::BlockSink::kBlockSize;
    struct Case {
        const char* what;
        bool throws;
        rlim_t fileSizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"an exception after three blocks", true, 0},
        {"no room after one block and a half", false, kBlock + kBlock / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = coretest::scratch();
        const std::string path = dir + "kcubplib.dat";
        writeAll(path, "the old library");
        const auto fill = [&](AtomicFile::BlockSink& out) {
            out.append(3 * kBlock, 'n');
            if (c.throws) throw std::runtime_error("out of memory");
            out.append(std::string(kBlock, 'm'));
        };
        bool saved = true;
        if (c.throws) {
            EXPECT_THROW(AtomicFile::saveFileInBlocks(path, fill), std::runtime_error);
        } else {
            FileSizeLimit noRoom(c.fileSizeLimit);
            ASSERT_TRUE(noRoom.set());
            saved = AtomicFile::saveFileInBlocks(path, fill);
        }
        EXPECT_EQ(saved, c.throws);  // only the exception left it untold
        EXPECT_EQ(readAll(path), "the old library");
        EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
    }
}

// A file that holds more than the size it had when opened (one that grows
// while it is read; a file of /proc says 0 bytes) is read to its end.
TEST(WholeFiles, ReadFileReadsPastTheSizeTheFileHadWhenOpened) {
    const std::string path = "/proc/self/cmdline";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        GTEST_SKIP() << path << " is no file of 0 bytes here";
    std::ifstream in(path, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(readFile(path), held);
    Files::FileState seen;
    EXPECT_EQ(readFile(path, seen), held);
    EXPECT_EQ(seen.size, held.size());
}

TEST(WholeFiles, ReadOnlyFolderLeavesTheOldFileAndReportsFailure) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the old content");
    ::chmod(dir.c_str(), 0555);
    const bool ok = AtomicFile::saveFile(path, "new");
    ::chmod(dir.c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path), "the old content");
}

// A folder its user may write in and pass through but not list (mode 0300)
// cannot be opened by that user, so its sync is not there to be made: the
// new file takes the old one's place, and nothing is told of a sync that
// was never tried, at once or in the quit's notice. A sync that fails is
// told (ASaveWhoseFolderCannotBeSyncedIsToldAsOneThatMayNotLast).
TEST(WholeFiles, AFolderThatMayNotBeListedTakesTheSaveAndNothingIsTold) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the old content");
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "while the program quits" : "while it runs");
        const coretest::ViewGuard view;
        ::chmod(dir.c_str(), 0300);
        App::setQuitting(quitting);
        const bool ok = AtomicFile::saveFile(path, quitting ? "at quit" : "while running");
        App::setQuitting(false);
        ::chmod(dir.c_str(), 0755);
        EXPECT_TRUE(ok);
        EXPECT_EQ(readAll(path), std::string(1, '\0') + (quitting ? "at quit" : "while running"));
        EXPECT_EQ(App::takeMayNotLastAtQuit(), std::vector<std::string>{});
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{});
        EXPECT_EQ(view.view.messages, std::vector<std::string>{});
        EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
    }
}

namespace {

// Who owns a file and how it may be used, as the save must leave it.
struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner&) const = default;
    friend void PrintTo(const Owner& o, std::ostream* os) {
        *os << "owner " << o.uid << ", group " << o.gid << ", mode " << std::oct << o.mode << std::dec;
    }
};

Owner ownerOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
    return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Another user than root, as a user's files have when root saves them.
constexpr uid_t kUser = 4242;
constexpr gid_t kUsersGroup = 4343;

}  // namespace

// A user's file saved by the program running as root (with sudo) stays the
// user's: same owner, group and mode, so that the user's next start reads it.
TEST(WholeFiles, AFileSavedAsRootStaysItsOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    const std::string dir = coretest::scratch();
    const Owner cases[] = {{kUser, kUsersGroup, 0600}, {kUser, kUsersGroup, 0640}, {kUser, 0, 0664}};
    for (const Owner& before : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << before.mode << std::dec << ", group " << before.gid);
        const std::string path = dir + "kcubed.ini";
        writeAll(path, "the user's settings");
        ASSERT_EQ(::chown(path.c_str(), before.uid, before.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), before.mode), 0);
        ASSERT_TRUE(AtomicFile::writeWhole(path, "saved by root"));
        EXPECT_EQ(readAll(path), "saved by root");
        EXPECT_EQ(ownerOf(path), before);
        EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubed.ini"});
    }
}

// A file the program cannot give back to its owner (root without the right
// to give files away, as any user is) is not replaced, and at quit the user
// is told that it was not saved.
TEST(WholeFiles, AFileThatCannotGoBackToItsOwnerIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    resetAll();
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the user's data");
    ASSERT_EQ(::chown(path.c_str(), kUser, kUsersGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const ino_t inode = inodeOf(path);
    bool saved = true;
    {
        const CapabilitiesOff noChown({CAP_CHOWN});
        if (!noChown.off()) GTEST_SKIP() << "this root may not give up its capabilities";
        App::setQuitting(true);
        saved = AtomicFile::saveFile(path, "new");
        App::setQuitting(false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path), "the user's data");
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_EQ(ownerOf(path), (Owner{kUser, kUsersGroup, 0666}));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{path});
    resetAll();
}

// Root's file of a group root is not in, saved without the right to give
// files away: the new file cannot have that group, so the group it gets
// instead (root's own) has no rights on it.
TEST(WholeFiles, AGroupThatCannotBeGivenBackGetsNoRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file a group it is not in";
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "root's data");
    ASSERT_EQ(::chown(path.c_str(), 0, kUsersGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    bool saved = false;
    {
        const CapabilitiesOff noChown({CAP_CHOWN});
        if (!noChown.off()) GTEST_SKIP() << "this root may not give up its capabilities";
        saved = AtomicFile::saveFile(path, "new");
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(readAll(path), std::string(1, '\0') + "new");
    EXPECT_EQ(ownerOf(path), (Owner{0, ::getegid(), 0600}));
}

// A file the user made read-only is left as it is, also when the folder may
// be written and also by root: the save fails and, at quit, is told.
TEST(WholeFiles, AFileWithoutWriteBitsIsLeftAsItIs) {
    resetAll();
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool throughLink;
    };
    const std::vector<Case> cases = [&] {
        std::vector<Case> all = {
            {"read-only for everyone", ::geteuid(), 0444, false},
            {"readable by its owner alone", ::geteuid(), 0400, false},
            {"writable by its group but not by its owner", ::geteuid(), 0464, false},
            {"read-only, saved through a link", ::geteuid(), 0444, true},
        };
        if (root) all.push_back({"another user's, read-only for everyone", kUser, 0444, false});
        return all;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = coretest::scratch();
        const std::string path = dir + "kcub.dat";
        const std::string file = c.throughLink ? dir + "kept.dat" : path;
        writeAll(file, "kept as it is");
        if (c.throughLink) std::filesystem::create_symlink("kept.dat", path);
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const Owner before = ownerOf(file);
        const ino_t inode = inodeOf(file);
        App::setQuitting(true);
        EXPECT_FALSE(AtomicFile::saveFile(path, "new"));
        App::setQuitting(false);
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{path});
        EXPECT_EQ(readAll(file), "kept as it is");
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(ownerOf(file), before);
        EXPECT_EQ(listFolder(dir).size(), c.throughLink ? 2u : 1u);
    }
    resetAll();
}

// ---- Saving through a symbolic link ----

namespace {

class LinkedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        const std::string root = coretest::scratch();
        prefs = root + "prefs/";
        elsewhere = root + "elsewhere/";
        hop = root + "hop/";
        for (const std::string& d : {prefs, elsewhere, hop}) std::filesystem::create_directory(d);
    }
    void TearDown() override { resetAll(); }
    std::string prefs, elsewhere, hop;
};

}  // namespace

// The save writes the file at the end of the links, through a temporary
// beside it, and every link stays as it was. A relative link is read against
// its own folder; a link to nothing yet, in a folder that exists, gets its
// file made.
TEST_F(LinkedFiles, ASaveWritesTheFileTheLinkLeadsToAndKeepsTheLink) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link path, what it holds
        std::string target;
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute", {{prefs + "kcub.dat", elsewhere + "real.dat"}}, elsewhere + "real.dat", true},
        {"relative to its folder", {{prefs + "kcub.dat", "../elsewhere/real.dat"}}, elsewhere + "real.dat", true},
        {"a chain, each relative to its own folder",
         {{prefs + "kcub.dat", "../hop/middle"}, {hop + "middle", "../elsewhere/real.dat"}}, elsewhere + "real.dat",
         true},
        {"to nothing yet", {{prefs + "kcub.dat", "../elsewhere/new.dat"}}, elsewhere + "new.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& d : {prefs, elsewhere, hop}) {
            std::filesystem::remove_all(d);
            std::filesystem::create_directory(d);
        }
        if (c.targetExists) {
            writeAll(c.target, "old");
            ::chmod(c.target.c_str(), 0640);
        }
        for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, link);

        ASSERT_TRUE(AtomicFile::saveFile(prefs + "kcub.dat", "new"));
        for (const auto& [link, to] : c.links) {
            EXPECT_EQ(coretest::linkTarget(link), to) << link;
        }
        EXPECT_EQ(readAll(c.target), std::string("\0new", 4));
        struct stat st {};
        ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        if (c.targetExists) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        // No temporary is left, beside the link nor beside its target.
        EXPECT_EQ(listFolder(prefs), std::vector<std::string>{"kcub.dat"});
        EXPECT_EQ(listFolder(elsewhere), std::vector<std::string>{std::filesystem::path(c.target).filename().string()});
    }
}

// A link that cannot be followed to a file gets nothing written in its
// place: the save fails (and, while the program quits, is noted for the
// user), the link stays and nothing appears.
TEST_F(LinkedFiles, ALinkThatLeadsToNoFileIsNotSavedOver) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
    };
    const Case cases[] = {
        {"a link to itself", {{prefs + "kcubed.ini", "kcubed.ini"}}},
        {"two links to each other", {{prefs + "kcubed.ini", "../hop/a"}, {hop + "a", "../prefs/kcubed.ini"}}},
        {"a link into a folder that does not exist", {{prefs + "kcubed.ini", "../nowhere/kcubed.ini"}}},
        {"a link to a folder", {{prefs + "kcubed.ini", "../elsewhere"}}},
        {"a link to a named pipe", {{prefs + "kcubed.ini", "../hop/pipe"}}},
    };
    ASSERT_TRUE(makePipe(hop + "pipe"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, link);
        App::setQuitting(true);
        EXPECT_FALSE(AtomicFile::writeWhole(prefs + "kcubed.ini", "settings"));
        App::setQuitting(false);
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{prefs + "kcubed.ini"});
        for (const auto& [link, to] : c.links) {
            EXPECT_EQ(coretest::linkTarget(link), to) << link;
        }
        EXPECT_EQ(listFolder(prefs), std::vector<std::string>{"kcubed.ini"});
        EXPECT_TRUE(listFolder(elsewhere).empty());
        EXPECT_EQ(std::filesystem::status(hop + "pipe").type(), std::filesystem::file_type::fifo);
        for (const auto& [link, to] : c.links) std::filesystem::remove(link);
    }
}

// The system follows at most 40 links in a row, and so does the save: a
// chain of 40 is saved through, one of 41 is not, and every link stays.
TEST_F(LinkedFiles, ASaveFollowsFortyLinksInARowAndNoMore) {
    for (const int links : {Files::kMaxLinks, Files::kMaxLinks + 1}) {
        SCOPED_TRACE(std::to_string(links) + " links");
        for (const std::string& d : {prefs, elsewhere, hop}) {
            std::filesystem::remove_all(d);
            std::filesystem::create_directory(d);
        }
        writeAll(elsewhere + "real.dat", "old");
        // prefs/kcub.dat -> hop/1 -> hop/2 -> ... -> elsewhere/real.dat
        std::filesystem::create_symlink("../hop/1", prefs + "kcub.dat");
        for (int n = 1; n < links; ++n)
            std::filesystem::create_symlink(n + 1 < links ? std::to_string(n + 1) : "../elsewhere/real.dat",
                                            hop + std::to_string(n));
        const bool withinLimit = links <= Files::kMaxLinks;
        EXPECT_EQ(AtomicFile::saveFile(prefs + "kcub.dat", "new"), withinLimit);
        EXPECT_EQ(readAll(elsewhere + "real.dat"), withinLimit ? std::string("\0new", 4) : std::string("old"));
        EXPECT_EQ(coretest::linkTarget(prefs + "kcub.dat"), "../hop/1");
        EXPECT_EQ(listFolder(hop).size(), std::size_t(links - 1));
        EXPECT_EQ(listFolder(elsewhere), std::vector<std::string>{"real.dat"});
    }
}

namespace {

// The names created in a folder, in the order they were made.
class CreatedNames {
public:
    explicit CreatedNames(const std::string& dir) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~CreatedNames() {
        if (fd_ >= 0) ::close(fd_);
    }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;
    bool watching() const { return fd_ >= 0; }
    std::vector<std::string> taken() {
        std::vector<std::string> names;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(p);
                if (ev->len > 0) names.emplace_back(ev->name);
                p += sizeof(inotify_event) + ev->len;
            }
        return names;
    }

private:
    int fd_ = -1;
};

}  // namespace

// The temporary of a save through a link is made beside the file the link
// leads to, so that its rename never crosses into another file system.
TEST_F(LinkedFiles, TheTemporaryIsMadeBesideTheFileTheLinkLeadsTo) {
    writeAll(elsewhere + "real.dat", "old");
    std::filesystem::create_symlink("../elsewhere/real.dat", prefs + "kcub.dat");
    CreatedNames besideLink(prefs), besideFile(elsewhere);
    ASSERT_TRUE(besideLink.watching() && besideFile.watching());
    ASSERT_TRUE(AtomicFile::saveFile(prefs + "kcub.dat", "new"));
    EXPECT_TRUE(besideLink.taken().empty());
    const std::vector<std::string> made = besideFile.taken();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(AtomicFile::isTemporaryOf(made[0], "real.dat")) << made[0];
    EXPECT_EQ(readAll(elsewhere + "real.dat"), std::string("\0new", 4));
}

// A link from the preferences folder into another file system (a file kept
// on another disk): the save goes through. The other file system is a
// memory one, mounted where only a child process sees it.
TEST_F(LinkedFiles, ASaveThroughALinkIntoAnotherFileSystemSucceeds) {
    enum Outcome { Saved = 0, NotSaved = 1, WrongContent = 2, LinkChanged = 3, CannotMount = 77 };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A mount namespace of the child's own, whose mounts never reach the
        // rest of the machine.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", elsewhere.c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(CannotMount);
        writeAll(elsewhere + "real.dat", "old");
        std::filesystem::create_symlink(elsewhere + "real.dat", prefs + "kcub.dat");
        if (!AtomicFile::saveFile(prefs + "kcub.dat", "new")) ::_exit(NotSaved);
        if (readAll(elsewhere + "real.dat") != std::string("\0new", 4)) ::_exit(WrongContent);
        if (coretest::linkTarget(prefs + "kcub.dat") != elsewhere + "real.dat") ::_exit(LinkChanged);
        ::_exit(Saved);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotMount)
        GTEST_SKIP() << "no file system can be mounted here (a private mount namespace needs root with CAP_SYS_ADMIN)";
    EXPECT_EQ(WEXITSTATUS(status), Saved) << "1: not saved, 2: wrong content, 3: the link changed";
}

TEST_F(LinkedFiles, ALinkToAFileInAReadOnlyFolderIsNotSavedOver) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    writeAll(elsewhere + "real.ini", "old");
    std::filesystem::create_symlink(elsewhere + "real.ini", prefs + "kcubed.ini");
    ::chmod(elsewhere.c_str(), 0555);
    const bool saved = AtomicFile::writeWhole(prefs + "kcubed.ini", "settings");
    ::chmod(elsewhere.c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(std::filesystem::is_symlink(prefs + "kcubed.ini"));
    EXPECT_EQ(readAll(elsewhere + "real.ini"), "old");
    EXPECT_EQ(listFolder(prefs), std::vector<std::string>{"kcubed.ini"});
    EXPECT_EQ(listFolder(elsewhere), std::vector<std::string>{"real.ini"});
}

namespace {

// A file kept aside next to what is already there; taken lists the entries at
// aside names beforehand, as suffixes of the file's name.
struct AsideCase {
    const char* what;
    std::vector<std::string> takenFiles;
    std::string expected;
};

}  // namespace

TEST(KeepAside, TakesTheFirstFreeNameAndLeavesEveryEarlierCopy) {
    const AsideCase cases[] = {
        {"nothing kept yet", {}, ".bad"},
        {"one earlier copy", {".bad"}, ".bad.1"},
        {"two earlier copies", {".bad", ".bad.1"}, ".bad.2"},
        {"a gap before the last copy", {".bad.1"}, ".bad"},
        {"copies up to ten", {".bad", ".bad.1", ".bad.2", ".bad.3", ".bad.4", ".bad.5", ".bad.6", ".bad.7",
                              ".bad.8", ".bad.9"}, ".bad.10"},
    };
    for (const AsideCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = coretest::scratch();
        const std::string path = dir + "kcub.dat";
        writeAll(path, "damaged");
        for (const std::string& t : c.takenFiles) writeAll(path + t, "earlier" + t);

        EXPECT_EQ(Files::keepAside(path), path + c.expected);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(readAll(path + c.expected), "damaged");
        for (const std::string& t : c.takenFiles) EXPECT_EQ(readAll(path + t), "earlier" + t);
        EXPECT_EQ(listFolder(dir).size(), c.takenFiles.size() + 1);
    }
}

TEST(KeepAside, ANameHeldByAFolderOrADanglingLinkIsTaken) {
    const std::string dir = coretest::scratch();
    // A folder kept aside where ".bad" is an empty folder: a plain rename
    // would put it in that folder's place.
    const std::string folder = dir + "kcubed.ini";
    std::filesystem::create_directories(folder + "/mine");
    std::filesystem::create_directory(folder + ".bad");
    EXPECT_EQ(Files::keepAside(folder), folder + ".bad.1");
    EXPECT_TRUE(std::filesystem::is_empty(folder + ".bad"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + ".bad.1/mine"));

    const std::string file = dir + "kcub.dat";
    writeAll(file, "damaged");
    std::filesystem::create_symlink(dir + "nowhere", file + ".bad");
    EXPECT_EQ(Files::keepAside(file), file + ".bad.1");
    EXPECT_TRUE(std::filesystem::is_symlink(file + ".bad"));
    EXPECT_FALSE(std::filesystem::exists(dir + "nowhere"));
    EXPECT_EQ(readAll(file + ".bad.1"), "damaged");
}

TEST(KeepAside, NoFreeNameOrNoFileLeavesEverythingAsItIs) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "damaged");
    coretest::takeEveryAsideName(path);
    EXPECT_EQ(Files::keepAside(path), std::nullopt);
    EXPECT_EQ(readAll(path), "damaged");
    EXPECT_EQ(readAll(path + ".bad.999"), "taken");
    EXPECT_EQ(listFolder(dir).size(), std::size_t(Files::kKeepAsideNames) + 1);

    const std::string other = dir + "other/";
    std::filesystem::create_directory(other);
    EXPECT_EQ(Files::keepAside(other + "missing"), std::nullopt);
    EXPECT_EQ(Files::keepAside(""), std::nullopt);
    EXPECT_TRUE(listFolder(other).empty());
}

// What keepAside moved goes back to its own name, and only then is it said to
// be back: nothing at the aside name, or a name taken since, moves nothing.
TEST(KeepAside, PutBackSaysBackOnlyForWhatItMovedBack) {
    struct Case {
        const char* what;
        bool keptAside;          // keepAside moved the file to ".bad"
        bool takenSince;         // something was put at the file's name meanwhile
        bool back;
    };
    const Case cases[] = {
        {"kept aside, its name free", true, false, true},
        {"kept aside, its name taken since", true, true, false},
        {"nothing at the aside name", false, false, false},
        {"nothing at the aside name, its name taken", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = coretest::scratch();
        const std::string path = dir + "kcub.dat";
        if (c.keptAside) {
            writeAll(path, "damaged");
            ASSERT_EQ(Files::keepAside(path), path + ".bad");
        }
        if (c.takenSince) writeAll(path, "newer");
        EXPECT_EQ(Files::putBack(path + ".bad", path), c.back);
        if (c.back) {
            EXPECT_EQ(readAll(path), "damaged");
        }
        if (c.takenSince) {
            EXPECT_EQ(readAll(path), "newer");
        }
        EXPECT_EQ(std::filesystem::exists(path + ".bad"), c.keptAside && !c.back);
    }
    EXPECT_FALSE(Files::putBack("", coretest::scratch() + "kcub.dat"));
}

// A copy kept aside holds the file's bytes under the first free name, the file
// itself staying; a copy of the same bytes kept earlier is named again instead
// of a second one; other bytes there are never replaced. Nothing is left
// behind by the copy but the copy.
TEST(CopyAside, KeepsTheBytesUnderTheFirstFreeNameAndLeavesTheFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> there;  // name suffix, bytes
        std::string expected;
    };
    const Case cases[] = {
        {"nothing kept yet", {}, ".bad"},
        {"other bytes kept earlier", {{".bad", "earlier"}}, ".bad.1"},
        {"the same bytes kept earlier", {{".bad", "damaged"}}, ".bad"},
        {"the same bytes kept second", {{".bad", "earlier"}, {".bad.1", "damaged"}}, ".bad.1"},
        {"the same bytes longer", {{".bad", "damaged!"}}, ".bad.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = coretest::scratch();
        const std::string path = dir + "kcub.dat";
        writeAll(path, "damaged");
        for (const auto& [suffix, bytes] : c.there) writeAll(path + suffix, bytes);

        EXPECT_EQ(Files::copyAside(path), path + c.expected);
        EXPECT_EQ(readAll(path), "damaged");
        EXPECT_EQ(readAll(path + c.expected), "damaged");
        for (const auto& [suffix, bytes] : c.there) EXPECT_EQ(readAll(path + suffix), bytes);
        const bool reused = std::any_of(c.there.begin(), c.there.end(), [&](const auto& t) { return t.first == c.expected; });
        EXPECT_EQ(listFolder(dir).size(), c.there.size() + (reused ? 1 : 2));
    }
}

TEST(CopyAside, KeepsTheModeAndMakesNoCopyOfWhatCannotBeRead) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcubed.ini";
    writeAll(path, "not settings");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(Files::copyAside(path, Files::kChangedMark), path + ".changed");
    struct stat st {};
    ASSERT_EQ(::stat((path + ".changed").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    const std::string folder = dir + "kcub.dat";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Files::copyAside(folder), std::nullopt);
    EXPECT_EQ(Files::copyAside(dir + "missing"), std::nullopt);
    const std::string full = dir + "kcubplib.dat";
    writeAll(full, "damaged");
    coretest::takeEveryAsideName(full);
    EXPECT_EQ(Files::copyAside(full), std::nullopt);
    EXPECT_EQ(listFolder(dir).size(), 4u + std::size_t(Files::kKeepAsideNames));  // no temporary left
}

TEST(WriteTemporaries, OnlyTheWritersOwnNamesArePicked) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {"kcub.dat.tmp0123abcd", true},   {"kcub.dat.tmp00000000", true},  {"kcub.dat.tmpffffffff", true},
        {"kcub.dat.tmp", false},          {"kcub.dat.tmp0123abc", false},  {"kcub.dat.tmp0123abcde", false},
        {"kcub.dat.tmp0123ABCD", false},  {"kcub.dat.tmp0123abcg", false}, {"kcub.dat.tmp-123abcd", false},
        {"xkcub.dat.tmp0123abcd", false}, {"kcub.dat", false},             {"kcub.dax.tmp0123abcd", false},
        {"kcub.dat.TMP0123abcd", false},  {"kcub.dat.bad", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AtomicFile::isTemporaryOf(c.name, "kcub.dat"), c.temporary) << c.name;
    EXPECT_FALSE(AtomicFile::isTemporaryOf(".tmp0123abcd", ""));

}

TEST(WriteTemporaries, ASaveKilledBeforeItsRenameLeavesATemporaryThatIsCleared) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the old content");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit with its default signal kills the save in the
        // middle of writing its temporary.
        std::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit small {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &small);
        AtomicFile::saveFile(path, std::string(5000, 'n'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = listFolder(dir);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(AtomicFile::isTemporaryOf(left[1], "kcub.dat")) << left[1];

    const std::string_view own[] = {"kcubed.ini", "kcub.dat"};
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir, own), 1);
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
    EXPECT_EQ(readAll(path), "the old content");
}

TEST(WriteTemporaries, TheWriteCheckLeavesNothingBehind) {
    const std::string dir = coretest::scratch();
    ASSERT_TRUE(AtomicFile::canCreateBeside(dir + "kcub.dat"));
    EXPECT_TRUE(listFolder(dir).empty());
    EXPECT_FALSE(AtomicFile::canCreateBeside(dir + "nofolder/kcub.dat"));
    EXPECT_FALSE(AtomicFile::canCreateBeside(""));
}

// ---- The digest of a file's bytes ----

// The bytes go in through four lanes of eight bytes, 32 bytes a step: every
// byte of 64 and 96 (two and three whole steps, nothing left over) counts,
// whichever lane and step takes it, and the same bytes give the same digest
// however they come in pieces (a piece that ends a step exactly included).
TEST(Digest, EveryByteCountsAndPiecesGiveTheSameDigest) {
    for (const std::size_t size : {std::size_t{64}, std::size_t{96}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
        Files::Digest whole;
        whole.add(bytes);
        const std::uint64_t expected = whole.value();
        for (std::size_t at = 0; at < size; ++at) {
            SCOPED_TRACE(std::to_string(size) + " bytes, offset " + std::to_string(at));
            std::string other = bytes;
            other[at] = static_cast<char>(other[at] ^ 0x01);
            Files::Digest changed;
            changed.add(other);
            EXPECT_NE(changed.value(), expected) << "a byte changed";

            Files::Digest split;
            split.add(std::string_view(bytes).substr(0, at));
            split.add(std::string_view(bytes).substr(at));
            EXPECT_EQ(split.value(), expected) << "split in two";
        }
        Files::Digest byByte;
        for (const char c : bytes) byByte.add(std::string_view(&c, 1));
        EXPECT_EQ(byByte.value(), expected) << size << " bytes one by one";
    }
}
