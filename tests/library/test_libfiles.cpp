// The library files: saving and loading through the dialogs, refused files,
// the automatic library file at opening and at quit, and "Add Current"
// through the hook the edit-buffer dump parser files with.
#include "../core/CoreTestSupport.h"
#include "../protocol/Dumps.h"
#include "LibraryTest.h"
#include "StuckReaderGuard.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/Templates_Module.h"
#include "core/VTQ_FileM_Module.h"
#include "protocol/ProtoTimers.h"
#include "protocol/VORN_MIDI_Module.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace Vorn_Lib_Module;
using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using libtest::fill;
using libtest::preset;

namespace {

// The two tags frame the library section. Each is 20 bytes long, a length the size checks below
// count on.
const std::string kOpen = "Kuvo Cube PRESETLIB>";
const std::string kClose = "<Kuvo Cube PRESETLIB";

// Builds one item as the file stores it: 74 data bytes, the name padded to 50, then one category
// byte, 125 bytes in all. The category is not checked, so a test can write one that does not
// exist, such as 40 or 77.
std::string record(char fill, const std::string& name, int cat) {
    return std::string(74, fill) + NameStr(name, 50) + static_cast<char>(cat);
}

// Dialogs that answer with a set path, or cancel while it is empty.
struct FakeDialogs : VTQ_FileM_Module::FileDialogs {
    std::optional<std::string> answer;
    // Counts open and save dialogs together, so a test can prove that a command stopped before
    // asking.
    int asked = 0;
    std::optional<std::string> askOpen(const std::string&, const std::string&, const std::string&) override {
        ++asked;
        return answer;
    }
    std::optional<std::string> askSave(const std::string&, const std::string&, const std::string&) override {
        ++asked;
        return answer;
    }
    // Replacing is agreed to without a count, so a save over an existing file goes straight on.
    bool confirmReplace(const std::string&) override { return true; }
};

class LibFiles : public libtest::LibraryTest {
protected:
    // File names are appended to this directly, so it has to end in a separator.
    std::string dir;
    FakeDialogs dialogs;

