// Saving a file that has an access list or other extended attributes: the
// new file has them as the old one had, a save never gives anyone more than
// the old file gave, and a file whose list cannot be given is not replaced;
// a copy of a file kept aside gives no one more than the file either.
// The lists are written as the kernel stores them (the attribute
// "system.posix_acl_access"), so no tool is needed; where the test folder's
// file system keeps none, the tests say so and are skipped.
#include "CapabilitiesOff.h"
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/SectionFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;

namespace {

constexpr const char* kAccess = "system.posix_acl_access";
constexpr const char* kDefault = "system.posix_acl_default";

// The entries of an access list, in the kernel's order: the owner, named
// users, the owning group, named groups, the mask, everyone else.
enum Tag : uint16_t { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
struct Entry {
    Tag tag;
    uint16_t perm;  // 4 read, 2 write, 1 execute
    uint32_t id = 0xffffffffu;
};

// An access list as the attribute holds it: version 2, then each entry as
// tag, permissions (16 bits each) and id (32 bits), little-endian.
std::string encode(const std::vector<Entry>& entries) {
    std::string out;
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

// An access list as getfacl shows it, on one line; "" for none.
std::string describe(const std::string& value) {
    if (value.size() < 4) return value.empty() ? "" : "(too short)";
    const auto get = [&value](std::size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(value[at + i])) << (8 * i);
        return v;
    };
    std::string out;
    for (std::size_t at = 4; at + 8 <= value.size(); at += 8) {
        const uint32_t tag = get(at, 2);
        const uint32_t perm = get(at + 2, 2);
        const uint32_t id = get(at + 4, 4);
        const char* name = tag == UserObj || tag == User ? "user"
                           : tag == GroupObj || tag == Group ? "group"
                           : tag == Mask ? "mask"
                                         : "other";
        if (!out.empty()) out += ' ';
        out += std::string(name) + ":" + (tag == User || tag == Group ? std::to_string(id) : "") + ":";
        out += (perm & 4) ? 'r' : '-';
        out += (perm & 2) ? 'w' : '-';
        out += (perm & 1) ? 'x' : '-';
    }
    return out;
}

// The value of attribute name of the file at path; "" when it has none.
std::string attribute(const std::string& path, const char* name) {
    std::string value(65536, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (n < 0) return "";
    value.resize(static_cast<std::size_t>(n));
    return value;
}

std::string accessList(const std::string& path) { return describe(attribute(path, kAccess)); }

bool setAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<mode_t>(st.st_mode & 07777) : 0;
}

// Whether the file system of folder keeps access lists: one is given to a
// file there and taken away again.
bool keepsAccessLists(const std::string& folder) {
    const std::string probe = folder + "probe";
    writeAll(probe, "");
    const bool kept = setAttribute(probe, kAccess,
                                   encode({{UserObj, 6}, {User, 6, 65534}, {GroupObj, 4}, {Mask, 6}, {Other, 4}}));
    ::unlink(probe.c_str());
    return kept;
}

constexpr uint32_t kNobody = 65534;
constexpr uid_t kUser = 4242;
constexpr gid_t kUsersGroup = 4343;

const std::string kNobodyMayWrite = "user::rw- user:65534:rw- group::r-- mask::rw- other::r--";

}  // namespace

// A file given to another user (setfacl -m u:nobody:rw) or with attributes
// of its own keeps them over a save, and its mode with them; a file without
// a list gets none from its folder's default list, which would give the
// user named there what the old file never gave.
TEST(AccessLists, ASaveKeepsTheFilesListAndAttributesAndGivesNoMore) {
    const std::string dir = coretest::scratch();
    if (!keepsAccessLists(dir)) GTEST_SKIP() << "the file system of " << dir << " keeps no access lists";
    struct Case {
        const char* what;
        mode_t mode;                    // before the list is given
        std::vector<Entry> list;        // none when empty
        std::string note;               // user.note, none when empty
        bool folderDefault;             // the folder's default list names nobody
        std::string listAfter;
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"a user given read and write", 0644,
         {{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 4}, {Mask, 6}, {Other, 4}}, "", false, kNobodyMayWrite, 0664},
        {"a named group given less than the owning group, a narrow mask", 0640,
         {{UserObj, 6}, {GroupObj, 6}, {Group, 4, kUsersGroup}, {Mask, 4}, {Other, 0}}, "", false,
         "user::rw- group::rw- group:4343:r-- mask::r-- other::---", 0640},
        {"a list and an attribute of the user's", 0600,
         {{UserObj, 6}, {User, 4, kNobody}, {GroupObj, 0}, {Mask, 4}, {Other, 0}}, "mine", false,
         "user::rw- user:65534:r-- group::--- mask::r-- other::---", 0640},
        {"no list, in a folder whose default list names a user", 0640, {}, "", true, "", 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = coretest::scratch();
        const std::string path = folder + "kcub.dat";
        writeAll(path, "the user's data");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (!c.list.empty()) {
            ASSERT_TRUE(setAttribute(path, kAccess, encode(c.list)));
        }
        if (!c.note.empty() && !setAttribute(path, "user.note", c.note)) {
            GTEST_SKIP() << "the file system of " << folder << " keeps no attributes of users";
        }
        if (c.folderDefault) {
            ASSERT_TRUE(setAttribute(folder, kDefault,
                                     encode({{UserObj, 7}, {User, 7, kNobody}, {GroupObj, 5}, {Mask, 7}, {Other, 5}})));
        }
        ASSERT_EQ(accessList(path), c.listAfter) << "as set";

        ASSERT_TRUE(AtomicFile::saveFile(path, "new"));
        EXPECT_EQ(readAll(path), std::string(1, '\0') + "new");
        EXPECT_EQ(accessList(path), c.listAfter);
        EXPECT_EQ(modeOf(path), c.modeAfter) << std::oct << modeOf(path);
        EXPECT_EQ(attribute(path, "user.note"), c.note);
        EXPECT_EQ(listFolder(folder), std::vector<std::string>{"kcub.dat"});
    }
}

// Root saving a user's file whose list it may not give (without the right to
// change what another user's file allows): the file is not replaced, and at
// quit the user is told that it was not saved.
TEST(AccessLists, AFileWhoseListCannotBeGivenIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    resetAll();
    const std::string dir = coretest::scratch();
    if (!keepsAccessLists(dir)) GTEST_SKIP() << "the file system of " << dir << " keeps no access lists";
    const std::string path = dir + "kcub.dat";
    writeAll(path, "the user's data");
    ASSERT_EQ(::chown(path.c_str(), kUser, kUsersGroup), 0);
    ASSERT_TRUE(
        setAttribute(path, kAccess, encode({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 4}, {Mask, 6}, {Other, 4}})));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    bool saved = true;
    {
        const CapabilitiesOff noFowner({CAP_FOWNER});
        if (!noFowner.off()) GTEST_SKIP() << "this root may not give up its capabilities";
        App::setQuitting(true);
        saved = AtomicFile::saveFile(path, "new");
        App::setQuitting(false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path), "the user's data");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(accessList(path), kNobodyMayWrite);
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{path});
    resetAll();
}

