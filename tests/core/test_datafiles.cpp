/*
 * Checks how the preset and drum beat banks are filled from tagged text sections, written to data
 * files and read back, including files that are missing, cut short or impossible to write. Helpers
 * build section texts and byte patterns, and an expected record is cut out of a section body at
 * index times record length. The round trips save, then change or forget the values in memory,
 * then load, so that a match has to come from the file. The fixture supplies a reset state, a
 * scratch preferences folder and a view that records clicks, status lines and messages.
 */
#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "ResetAll.h"
#include "StuckReaderGuard.h"
#include "core/App.h"
#include "core/CurrentValues.h"
#include "core/DefaultData.h"
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/Records.h"
#include "core/Selection.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"

#include <gtest/gtest.h>

#include <filesystem>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using SectionFiles::sectionBody;
using SectionFiles::buildSection;

namespace {

// What a data file fills back at its start values: the banks, the edit
// buffers, the current values, the selection and the template lists.
void forgetDataFileValues() {
    // The state of SectionFiles and App is left alone here: the preferences folder stays set, and
    // a block on saving over a damaged file lasts until SectionFiles::reset() is called.
    UnitData::reset();
    CurrentValues::reset();
    Selection::reset();
    TemplateStore::reset();
}

// Resets the global program state on both sides of a test, since it would otherwise carry over
// into the next one. A failed ASSERT in SetUp keeps the test body from running without its
// preferences folder, where the tests look for kcub.dat. File names are appended to dir directly,
// so it has to end in a separator.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        dir = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
    }
    void TearDown() override { resetAll(); }
    std::string dir;
    coretest::ViewGuard view;
};

// A nine-letter kind such as PRST USER makes both tags 20 bytes long (10 + 9 + 1 and 11 + 9), so a
// section costs 40 bytes beyond its body: 7400 bytes of preset data become 7440.
std::string section(const std::string& kind, const std::string& body) {
    return "Kuvo Cube " + kind + ">" + body + "<Kuvo Cube " + kind;
}

// As 7 is odd, the pattern repeats only after 256 bytes. With 74-byte records the start value
// moves by 74 * 7 = 518 per record, which is 6 modulo 256, so a record taken from a neighbouring
// slot, or from a body with another seed, does not match.
std::string bytes(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xff);
    return s;
}

// Cuts a default section out once and keeps it for later calls. The returned reference stays valid
// while other keys are added, because std::map does not move its elements. A section that comes
// out empty is looked up again at each call.
const std::string& defaults(const char* key) {
    static std::map<std::string, std::string> cache;
    auto& s = cache[key];
    if (s.empty()) s = sectionBody(defaultData(), key);
    return s;
}

// Record i of a body of records of size len.
std::string rec(const std::string& body, int i, std::size_t len) { return body.substr(i * len, len); }

}  // namespace

TEST_F(DataFiles, DefaultDataFillsAllFourBanks) {
    // A record goes into factory slot 100 before the load, so that the checks after the loop can
    // tell a slot left alone from one that is cleared.
    UnitData::storePreset(Bank::Factory, 100, newPresetRecord());
    SectionFiles::loadBanks("");
    // One set of default sections serves both banks: record 5 of UPB, bytes 370 to 443, is
    // expected in user slot 5 and in factory slot 5.
    for (const Bank bank : UnitData::kBanks) {
        for (int i = 0; i < 100; ++i) {
            const auto& p = UnitData::presetBanks()[bank][i];
            const auto& s = UnitData::drumBeatBanks()[bank][i];
            ASSERT_TRUE(p && s);
            EXPECT_EQ(p->Data, rec(defaults("UPB"), i, 74));
            EXPECT_EQ(p->Name, rec(defaults("UPNB"), i, 50));
            EXPECT_EQ(s->Data, rec(defaults("USB"), i, 51));
            EXPECT_EQ(s->Name, rec(defaults("USNB"), i, 50));
        }
    }
    EXPECT_NE(UnitData::presetBanks()[Bank::User][5], UnitData::presetBanks()[Bank::Factory][5]);  // equal, but distinct records
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][100], nullptr);
    EXPECT_NE(UnitData::presetBanks()[Bank::Factory][100], nullptr);  // slot 100 keeps what it held
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][100], nullptr);
}