    void SetUp() override {
        // The base set-up runs first; the folder and the dialogs are then put in place on top of
        // it.
        LibraryTest::SetUp();
        dir = coretest::scratch();
        App::Pref_Path = dir;
        // The dialogs are handed over by address, so a test can change the answer later and the
        // next dialog gives the new one.
        VTQ_FileM_Module::FileDialogs::set(&dialogs);
    }
    std::string autoFile() const { return dir + "kcubplib.dat"; }
};

TEST_F(LibFiles, SavedFileIsTheSectionBehindOneZeroByte) {
    AddPresetToLibLg(preset('a', "ABCDEF"), 0);
    AddPresetToLibLg(preset('b', "SECOND"), 0);
    AddPresetToLibLg(preset('c', "FIVE"), 5);
    ASSERT_TRUE(Save_VornLib(dir + "three.kcl"));
    const std::string expected = std::string(1, '\0') + kOpen + record('a', "ABCDEF", 0) + record('b', "SECOND", 0) +
                                 record('c', "FIVE", 5) + kClose;
    const std::string file = readAll(dir + "three.kcl");
    // One zero byte, two 20-byte tags and three records of 125 bytes: 1 + 20 + 375 + 20 = 416.
    EXPECT_EQ(file.size(), 416u);
    EXPECT_EQ(file, expected);
    // The unit's 6-character name is followed by 44 blanks.
    EXPECT_EQ(file.substr(1 + 20 + 74, 50), "ABCDEF" + std::string(44, ' '));

    Vorn_Lib_Module::reset();
    ASSERT_TRUE(Save_VornLib(dir + "empty.kcl"));
    // An empty library still writes the zero byte and both tags, 41 bytes, so the file remains a
    // recognisable library.
    EXPECT_EQ(readAll(dir + "empty.kcl"), std::string(1, '\0') + kOpen + kClose);
}

TEST_F(LibFiles, LoadingMergesBehindTheItemsAndShowsTheLibrary) {
    fill(3, 2);
    fill(7, 1);
    // Written without the leading zero byte that a save puts there: loading must not depend on it.
    writeAll(dir + "more.kcl", kOpen + record('p', "NEW3", 3) + record('q', "NEW7", 7) + kClose);
    A____A::Cur_Cat = 3;
    ASSERT_TRUE(Load_VornLib_File(dir + "more.kcl"));
    ASSERT_EQ(LIB_SIZE[3], 3);
    ASSERT_EQ(LIB_SIZE[7], 2);
    // Items already held keep their place and their unpadded name; a loaded item goes behind them
    // and keeps the 50-character padded name.
    EXPECT_EQ(VORN_LIB[3][0]->Name, "P0");
    EXPECT_EQ(VORN_LIB[3][2]->Name, NameStr("NEW3", 50));
    EXPECT_EQ(VORN_LIB[7][1]->Data, std::string(74, 'q'));
    EXPECT_EQ(VORN_LIB[7][1]->Cat, 7);
    // All 32 count labels, then the current category's list.
    EXPECT_EQ(window.catNu[7], "(2)");
    // The 32 labels account for 32 of these entries; showing the current category adds the 33rd.
    EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                            [](const std::string& s) { return s.rfind("count ", 0) == 0; }),
              33);
    ASSERT_EQ(window.rows.size(), 3u);
    EXPECT_EQ(window.rows[2].name, NameStr("NEW3", 50));
    EXPECT_TRUE(main.messages.empty());

    // Loading the same file again adds its records again, as duplicates are not looked for:
    // category 3 goes from 3 to 4 and category 7 from 2 to 3.
    ASSERT_TRUE(Load_VornLib_File(dir + "more.kcl"));
    EXPECT_EQ(LIB_SIZE[3], 4);
    EXPECT_EQ(LIB_SIZE[7], 3);
    // A chosen file sets the same flag as the automatic library file does.
    EXPECT_TRUE(L_File_load::PreloadLibDone);
}

TEST_F(LibFiles, FullLibrarySavesAndLoadsBackEqual) {
    for (int c = 0; c < kCategories; ++c)
        for (int i = 0; i < kItemsPerCategory; ++i) {
            // The data byte changes from one item to the next and stays below 128, so a shift by
            // one record shows. It repeats after 128 items, but the name, such as N31-5000, is
            // unique.
            auto p = preset(static_cast<char>((c * 7 + i) & 0x7f), "N" + std::to_string(c) + "-" + std::to_string(i));
            ASSERT_TRUE(AddPresetToLibLg(p, c));
        }
    ASSERT_TRUE(Save_VornLib(dir + "full.kcl"));
    // 32 categories of 5001 items are 160,032 records; at 125 bytes each they take 20,004,000
    // bytes, plus 41 for the zero byte and the tags.
    EXPECT_EQ(std::filesystem::file_size(dir + "full.kcl"), 20'004'041u);
    // Taken before the reset, which empties the store, and kept on the heap because it has an
    // entry for each of the 160,032 items.
    const auto before = std::make_unique<decltype(VORN_LIB)>(VORN_LIB);
    Vorn_Lib_Module::reset();
    ASSERT_TRUE(Load_VornLib_File(dir + "full.kcl"));
    EXPECT_TRUE(main.messages.empty());
    for (int c = 0; c < kCategories; ++c) {
        ASSERT_EQ(LIB_SIZE[c], kItemsPerCategory);
        for (int i = 0; i < kItemsPerCategory; ++i) {
            const ProgRef& a = (*before)[c][i];
            const ProgRef& b = VORN_LIB[c][i];
            ASSERT_EQ(b->Data, a->Data) << c << " " << i;
            // The items made here have short names while the loaded ones are padded, so the old
            // name is padded before the two are compared.
            ASSERT_EQ(b->Name, NameStr(a->Name, 50)) << c << " " << i;
            ASSERT_EQ(b->Cat, c);
        }
    }
}

