// The start-up's care of the preferences folder: temporaries that an
// interrupted save left are removed, and a folder that takes no new file is
// told.
#include "CoreTestSupport.h"
#include "PermissionsBind.h"
#include "ResetAll.h"
#include "core/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;

namespace {

class PreferencesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        dir = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
    }
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        resetAll();
    }
    std::string dir;
};

}  // namespace

TEST_F(PreferencesFolder, StaleTemporariesOfTheProgramsFilesAreRemovedAndNothingElse) {
    const std::vector<std::string> stale = {"kcub.dat.tmp0123abcd", "kcubed.ini.tmpffffffff", "kcubplib.dat.tmp00000000",
                                            "defult._cc.tmp9a8b7c6d"};
    const std::vector<std::string> kept = {
        "kcub.dat",             "kcubed.ini",            "kcub.dat.tmp",         "kcub.dat.tmp0123abc",
        "kcub.dat.tmp0123ABCD", "kcub.dat.tmp0123abcde", "other.dat.tmp0123abcd", "kcub.dat.bad",
    };
    for (const auto& name : stale) writeAll(dir + name, "half written");
    for (const auto& name : kept) writeAll(dir + name, "mine");
    // Entries of the pattern that are no regular file stay, and so does what a link points to.
    std::filesystem::create_directory(dir + "kcub.dat.tmp89abcdef");
    writeAll(dir + "kcub.dat.tmp89abcdef/inside", "mine");
    std::filesystem::create_directory(dir + "elsewhere");
    const std::string outside = dir + "elsewhere/target";
    writeAll(outside, "mine");
    std::filesystem::create_symlink(outside, dir + "kcubed.ini.tmp76543210");

    EXPECT_TRUE(App::preparePreferencesFolder());

    std::vector<std::string> expected = kept;
    expected.push_back("kcub.dat.tmp89abcdef");
    expected.push_back("kcubed.ini.tmp76543210");
    expected.push_back("elsewhere");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(dir), expected);
    for (const auto& name : kept) EXPECT_EQ(readAll(dir + name), "mine") << name;
    EXPECT_EQ(readAll(dir + "kcub.dat.tmp89abcdef/inside"), "mine");
    EXPECT_EQ(readAll(outside), "mine");
    EXPECT_EQ(App::folderNotice(), "");
}

// A file of the program's that is a link is saved beside the file the link
// leads to; a save killed there left its temporary beside that file. Only
// such temporaries go: regular files of exactly the writer's name for that
// file, owned by this user.
TEST_F(PreferencesFolder, StaleTemporariesBesideTheFileALinkLeadsToAreRemovedAndNothingElse) {
    const std::string root = dir.substr(0, dir.size() - 1);
    const std::string elsewhere = root + "-elsewhere/";
    const std::string hop = root + "-hop/";
    for (const std::string& d : {elsewhere, hop}) {
        std::filesystem::remove_all(d);
        std::filesystem::create_directory(d);
    }
    // kcubed.ini through two links, kcub.dat through one, kcubplib.dat a loop.
    writeAll(elsewhere + "settings", "mine");
    writeAll(elsewhere + "data", "mine");
    std::filesystem::create_symlink("../" + std::filesystem::path(hop).parent_path().filename().string() + "/middle",
                                    dir + "kcubed.ini");
    std::filesystem::create_symlink(elsewhere + "settings", hop + "middle");
    std::filesystem::create_symlink(elsewhere + "data", dir + "kcub.dat");
    std::filesystem::create_symlink("kcubplib.dat", dir + "kcubplib.dat");
    const std::vector<std::string> stale = {"settings.tmp0123abcd", "data.tmpffffffff"};
    const std::vector<std::string> kept = {
        "settings", "data", "settings.tmp0123ABCD", "settings.tmp0123abc", "other.tmp0123abcd",
        "kcubed.ini.tmp0123abcd",  // the link's name, not its file's: no temporary of ours
    };
    for (const auto& name : stale) writeAll(elsewhere + name, "half written");
    for (const auto& name : kept)
        if (name != "settings" && name != "data") writeAll(elsewhere + name, "mine");
    std::filesystem::create_directory(elsewhere + "data.tmp89abcdef");
    std::filesystem::create_symlink(elsewhere + "settings", elsewhere + "settings.tmp76543210");
    writeAll(hop + "middle.tmp0123abcd", "mine");  // beside a link of the chain, not beside its end
    std::vector<std::string> expected = kept;
    expected.push_back("data.tmp89abcdef");
    expected.push_back("settings.tmp76543210");
    if (::geteuid() == 0) {
        // Another user's file of the pattern stays.
        writeAll(elsewhere + "data.tmp00000000", "theirs");
        ASSERT_EQ(::chown((elsewhere + "data.tmp00000000").c_str(), 65534, 65534), 0);
        expected.push_back("data.tmp00000000");
    }

    EXPECT_TRUE(App::preparePreferencesFolder());

    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(elsewhere), expected);
    EXPECT_EQ(listFolder(hop), (std::vector<std::string>{"middle", "middle.tmp0123abcd"}));
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcubed.ini", "kcubplib.dat"}));
    EXPECT_EQ(readAll(elsewhere + "settings"), "mine");
    EXPECT_EQ(App::folderNotice(), "");
}

TEST_F(PreferencesFolder, AWritableFolderGivesNoNoticeAndKeepsNoProbe) {
    writeAll(dir + "kcub.dat", "mine");
    EXPECT_TRUE(App::preparePreferencesFolder());
    EXPECT_EQ(App::folderNotice(), "");
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
}

TEST_F(PreferencesFolder, AReadOnlyFolderIsToldOnceByName) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    writeAll(dir + "kcub.dat", "mine");
    writeAll(dir + "kcub.dat.tmp0123abcd", "half written");  // cannot be removed either
    ::chmod(dir.c_str(), 0555);
    EXPECT_FALSE(App::preparePreferencesFolder());
    const std::string folder = dir.substr(0, dir.size() - 1);
    EXPECT_EQ(App::folderNotice(), "The preferences folder " + folder +
                                       " cannot be written to. Settings and presets will not be saved there.");
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.tmp0123abcd"}));
}

TEST_F(PreferencesFolder, NoFolderNoCheck) {
    App::setPreferencesFolder("");
    EXPECT_FALSE(App::preparePreferencesFolder());
    EXPECT_EQ(App::folderNotice(), "");
}