TEST_F(DataFiles, AutomaticDataFileFromTheDefaults) {
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    const std::string file = readAll(dir + "kcub.dat");
    // The size is 1 zero byte, two preset sections of 7440 bytes and two name sections of 5040.
    // The offsets below follow from the same sums: 2 * 7440 = 14880 for the user names and 14880 +
    // 5040 = 19920 for the factory names. Drum beats add nothing.
    ASSERT_EQ(file.size(), 24961u);
    EXPECT_EQ(file[0], '\0');
    EXPECT_EQ(file.substr(1, 20), "Kuvo Cube PRST USER>");
    EXPECT_EQ(file.substr(1 + 7440, 20), "Kuvo Cube PRST FACT>");
    EXPECT_EQ(file.substr(1 + 14880, 20), "Kuvo Cube PRNM USER>");
    EXPECT_EQ(file.substr(1 + 19920, 20), "Kuvo Cube PRNM FACT>");
}

TEST_F(DataFiles, EachMissingOrBadSectionFallsBackOnItsOwn) {
    // Four seeds give four different bodies, so data that lands in the wrong bank is noticed.
    const std::string factoryData = bytes(7400, 1), factoryNames = bytes(5000, 2);
    const std::string userData = bytes(7400, 3), userNames = bytes(5000, 4);
    struct Case {
        const char* what;
        std::string text;
        std::string factoryData, factoryNames, userData, userNames;
    };
    // Each row pairs a text with the four bodies that the banks must show afterwards. In the
    // second row the factory data has 7399 of its 7400 bytes and is dropped whole, while the
    // factory names beside it are still used. The last row shows that leading junk, unrelated
    // sections and another order do no harm.
    const std::vector<Case> cases = {
        {"all four",
         section("PRST FACT", factoryData) + section("PRNM FACT", factoryNames) + section("PRST USER", userData) +
             section("PRNM USER", userNames),
         factoryData, factoryNames, userData, userNames},
        {"factory data one byte short",
         section("PRST FACT", factoryData.substr(1)) + section("PRNM FACT", factoryNames) + section("PRST USER", userData),
         defaults("UPB"), factoryNames, userData, defaults("UPNB")},
        {"only user names", section("PRNM USER", userNames), defaults("UPB"), defaults("UPNB"), defaults("UPB"), userNames},
        {"other order, other sections", "xx" + section("AMP TEMPL", "") + section("PRNM USER", userNames) +
                                            section("PRST FACT", factoryData),
         factoryData, defaults("UPNB"), defaults("UPB"), userNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The banks start empty for each row, so records of the row before cannot hide a section
        // that the load skipped.
        forgetDataFileValues();
        SectionFiles::loadBanks(c.text);
        // Slot 99 covers the end of a body: its data are bytes 7326 to 7399.
        for (int i : {0, 42, 99}) {
            EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][i]->Data, rec(c.factoryData, i, 74));
            EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][i]->Name, rec(c.factoryNames, i, 50));
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Data, rec(c.userData, i, 74));
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Name, rec(c.userNames, i, 50));
            EXPECT_EQ(UnitData::drumBeatBanks()[Bank::Factory][i]->Data, rec(defaults("USB"), i, 51));
        }
    }
}

TEST_F(DataFiles, DefaultDataWithoutASectionGivesEmptyFields) {
    // The text passed as defaults has only user preset data, which serves the factory bank too.
    // Names and drum beats have no source at all, yet the slot still gets a record with empty
    // fields rather than a null pointer.
    SectionFiles::loadBanksWith("", section("PRST USER", bytes(7400, 9)), true);
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][3]->Data, rec(bytes(7400, 9), 3, 74));
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][3]->Name, "");
    ASSERT_TRUE(UnitData::drumBeatBanks()[Bank::User][3]);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][3]->Data, "");
}