// Root's file of a group it cannot give the new file (saved without the
// right to give files away): the group the new file gets instead has no
// rights in its list either, while the user named there keeps theirs.
TEST(AccessLists, AGroupThatCannotBeGivenBackGetsNoRightsInTheList) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file a group it is not in";
    const std::string dir = coretest::scratch();
    if (!keepsAccessLists(dir)) GTEST_SKIP() << "the file system of " << dir << " keeps no access lists";
    const std::string path = dir + "kcub.dat";
    writeAll(path, "root's data");
    ASSERT_EQ(::chown(path.c_str(), 0, kUsersGroup), 0);
    ASSERT_TRUE(
        setAttribute(path, kAccess, encode({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 6}, {Mask, 6}, {Other, 0}})));
    bool saved = false;
    {
        const CapabilitiesOff noChown({CAP_CHOWN});
        if (!noChown.off()) GTEST_SKIP() << "this root may not give up its capabilities";
        saved = AtomicFile::saveFile(path, "new");
    }
    ASSERT_TRUE(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(accessList(path), "user::rw- user:65534:rw- group::--- mask::rw- other::---");
}

// The copies kept aside, in a folder whose default access list gives a user
// everything: a damaged data file's "kcub.dat.bad" (made at the start) and
// the "kcub.dat.changed" of one written by another program (made at the
// quit) each have their file's mode and access list, so no one reads a copy
// who may not read the file. An earlier copy of the same bytes that gives
// more than the file, by its mode or by its list, is not named again.
TEST(AccessLists, ACopyKeptAsideGivesNoMoreThanItsFile) {
    const std::string dir = coretest::scratch();
    if (!keepsAccessLists(dir)) GTEST_SKIP() << "the file system of " << dir << " keeps no access lists";
    struct Case {
        const char* what;
        std::vector<Entry> list;         // the file's, none when empty
        mode_t earlierMode;              // of a copy of the same bytes there already; none when 0
        std::vector<Entry> earlierList;  // that copy's list, none when empty
        std::string listAfter;
    };
    const std::vector<Entry> nobodyReads = {{UserObj, 6}, {User, 4, kNobody}, {GroupObj, 4}, {Mask, 4}, {Other, 0}};
    const Case cases[] = {
        {"no list", {}, 0, {}, ""},
        {"a list that lets a user read", nobodyReads, 0, {}, "user::rw- user:65534:r-- group::r-- mask::r-- other::---"},
        {"no list, a copy of the same bytes readable by all kept earlier", {}, 0644, {}, ""},
        {"no list, a copy of the same bytes and mode kept earlier with a list that lets a user read", {}, 0640,
         nobodyReads, ""},
    };
    const std::string damaged = "not a data file";
    for (const Case& c : cases) {
        for (const std::string_view mark : {Files::kDamagedMark, Files::kChangedMark}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::string(mark));
            resetAll();
            const std::string folder = coretest::scratch();
            ASSERT_TRUE(setAttribute(folder, kDefault,
                                     encode({{UserObj, 7}, {User, 7, kNobody}, {GroupObj, 5}, {Mask, 7}, {Other, 5}})));
            const std::string path = folder + "kcub.dat";
            // The file as another program leaves it: with no list but its own.
            const auto make = [&c](const std::string& file, const std::string& bytes, mode_t mode) {
                writeAll(file, bytes);
                ::removexattr(file.c_str(), kAccess);
                ASSERT_EQ(::chmod(file.c_str(), mode), 0);
                if (!c.list.empty()) {
                    ASSERT_TRUE(setAttribute(file, kAccess, encode(c.list)));
                }
            };
            if (c.earlierMode != 0) {
                const std::string earlier = path + std::string(mark);
                writeAll(earlier, damaged);
                ::removexattr(earlier.c_str(), kAccess);
                ASSERT_EQ(::chmod(earlier.c_str(), c.earlierMode), 0);
                if (!c.earlierList.empty()) {
                    ASSERT_TRUE(setAttribute(earlier, kAccess, encode(c.earlierList)));
                }
                ASSERT_EQ(modeOf(earlier), c.earlierMode) << std::oct << modeOf(earlier);
            }
            ASSERT_TRUE(App::setPreferencesFolder(folder));
            if (mark == Files::kDamagedMark) {
                make(path, damaged, 0640);
                EXPECT_NE(SectionFiles::loadAutomaticDataFile(), "");
            } else {
                SectionFiles::loadAutomaticDataFile();  // nothing there yet
                make(path, damaged, 0640);
                App::setQuitting(true);
                EXPECT_TRUE(SectionFiles::saveAutomaticDataFile());
                App::setQuitting(false);
            }
            const std::string copy = path + std::string(mark) + (c.earlierMode != 0 ? ".1" : "");
            EXPECT_EQ(readAll(copy), damaged);
            EXPECT_EQ(accessList(copy), c.listAfter);
            EXPECT_EQ(modeOf(copy), 0640u) << std::oct << modeOf(copy);
            resetAll();
        }
    }
}