TEST_F(LibFiles, SaveCommand) {
    // An empty library opens no dialog.
    EXPECT_FALSE(Libra_SaveLibrary());
    EXPECT_EQ(main.messages, std::vector<std::string>{"Nothing in the Library!"});
    EXPECT_EQ(dialogs.asked, 0);

    fill(0, 1);
    // No answer stands for a cancelled dialog: the command fails, says so in the status and leaves
    // the folder empty.
    dialogs.answer.reset();
    EXPECT_FALSE(Libra_SaveLibrary());
    EXPECT_EQ(main.status.back(), "File not saved");
    EXPECT_TRUE(listFolder(dir).empty());

    // The answer has no extension; the save adds .kcl, which is why mine.kcl is read back below.
    dialogs.answer = dir + "mine";
    EXPECT_TRUE(Libra_SaveLibrary());
    EXPECT_EQ(Templates_Module::FILEMANDialogTitle, "Save Kuvo Cube Library");
    EXPECT_EQ(readAll(dir + "mine.kcl").size(), 41u + 125u);
}

TEST_F(LibFiles, FailedWriteIsReported) {
    fill(0, 1);
    // The folder "missing" is never made, so the file cannot be created. A save does not make
    // folders on its way.
    const std::string path = dir + "missing/lib.kcl";
    EXPECT_FALSE(Save_VornLib(path));
    EXPECT_EQ(main.status, std::vector<std::string>{"File not saved: " + path});
    dialogs.answer = path;
    // Save_VornLib_As is called directly here, so the test prepares the dialog itself; with
    // Libra_SaveLibrary it does not have to.
    VTQ_FileM_Module::Set_FileDial(6, "");
    EXPECT_FALSE(Save_VornLib_As());
    EXPECT_EQ(main.status.back(), "File not saved: " + path);
}

// Two kinds of refusal have their own message: what cannot be read as a file, and what can be read
// but holds no complete library section. Either way the library, its window and the loaded flag
// stay untouched.
TEST_F(LibFiles, RefusedChosenFiles) {
    std::filesystem::create_directory(dir + "folder.kcl");
    ASSERT_TRUE(makePipe(dir + "pipe.kcl"));
    // Opening a pipe for reading can block until something opens it for writing. The guard keeps a
    // load that does so from hanging the test, and freed() then reports it.
    StuckReaderGuard guard({dir + "pipe.kcl"});
    writeAll(dir + "empty.kcl", "");
    writeAll(dir + "data.kcl", "Kuvo Cube PRST USER>" + std::string(7400, 'u') + "<Kuvo Cube PRST USER");
    // A whole record behind the opening tag is not enough: without the closing tag nothing of a
    // chosen file is loaded.
    writeAll(dir + "open.kcl", kOpen + record('a', "NOCLOSE", 0));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"folder.kcl", "This file could not be read and was not loaded:\n"},
        {"pipe.kcl", "This file could not be read and was not loaded:\n"},
        {"missing.kcl", "This file could not be read and was not loaded:\n"},
        {"empty.kcl", "This file holds no Kuvo Cube library and was not loaded:\n"},
        {"data.kcl", "This file holds no Kuvo Cube library and was not loaded:\n"},
        {"open.kcl", "This file holds no Kuvo Cube library and was not loaded:\n"},
    };
    // One item in category 0, the category of the NOCLOSE record, so a count of 1 shows both that
    // nothing was added and that nothing was cleared.
    fill(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The checks compare the complete lists, so what the case before recorded has to go first.
        main.messages.clear();
        main.status.clear();
        window.log.clear();
        const std::string path = dir + c.file;
        EXPECT_FALSE(Load_VornLib_File(path));
        EXPECT_EQ(main.messages, std::vector<std::string>{c.message + path});
        EXPECT_EQ(main.status, std::vector<std::string>{"File not loaded"});
        EXPECT_TRUE(window.log.empty());
        EXPECT_EQ(LIB_SIZE[0], 1);
        EXPECT_FALSE(L_File_load::PreloadLibDone);
    }
    EXPECT_FALSE(guard.freed()) << "the load waited for a writer of the pipe";
}