TEST_F(DataFiles, UserDataFileRoundTrip) {
    SectionFiles::loadBanks("");
    // Names come back with a fixed length of 50: MYNAME gains 44 spaces, and the 60 letters of the
    // second name are cut to 50.
    UnitData::updatePreset(Bank::User, 7, bytes(74, 77), "MYNAME");
    UnitData::renamePreset(Bank::Factory, 99, std::string(60, 'N'));
    for (int i = 0; i < 16; ++i) CurrentValues::setGlobalValue(i, i + 100);
    const std::string path = dir + "mine.kcx";
    ASSERT_TRUE(SectionFiles::writeDataFile(path));
    const std::string file = readAll(path);
    EXPECT_EQ(file.size(), 1u + 24960u + 56u);
    // The global section takes 20 + 16 + 20 = 56 bytes at the end, so its body starts 36 bytes
    // before the end of the file. The automatic data file has no such section.
    EXPECT_EQ(file.substr(file.size() - 56, 20), "Kuvo Cube GLOBAL ST>");
    std::string block;
    for (int i = 0; i < 16; ++i) block.push_back(static_cast<char>(i + 100));
    EXPECT_EQ(file.substr(file.size() - 36, 16), block);  // the global block as it was

    // Change everything, then load the file back.
    const auto drums = UnitData::drumBeatBanks()[Bank::User][3];
    // The pointer leads to the record in the bank itself, so this is a change of the session that
    // the load must not undo.
    drums->Name = "session beat";
    for (int i = 0; i < 16; ++i) CurrentValues::setGlobalValue(i, 1);
    for (const Bank bank : UnitData::kBanks)
        for (int i = 0; i < 100; ++i) UnitData::storePreset(bank, i, newPresetRecord());
    // The view must have received exactly one bank click by the end, for the bank chosen here.
    Selection::showPresetBank(Bank::Factory);
    ASSERT_TRUE(SectionFiles::loadDataFile(path));

    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Data, bytes(74, 77));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Name, "MYNAME" + std::string(44, ' '));
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][99]->Name, std::string(50, 'N'));
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][0]->Data, rec(defaults("UPB"), 0, 74));
    EXPECT_EQ(CurrentValues::globalValues()[0], 1);                  // the global block is not loaded
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][3], drums);        // the session's drum beats stay
    EXPECT_EQ(drums->Name, "session beat");
    EXPECT_EQ(view.view.bankClicks, std::vector<Bank>{Bank::Factory});
    EXPECT_EQ(view.view.status.back(), " Loaded: " + path);
    EXPECT_TRUE(view.view.messages.empty());
}

TEST_F(DataFiles, LoadingWhileTheLibraryIsShownLeavesTheList) {
    SectionFiles::loadBanks("");
    const std::string path = dir + "a.kcx";
    ASSERT_TRUE(SectionFiles::writeDataFile(path));
    // With this flag set the load still succeeds and reports its status, but no bank click reaches
    // the view.
    view.view.catVisible = true;
    ASSERT_TRUE(SectionFiles::loadDataFile(path));
    EXPECT_TRUE(view.view.bankClicks.empty());
    EXPECT_EQ(view.view.status.back(), " Loaded: " + path);
}

TEST_F(DataFiles, AFileWithoutPresetsIsRefused) {
    SectionFiles::loadBanks("");
    // This holds the pointer, not a copy, so the check in the loop fails even if a refused load
    // puts an equal record in the slot.
    const auto before = UnitData::presetBanks()[Bank::User][0];
    struct Case {
        const char* what;
        const char* name;
        std::string content;
        bool create;
    };
    // A file needs preset data of full length to be accepted. Names alone, or 7399 of the 7400
    // bytes, get it refused here, although loadBanks() takes such texts and fills the gaps from
    // the defaults.
    const std::vector<Case> cases = {
        {"garbage", "bad.kcx", "this is not a data file", true},
        {"names only", "names.kcx", section("PRNM USER", bytes(5000, 1)), true},
        {"bank one byte short", "short.kcx", std::string(1, '\0') + section("PRST USER", bytes(7399, 1)), true},
        {"empty", "empty.kcx", "", true},
        {"missing", "missing.kcx", "", false},
        {"a named pipe", "pipe.kcx", "", false},
    };
    ASSERT_TRUE(makePipe(dir + "pipe.kcx"));
    // Opening a named pipe for reading normally blocks until a writer opens it, which would hang
    // the test. The guard therefore has to exist before the loads start.
    StuckReaderGuard guard({dir + "pipe.kcx"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages add up, so they are cleared to make the count of one hold for this row alone.
        view.view.messages.clear();
        const std::string path = dir + c.name;
        if (c.create) writeAll(path, c.content);
        EXPECT_FALSE(SectionFiles::loadDataFile(path));
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][0], before);
        ASSERT_EQ(view.view.messages.size(), 1u);
        EXPECT_NE(view.view.messages[0].find(path), std::string::npos);
        EXPECT_EQ(view.view.status.back(), "File not loaded");
    }
    EXPECT_TRUE(view.view.bankClicks.empty());
    EXPECT_FALSE(guard.freed()) << "the load waited for a writer of the pipe";
}

