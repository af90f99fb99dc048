#include "core/VTQ_FileM_Module.h"
#include "core/ZZZZZ.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using VTQ_FileM_Module::Load_File;
using VTQ_FileM_Module::Read_File;

TEST(WholeFiles, LoadFileGivesEmptyForAbsentOrEmptyFiles) {
    const std::string dir = coretest::scratch();
    writeAll(dir + "empty", "");
    EXPECT_EQ(Load_File(dir + "empty"), "");
    EXPECT_EQ(Load_File(dir + "missing"), "");
    EXPECT_EQ(Load_File(dir + "no/such/folder/file"), "");
    EXPECT_EQ(Load_File(""), "");
    EXPECT_EQ(Read_File(dir + "missing"), std::string());
    EXPECT_EQ(Read_File(dir), std::nullopt);  // a folder is not a readable file
}

TEST(WholeFiles, LoadFileKeepsEveryByte) {
    const std::string dir = coretest::scratch();
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += std::string("\r\n\0\x1a", 4);
    writeAll(dir + "all", bytes);
    EXPECT_EQ(Load_File(dir + "all"), bytes);
}

TEST(WholeFiles, SaveWritesOneLeadingZeroByteThenTheData) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "out.dat";
    writeAll(path, std::string(5000, 'o'));
    ASSERT_TRUE(ZZZZZ::Save_File(path, std::string("ab\0c", 4)));
    EXPECT_EQ(readAll(path), std::string("\0ab\0c", 5));
    ASSERT_TRUE(ZZZZZ::Save_Settings(path, "xyz"));
    EXPECT_EQ(Load_File(path), std::string("\0xyz", 4));
    ASSERT_TRUE(ZZZZZ::Save_File(path, ""));
    EXPECT_EQ(readAll(path), std::string(1, '\0'));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"out.dat"});  // no temporary file left
}

TEST(WholeFiles, ReplacingKeepsTheFilesPermissions) {
    const std::string dir = coretest::scratch();
    const std::string path = dir + "p.dat";
    writeAll(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ZZZZZ::Save_File(path, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFiles, FailedWritesLeaveTheOldFileAndReportFailure) {
    const std::string dir = coretest::scratch();
    // A path inside a folder that does not exist, and a folder in the file's place.
    EXPECT_FALSE(ZZZZZ::Save_File(dir + "nofolder/x.dat", "data"));
    std::filesystem::create_directory(dir + "taken");
    EXPECT_FALSE(ZZZZZ::Save_File(dir + "taken", "data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "taken"));
    EXPECT_FALSE(ZZZZZ::Save_File("", "data"));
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
    const bool ok = ZZZZZ::Save_File(path, std::string(5000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path), "the old content");
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
}

TEST(WholeFiles, ReadOnlyFolderLeavesTheOldFileAndReportsFailure) {
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
    const std::string dir = coretest::scratch();
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the old content");
    ::chmod(dir.c_str(), 0555);
    const bool ok = ZZZZZ::Save_File(path, "new");
    ::chmod(dir.c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path), "the old content");
}