TEST_F(LibFiles, LoadThroughTheDialog) {
    writeAll(dir + "a.kcl", kOpen + record('a', "ONE", 2) + kClose);
    // The same bytes as a.kcl, so the extension alone explains why this one is not loaded.
    writeAll(dir + "a.txt", kOpen + record('a', "ONE", 2) + kClose);
    dialogs.answer = dir + "a.txt";
    VTQ_FileM_Module::Set_FileDial(5, "");
    Load_VornLib_As();
    EXPECT_EQ(LIB_SIZE[2], 0);
    dialogs.answer = dir + "a.kcl";
    Load_VornLib_As();
    EXPECT_EQ(LIB_SIZE[2], 1);
    // A load that succeeds shows the path in the status; a cancelled one shows the same text as a
    // refused file.
    EXPECT_EQ(main.status.back(), dir + "a.kcl");
    dialogs.answer.reset();
    Load_VornLib_As();
    EXPECT_EQ(main.status.back(), "File not loaded");
    EXPECT_EQ(LIB_SIZE[2], 1);
}

TEST_F(LibFiles, RecordsWithoutAPlaceAreToldOnce) {
    fill(4, kItemsPerCategory);
    // Two records fail for different reasons, category 40 being above 31 and category 4 being
    // full, yet they share one message with the count 2. The third is still filed and the load
    // counts as a success.
    writeAll(dir + "odd.kcl", kOpen + record('a', "BADCAT", 40) + record('b', "FULL", 4) + record('c', "FINE", 1) +
                                  kClose);
    ASSERT_TRUE(Load_VornLib_File(dir + "odd.kcl"));
    EXPECT_EQ(LIB_SIZE[1], 1);
    EXPECT_EQ(LIB_SIZE[4], kItemsPerCategory);
    ASSERT_EQ(main.messages.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests how the
    // message begins.
    EXPECT_EQ(main.messages[0].rfind("2 presets of this file were not loaded", 0), 0u) << main.messages[0];
}

// ---- The automatic library file ----

TEST_F(LibFiles, MissingOrEmptyAutomaticFileReadsNothing) {
    // The pass without a file has to come first, since the second pass creates it. Neither may set
    // the loaded flag.
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists) writeAll(autoFile(), "");
        EXPECT_FALSE(LoadAutomaticLibraryOnce());
        EXPECT_FALSE(L_File_load::PreloadLibDone);
        EXPECT_TRUE(main.messages.empty());
        EXPECT_TRUE(window.log.empty());
    }
}

TEST_F(LibFiles, AutomaticFileIsReadOnceAndWrittenAtQuit) {
    // Puts a file in place first, so the save after the fill has to replace an existing one.
    ASSERT_TRUE(Save_VornLib(autoFile()));  // an empty library
    fill(9, 2);
    ASSERT_TRUE(SaveAutomaticLibrary());
    // Empties the store, so the two items found below can have come from the file alone.
    Vorn_Lib_Module::reset();

    EXPECT_TRUE(LoadAutomaticLibraryOnce());
    EXPECT_TRUE(L_File_load::PreloadLibDone);
    EXPECT_EQ(LIB_SIZE[9], 2);
    EXPECT_EQ(window.catNu[9], "(2)");
    EXPECT_TRUE(main.messages.empty());
    // The second caller finds it read.
    EXPECT_FALSE(LoadAutomaticLibraryOnce());
    // Loading merges, so a second read would have made this 4.
    EXPECT_EQ(LIB_SIZE[9], 2);
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
}