TEST_F(DataFiles, SaveFailureIsShown) {
    SectionFiles::loadBanks("");
    EXPECT_FALSE(SectionFiles::writeDataFile(dir + "no/folder/x.kcx"));
    EXPECT_EQ(view.view.status.back(), "File not saved: " + dir + "no/folder/x.kcx");
}

TEST_F(DataFiles, SaveAndLoadThroughTheDialogs) {
    // Answers both path questions with the path set beforehand, and refuses to replace an existing
    // file.
    struct Fake : Files::FileDialogs {
        std::string path;
        std::optional<std::string> askOpen(const std::string&, const std::string&, const std::string&) override {
            return path;
        }
        std::optional<std::string> askSave(const std::string&, const std::string&, const std::string&) override {
            return path;
        }
        bool confirmReplace(const std::string&) override { return false; }
    } fake;
    Files::FileDialogs::set(&fake);
    SectionFiles::loadBanks("");
    UnitData::renamePreset(Bank::User, 1, "VIA DIALOG");
    // The name has no ending here, and the save adds .kcx to it.
    fake.path = dir + "bank";
    SectionFiles::saveDataFileAs();
    ASSERT_TRUE(std::filesystem::exists(dir + "bank.kcx"));

    UnitData::renamePreset(Bank::User, 1, "CHANGED");
    fake.path = dir + "bank.kcx";
    SectionFiles::openDataFile();
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][1]->Name.substr(0, 10), "VIA DIALOG");
}

TEST_F(DataFiles, GoodAutomaticFileLoadsWithoutNotice) {
    SectionFiles::loadBanks("");
    UnitData::renamePreset(Bank::User, 9, "KEPT");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    forgetDataFileValues();
    // An empty return means there is nothing to report. The folder listing then shows that a sound
    // file gets no copy aside.
    EXPECT_EQ(SectionFiles::loadAutomaticDataFile(), "");
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][9]->Name, "KEPT" + std::string(46, ' '));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcub.dat"});
}

TEST_F(DataFiles, MissingAutomaticFileGivesTheDefaults) {
    // A start without a data file is no fault: there is no notice, the defaults fill the banks,
    // and the load itself writes nothing to the folder.
    EXPECT_EQ(SectionFiles::loadAutomaticDataFile(), "");
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][0]->Data, rec(defaults("UPB"), 0, 74));
    EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(DataFiles, DamagedAutomaticFileIsKeptAside) {
    SectionFiles::loadBanks("");
    UnitData::renamePreset(Bank::User, 2, "SURVIVOR");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    std::string file = readAll(dir + "kcub.dat");
    // The user preset data starts at offset 21, after the zero byte and the 20-byte tag, so offset
    // 100 lies inside it. That section shrinks to 7399 bytes and is dropped, while the name
    // sections behind it keep their full length.
    file.erase(100, 1);  // the user bank loses one byte
    writeAll(dir + "kcub.dat", file);

    forgetDataFileValues();
    const std::string notice = SectionFiles::loadAutomaticDataFile();
    EXPECT_NE(notice.find("kcub.dat.bad"), std::string::npos);
    EXPECT_EQ(SectionFiles::startupNotice(), notice);
    EXPECT_EQ(readAll(dir + "kcub.dat.bad"), file);
    EXPECT_EQ(readAll(dir + "kcub.dat"), file) << "the damaged file stays until the banks are saved";
    // What was still readable is used; the rest comes from the defaults.
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][2]->Name, "SURVIVOR" + std::string(42, ' '));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][2]->Data, rec(defaults("UPB"), 2, 74));
    // The save at quit writes a new file and leaves the damaged one aside.
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.bad"}));
    EXPECT_EQ(readAll(dir + "kcub.dat.bad"), file);
}