// A copy whose file's rights cannot all be given it is this user's alone:
// read and write for its owner only, and no access list, neither one of its
// folder's default list (which names a user with every right here) nor the
// file's list given in part. So it is when root, without the right to give
// files away, copies a user's file, and when an attribute of the user's is
// refused (a file without a write bit takes none, as root without the right
// to override permissions finds); the copy then gives no one more than the
// file, such as the owning group the read right that the mode shows but the
// file's list keeps from it.
TEST(AccessLists, ACopyWhoseRightsCannotAllBeGivenIsThisUsersAlone) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        bool usersFile;           // another user's: only root can make one
        mode_t mode;              // before the list is given
        std::vector<Entry> list;  // the file's, none when empty
        std::string note;         // user.note, none when empty
        unsigned capabilityOff;   // for root to meet the limits of a user
    };
    const Case cases[] = {
        {"a user's file without a list, its owner not given back", true, 0640, {}, "", CAP_CHOWN},
        {"a user's file with a list of its own, its owner not given back", true, 0640,
         {{UserObj, 6}, {User, 4, kNobody}, {GroupObj, 4}, {Mask, 4}, {Other, 0}}, "", CAP_CHOWN},
        {"a read-only file whose list keeps the owning group out, with an attribute of the user's", false, 0440,
         {{UserObj, 4}, {User, 4, kNobody}, {GroupObj, 0}, {Mask, 4}, {Other, 0}}, "mine", CAP_DAC_OVERRIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.usersFile && !root) continue;  // only root can make a file of another user
        const std::string dir = coretest::scratch();
        if (!keepsAccessLists(dir)) GTEST_SKIP() << "the file system of " << dir << " keeps no access lists";
        ASSERT_TRUE(setAttribute(dir, kDefault,
                                 encode({{UserObj, 7}, {User, 7, kNobody}, {GroupObj, 5}, {Mask, 7}, {Other, 5}})));
        const std::string path = dir + "kcub.dat";
        writeAll(path, "the user's data");
        ::removexattr(path.c_str(), kAccess);
        if (!c.note.empty() && !setAttribute(path, "user.note", c.note))
            GTEST_SKIP() << "the file system of " << dir << " keeps no attributes of users";
        if (c.usersFile) {
            ASSERT_EQ(::chown(path.c_str(), kUser, ::getegid()), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (!c.list.empty()) {
            ASSERT_TRUE(setAttribute(path, kAccess, encode(c.list)));
        }
        ASSERT_EQ(modeOf(path), c.mode) << std::oct << modeOf(path);
        std::optional<std::string> copy;
        {
            const CapabilitiesOff off({c.capabilityOff});
            if (!off.off()) GTEST_SKIP() << "this root may not give up its capabilities";
            copy = Files::copyAside(path);
        }
        ASSERT_EQ(copy, path + ".bad");
        EXPECT_EQ(readAll(*copy), "the user's data");
        struct stat st {};
        ASSERT_EQ(::stat(copy->c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(accessList(*copy), "");
        EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.bad"}));
    }
}