TEST_F(LibFiles, WithoutAPreferencesFolderNoFileIsTouched) {
    writeAll(dir + "kcubplib.dat", kOpen + record('a', "ONE", 0) + kClose);
    // autoFile() builds on dir and not on this setting, so the file is still there to be found.
    // Loading it would make category 0 hold 2 items, and a save would put a zero byte in front of
    // its bytes.
    App::Pref_Path.clear();
    fill(0, 1);
    EXPECT_FALSE(LoadAutomaticLibraryOnce());
    EXPECT_FALSE(SaveAutomaticLibrary());
    EXPECT_EQ(LIB_SIZE[0], 1);
    EXPECT_EQ(readAll(dir + "kcubplib.dat"), kOpen + record('a', "ONE", 0) + kClose);
}

TEST_F(LibFiles, DamagedAutomaticFileIsKeptAside) {
    const std::string good = record('g', "GOOD", 2);
    struct Case {
        const char* what;
        std::string bytes;
        int read;  // items of category 2 that stay
    };
    const Case cases[] = {
        {"no library section", "Kuvo Cube PRST USER>" + std::string(7400, 'u') + "<Kuvo Cube PRST USER", 0},
        {"partial record", kOpen + good + good.substr(0, 60) + kClose, 1},
        {"category above 31", kOpen + good + record('b', "BAD", 77) + kClose, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before the folder is set again, and the .bad file of the case before is
        // removed so that it cannot pass for this one's.
        resetAll();
        App::Pref_Path = dir;
        std::filesystem::remove(autoFile() + ".bad");
        main.messages.clear();
        writeAll(autoFile(), c.bytes);

        // True means that the file was dealt with, not that it was sound: even a file without a
        // library section returns it.
        EXPECT_TRUE(LoadAutomaticLibraryOnce());
        EXPECT_EQ(LIB_SIZE[2], c.read);
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
        // The file was renamed, not copied, which leaves its name free for the save at quit.
        EXPECT_FALSE(std::filesystem::exists(autoFile()));
        ASSERT_EQ(main.messages.size(), 1u);
        EXPECT_NE(main.messages[0].find(autoFile() + ".bad"), std::string::npos);
        EXPECT_FALSE(LoadAutomaticLibraryOnce());
        EXPECT_EQ(main.messages.size(), 1u);

        // Quit writes what was read; the damaged file stays aside.
        ASSERT_TRUE(SaveAutomaticLibrary());
        // Where nothing could be read, the save writes an empty section of 41 bytes.
        EXPECT_EQ(readAll(autoFile()), std::string(1, '\0') + kOpen + (c.read ? good : "") + kClose);
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
    }
}

TEST_F(LibFiles, FullCategoryInTheAutomaticFileIsDamage) {
    fill(0, kItemsPerCategory);
    // The file itself is sound, but its one record finds category 0 full. In the automatic file
    // that counts as damage, because the save at quit would otherwise drop the record for good.
    writeAll(autoFile(), kOpen + record('a', "ONEMORE", 0) + kClose);
    EXPECT_TRUE(LoadAutomaticLibraryOnce());
    EXPECT_TRUE(std::filesystem::exists(autoFile() + ".bad"));
    EXPECT_EQ(main.messages.size(), 1u);
}

TEST_F(LibFiles, UnreadableAutomaticFileIsKeptAside) {
    std::filesystem::create_directory(autoFile());  // exists, cannot be read as a file
    EXPECT_TRUE(LoadAutomaticLibraryOnce());
    // A folder is moved aside by the same rename, contents and all, so the save below finds the
    // name free.
    EXPECT_TRUE(std::filesystem::is_directory(autoFile() + ".bad"));
    EXPECT_EQ(main.messages.size(), 1u);
    EXPECT_TRUE(L_File_load::PreloadLibDone);
    EXPECT_TRUE(SaveAutomaticLibrary());
}

TEST_F(LibFiles, DamagedAutomaticFileThatCannotBeMovedAsideIsNotSavedOver) {
    const std::string bytes = kOpen + record('a', "ONE", 0) + "torn";
    writeAll(autoFile(), bytes);
    coretest::takeEveryAsideName(autoFile());  // the rename fails
    EXPECT_TRUE(LoadAutomaticLibraryOnce());
    ASSERT_EQ(main.messages.size(), 1u);
    EXPECT_NE(main.messages[0].find("will not be saved over"), std::string::npos);
    // The whole record before the torn end is not taken either.
    EXPECT_EQ(LIB_SIZE[0], 0);

    fill(0, 3);
    // While quitting, a file that could not be saved is noted for the notice checked below. The
    // flag is cleared right after the save so that it does not outlast this step.
    App::setQuitting(true);
    EXPECT_FALSE(SaveAutomaticLibrary());
    App::setQuitting(false);
    EXPECT_EQ(readAll(autoFile()), bytes);
    // Named in the quit's notice of files not saved.
    EXPECT_EQ(App::TakeNotSavedAtQuit(), std::vector<std::string>{autoFile()});
}

// ---- "Add Current" through the hook ----

class AddCurrent : public LibFiles {
protected:
    RecordingSink sink;
    // Jobs that the protocol code wanted to run later, held until a test calls runLater().
    std::vector<std::function<void()>> later;

    void SetUp() override {
        LibFiles::SetUp();
        Transport::setSink(&sink);
        UnitMsg::SetQHEAD();
        // The delay is ignored and the job is stored, so the tests need no waiting and decide
        // themselves when it runs.
        ProtoTimers::setRunner([this](int, std::function<void()> fn) { later.push_back(std::move(fn)); });
    }
    void receive(const std::string& msg) {
        // The handler takes no argument: it finds the message in this global, which therefore has
        // to be set first.
        A____A::minm = msg;
        VORN_MIDI_Module::MidiExclRec();
    }
    void runLater() {
        // The jobs are moved out before they run. One that schedules another then adds to the
        // emptied list without disturbing the loop, and the new job waits for the next call.
        auto jobs = std::move(later);
        later.clear();
        for (auto& j : jobs) j();
    }
};

TEST_F(AddCurrent, EditBufferDumpLandsInTheCurrentCategory) {
    A____A::Cur_Cat = 11;
    // Stands for one press of the command. The first dump uses it up, as the second dump below
    // shows.
    A____A::ADD_TO_LIB_ON = true;
    // The six bytes are the name in the unit's own codes and come out as ABCDEF.
    const std::string block = dumps::presetBlock(3, H("0C 0D 0E 0F 10 11"));
    receive(dumps::preset(0x0B, block));
    ASSERT_EQ(LIB_SIZE[11], 1);
    EXPECT_EQ(VORN_LIB[11][0]->Data, VORN_Code_Module::PackVorn(block));
    EXPECT_EQ(VORN_LIB[11][0]->Name, "ABCDEF");
    EXPECT_EQ(VORN_LIB[11][0]->Cat, 11);
    // The item must be a record of its own; were it shared, a change to VORN_PED would also change
    // the library.
    EXPECT_NE(VORN_LIB[11][0], A____A::VORN_PED);
    EXPECT_EQ(window.rows.size(), 1u);
    // A second dump without a second press adds nothing.
    receive(dumps::preset(0x0B, block));
    EXPECT_EQ(LIB_SIZE[11], 1);
}

TEST_F(AddCurrent, FullCategoryIsToldAfterTheDump) {
    A____A::CatLabel[11] = "Dance";
    A____A::Cur_Cat = 11;
    fill(11, kItemsPerCategory);
    A____A::ADD_TO_LIB_ON = true;
    receive(dumps::preset(0x0B, dumps::presetBlock(3)));
    EXPECT_EQ(LIB_SIZE[11], kItemsPerCategory);
    EXPECT_TRUE(main.messages.empty());  // nothing modal inside the MIDI handler
    // The message waits in a stored job and appears once the handler has returned.
    runLater();
    EXPECT_EQ(main.messages, std::vector<std::string>{"The category Dance is full (5001 presets); 1 not added."});
}

}  // namespace