// The banks read from a damaged data file cannot take its place at quit (no
// room left on the disk): the damaged file, kept aside as a copy, is left in
// its place, the quit's notice says so, nothing later in the run writes over
// it, and the next start reads it again as before.
TEST_F(DataFiles, ADamagedFileWhoseBanksCannotBeWrittenStaysInItsPlace) {
    SectionFiles::loadBanks("");
    UnitData::renamePreset(Bank::User, 2, "SURVIVOR");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    std::string file = readAll(dir + "kcub.dat");
    file.erase(100, 1);  // the user bank loses one byte
    writeAll(dir + "kcub.dat", file);
    forgetDataFileValues();
    const std::string notice = SectionFiles::loadAutomaticDataFile();
    ASSERT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.bad"}));

    App::setQuitting(true);
    {
        // The limit of 1000 is far below the 24961 bytes of a full data file, so the write fails.
        // It ends with this block, which matters for the next check: the second save is refused
        // although there is room again.
        FileSizeLimit noRoom(1000);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(SectionFiles::saveAutomaticDataFile());
    }
    EXPECT_FALSE(SectionFiles::saveAutomaticDataFile()) << "written over later in the run";
    App::setQuitting(false);
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.bad"}));
    EXPECT_EQ(readAll(dir + "kcub.dat"), file);
    EXPECT_EQ(readAll(dir + "kcub.dat.bad"), file);
    // Two saves have failed by now, yet the quit has a single notice to show.
    EXPECT_EQ(App::takeKeptAsideAtQuit(),
              std::vector<std::string>{"The damaged file " + dir + "kcub.dat was left as it is, with its copy kept as " +
                                       dir + "kcub.dat.bad; the next start reads what can be read from it again."});

    forgetDataFileValues();
    // An equal notice names the same copy, so starting again on the unchanged damaged file does
    // not use up another name.
    EXPECT_EQ(SectionFiles::loadAutomaticDataFile(), notice);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][2]->Name, "SURVIVOR" + std::string(42, ' '));
}

TEST_F(DataFiles, UnreadableAutomaticFileIsKeptAside) {
    // Reading fails outright here instead of giving damaged text. The directory itself must turn
    // up under the .bad name, and the banks still get the defaults.
    std::filesystem::create_directory(dir + "kcub.dat");  // exists, cannot be read as a file
    EXPECT_NE(SectionFiles::loadAutomaticDataFile(), "");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "kcub.dat.bad"));
    ASSERT_TRUE(UnitData::presetBanks()[Bank::User][0]);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Data, rec(defaults("UPB"), 0, 74));
}

TEST_F(DataFiles, ASecondDamagedFileNeverReplacesTheFirstCopy) {
    writeAll(dir + "kcub.dat", "first damaged file");
    const std::string first = SectionFiles::loadAutomaticDataFile();
    // The first damaged text already has its copy, so this save may write over kcub.dat.
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());  // the quit writes a sound file
    writeAll(dir + "kcub.dat", "second damaged file");
    forgetDataFileValues();
    const std::string second = SectionFiles::loadAutomaticDataFile();

    // The semicolon belongs to the search: without it, kcub.dat.bad would also be found within
    // kcub.dat.bad.1.
    EXPECT_NE(first.find(dir + "kcub.dat.bad;"), std::string::npos) << first;
    EXPECT_NE(second.find(dir + "kcub.dat.bad.1;"), std::string::npos) << second;
    EXPECT_EQ(readAll(dir + "kcub.dat.bad"), "first damaged file");
    EXPECT_EQ(readAll(dir + "kcub.dat.bad.1"), "second damaged file");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcub.dat", "kcub.dat.bad", "kcub.dat.bad.1"}));
}

TEST_F(DataFiles, DamagedAutomaticFileThatCannotBeMovedAsideIsNotSavedOver) {
    writeAll(dir + "kcub.dat", "not a data file");
    // With no free name for a copy, kcub.dat remains the only place that holds the damaged
    // content, so the load has to block later saves.
    coretest::takeEveryAsideName(dir + "kcub.dat");
    EXPECT_NE(SectionFiles::loadAutomaticDataFile().find("will not be saved over"), std::string::npos);
    ASSERT_TRUE(UnitData::presetBanks()[Bank::User][0]);  // the banks come from the defaults all the same
    EXPECT_FALSE(SectionFiles::saveAutomaticDataFile());
    EXPECT_EQ(readAll(dir + "kcub.dat"), "not a data file");
    // A new start (here: the reset that tests use) no longer holds the block.
    SectionFiles::reset();
    // With the old file gone, the next save has to create a new one. The .bad file must still hold
    // its earlier text after that.
    std::filesystem::remove(dir + "kcub.dat");
    EXPECT_TRUE(SectionFiles::saveAutomaticDataFile());
    EXPECT_EQ(readAll(dir + "kcub.dat.bad"), "taken");
}
