// The library files: saving and loading through the dialogs, refused files,
// the automatic library file at opening and at quit, and "Add Current"
// through the hook the edit-buffer dump parser files with.
#include "../core/CoreTestSupport.h"
#include "../protocol/Dumps.h"
#include "FileSizeLimit.h"
#include "LibraryTest.h"
#include "StuckReaderGuard.h"
#include "core/App.h"
#include "core/CategoryNames.h"
#include "core/DefaultData.h"
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "protocol/PendingRequests.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>

using namespace Library;
using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using librarytest::fill;
using librarytest::preset;

namespace {

const std::string kOpen = "Kuvo Cube PRESETLIB>";
const std::string kClose = "<Kuvo Cube PRESETLIB";

std::string record(char fill, const std::string& name, int cat) {
    return std::string(74, fill) + paddedName(name, 50) + static_cast<char>(cat);
}

// Dialogs that answer with a set path, or cancel while it is empty.
struct FakeDialogs : Files::FileDialogs {
    std::optional<std::string> answer;
    int asked = 0;
    std::string title;  // of the last dialog
    std::optional<std::string> askOpen(const std::string& t, const std::string&, const std::string&) override {
        ++asked;
        title = t;
        return answer;
    }
    std::optional<std::string> askSave(const std::string& t, const std::string&, const std::string&) override {
        ++asked;
        title = t;
        return answer;
    }
    bool confirmReplace(const std::string&) override { return true; }
};

class LibraryFiles : public librarytest::LibraryTest {
protected:
    std::string dir;
    FakeDialogs dialogs;

    void SetUp() override {
        LibraryTest::SetUp();
        dir = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        Files::FileDialogs::set(&dialogs);
    }
    std::string autoFile() const { return dir + "kcubplib.dat"; }
    // What is told of a library file read in part, count being "1 preset" or
    // "N presets": the automatic file, kept aside; a chosen file at path.
    std::string keptAsideNotice(const std::string& count) const {
        return "The library file " + autoFile() + " could not be read in full. It was kept as " + autoFile() +
               ".bad; the library holds what could be read from it: " + count + ".";
    }
    static std::string readInPartNotice(const std::string& count, const std::string& path) {
        return "This file could not be read in full; what could be read from it was loaded: " + count + ".\n" + path;
    }
    // Starts a case afresh, with bytes as the automatic library file and
    // nothing kept aside.
    void freshAutomaticFile(const std::string& bytes) {
        resetAll();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        std::filesystem::remove(autoFile() + ".bad");
        main.messages.clear();
        writeAll(autoFile(), bytes);
    }
};

TEST_F(LibraryFiles, SavedFileIsTheSectionBehindOneZeroByte) {
    addToCategoryQuietly(preset('a', "ABCDEF"), 0);
    addToCategoryQuietly(preset('b', "SECOND"), 0);
    addToCategoryQuietly(preset('c', "FIVE"), 5);
    ASSERT_TRUE(saveLibraryTo(dir + "three.kcl"));
    const std::string expected = std::string(1, '\0') + kOpen + record('a', "ABCDEF", 0) + record('b', "SECOND", 0) +
                                 record('c', "FIVE", 5) + kClose;
    const std::string file = readAll(dir + "three.kcl");
    EXPECT_EQ(file.size(), 416u);
    EXPECT_EQ(file, expected);
    // The unit's 6-character name is followed by 44 blanks.
    EXPECT_EQ(file.substr(1 + 20 + 74, 50), "ABCDEF" + std::string(44, ' '));

    Library::reset();
    ASSERT_TRUE(saveLibraryTo(dir + "empty.kcl"));
    EXPECT_EQ(readAll(dir + "empty.kcl"), std::string(1, '\0') + kOpen + kClose);
}

TEST_F(LibraryFiles, LoadingMergesBehindTheItemsAndShowsTheLibrary) {
    fill(3, 2);
    fill(7, 1);
    writeAll(dir + "more.kcl", kOpen + record('p', "NEW3", 3) + record('q', "NEW7", 7) + kClose);
    Selection::selectCategory(3);
    ASSERT_TRUE(loadLibraryFile(dir + "more.kcl"));
    ASSERT_EQ(categorySizes()[3], 3);
    ASSERT_EQ(categorySizes()[7], 2);
    EXPECT_EQ(categoryItems()[3][0]->Name, "P0");
    EXPECT_EQ(categoryItems()[3][2]->Name, paddedName("NEW3", 50));
    EXPECT_EQ(categoryItems()[7][1]->Data, std::string(74, 'q'));
    EXPECT_EQ(categoryItems()[7][1]->Category, 7);
    // All 32 count labels, then the current category's list.
    EXPECT_EQ(window.catNu[7], "(2)");
    EXPECT_EQ(std::count_if(window.log.begin(), window.log.end(),
                            [](const std::string& s) { return s.rfind("count ", 0) == 0; }),
              33);
    ASSERT_EQ(window.rows.size(), 3u);
    EXPECT_EQ(window.rows[2].name, paddedName("NEW3", 50));
    EXPECT_TRUE(main.messages.empty());

    ASSERT_TRUE(loadLibraryFile(dir + "more.kcl"));
    EXPECT_EQ(categorySizes()[3], 4);
    EXPECT_EQ(categorySizes()[7], 3);
    EXPECT_TRUE(SectionFiles::libraryTextLoaded());
}

TEST_F(LibraryFiles, FullLibrarySavesAndLoadsBackEqual) {
    for (int c = 0; c < kCategories; ++c)
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto p = preset(static_cast<char>((c * 7 + i) & 0x7f), "N" + std::to_string(c) + "-" + std::to_string(i));
            ASSERT_TRUE(addToCategoryQuietly(p, c));
        }
    ASSERT_TRUE(saveLibraryTo(dir + "full.kcl"));
    EXPECT_EQ(std::filesystem::file_size(dir + "full.kcl"), 20'004'041u);
    const auto before = std::make_unique<Library::CategoryItems>(categoryItems());
    Library::reset();
    ASSERT_TRUE(loadLibraryFile(dir + "full.kcl"));
    EXPECT_TRUE(main.messages.empty());
    for (int c = 0; c < kCategories; ++c) {
        ASSERT_EQ(categorySizes()[c], kItemsPerCategory);
        for (int i = 0; i < kItemsPerCategory; ++i) {
            const PresetRef& a = (*before)[c][i];
            const PresetRef& b = categoryItems()[c][i];
            ASSERT_EQ(b->Data, a->Data) << c << " " << i;
            ASSERT_EQ(b->Name, paddedName(a->Name, 50)) << c << " " << i;
            ASSERT_EQ(b->Category, c);
        }
    }
}

TEST_F(LibraryFiles, SaveCommand) {
    // An empty library opens no dialog.
    EXPECT_FALSE(saveLibrary());
    EXPECT_EQ(main.messages, std::vector<std::string>{"Nothing in the Library!"});
    EXPECT_EQ(dialogs.asked, 0);

    fill(0, 1);
    dialogs.answer.reset();
    EXPECT_FALSE(saveLibrary());
    EXPECT_EQ(main.status.back(), "File not saved");
    EXPECT_TRUE(listFolder(dir).empty());

    dialogs.answer = dir + "mine";
    EXPECT_TRUE(saveLibrary());
    EXPECT_EQ(dialogs.title, "Save Kuvo Cube Library");
    EXPECT_EQ(readAll(dir + "mine.kcl").size(), 41u + 125u);
}

TEST_F(LibraryFiles, FailedWriteIsReported) {
    fill(0, 1);
    const std::string path = dir + "missing/lib.kcl";
    EXPECT_FALSE(saveLibraryTo(path));
    EXPECT_EQ(main.status, std::vector<std::string>{"File not saved: " + path});
    dialogs.answer = path;
    EXPECT_FALSE(saveLibraryAs());
    EXPECT_EQ(main.status.back(), "File not saved: " + path);
}

TEST_F(LibraryFiles, RefusedChosenFiles) {
    std::filesystem::create_directory(dir + "folder.kcl");
    ASSERT_TRUE(makePipe(dir + "pipe.kcl"));
    StuckReaderGuard guard({dir + "pipe.kcl"});
    writeAll(dir + "empty.kcl", "");
    writeAll(dir + "data.kcl", "Kuvo Cube PRST USER>" + std::string(7400, 'u') + "<Kuvo Cube PRST USER");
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
    };
    fill(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        main.messages.clear();
        main.status.clear();
        window.log.clear();
        const std::string path = dir + c.file;
        EXPECT_FALSE(loadLibraryFile(path));
        EXPECT_EQ(main.messages, std::vector<std::string>{c.message + path});
        EXPECT_EQ(main.status, std::vector<std::string>{"File not loaded"});
        EXPECT_TRUE(window.log.empty());
        EXPECT_EQ(categorySizes()[0], 1);
        EXPECT_FALSE(SectionFiles::libraryTextLoaded());
    }
    EXPECT_FALSE(guard.freed()) << "the load waited for a writer of the pipe";
}

TEST_F(LibraryFiles, LoadThroughTheDialog) {
    writeAll(dir + "a.kcl", kOpen + record('a', "ONE", 2) + kClose);
    writeAll(dir + "a.txt", kOpen + record('a', "ONE", 2) + kClose);
    dialogs.answer = dir + "a.txt";
    openLibraryFile();
    EXPECT_EQ(dialogs.title, "Load Kuvo Cube Library");
    EXPECT_EQ(categorySizes()[2], 0);
    dialogs.answer = dir + "a.kcl";
    openLibraryFile();
    EXPECT_EQ(categorySizes()[2], 1);
    EXPECT_EQ(main.status.back(), dir + "a.kcl");
    dialogs.answer.reset();
    openLibraryFile();
    EXPECT_EQ(main.status.back(), "File not loaded");
    EXPECT_EQ(categorySizes()[2], 1);
}

TEST_F(LibraryFiles, RecordsWithoutAPlaceAreToldOnce) {
    fill(4, kItemsPerCategory);
    writeAll(dir + "odd.kcl", kOpen + record('a', "BADCAT", 40) + record('b', "FULL", 4) + record('c', "FINE", 1) +
                                  kClose);
    ASSERT_TRUE(loadLibraryFile(dir + "odd.kcl"));
    EXPECT_EQ(categorySizes()[1], 1);
    EXPECT_EQ(categorySizes()[4], kItemsPerCategory);
    ASSERT_EQ(main.messages.size(), 1u);
    EXPECT_EQ(main.messages[0].rfind("2 presets of this file were not loaded", 0), 0u) << main.messages[0];
}

// Records whose bytes take every value, tag text inside names and data, and
// names with and without trailing blanks, in category order as a save writes
// them.
std::string everyByteRecords() {
    std::string records;
    for (int i = 0; i < 40; ++i) {
        std::string data(74, '\0');
        for (int b = 0; b < 74; ++b) data[b] = static_cast<char>((i * 74 + b) & 0xff);
        std::string name(50, '\0');
        for (int b = 0; b < 50; ++b) name[b] = static_cast<char>((i * 50 + b + 128) & 0xff);
        if (i == 3) name = paddedName("a " + kClose + " in a name", 50);
        if (i == 4) data.replace(7, kClose.size(), kClose);
        if (i == 5) name = paddedName(kOpen, 50);
        if (i == 6) name = paddedName("SHORT", 50);
        records += data + name + static_cast<char>(i * 32 / 40);
    }
    return records;
}

TEST_F(LibraryFiles, OpenedFileSavesBackByteForByte) {
    const std::string file = std::string(1, '\0') + kOpen + everyByteRecords() + kClose;
    writeAll(dir + "in.kcl", file);
    ASSERT_TRUE(loadLibraryFile(dir + "in.kcl"));
    EXPECT_TRUE(main.messages.empty());
    ASSERT_TRUE(saveLibraryTo(dir + "out.kcl"));
    EXPECT_EQ(readAll(dir + "out.kcl"), file);
}

TEST_F(LibraryFiles, RecordsKeepTheirOrderWithinEachCategory) {
    fill(5, 1);
    writeAll(dir + "mixed.kcl", kOpen + record('a', "A5", 5) + record('b', "B0", 0) + record('c', "C5", 5) +
                                    record('d', "D31", 31) + record('e', "E0", 0) + kClose);
    ASSERT_TRUE(loadLibraryFile(dir + "mixed.kcl"));
    ASSERT_EQ(categorySizes()[0], 2);
    ASSERT_EQ(categorySizes()[5], 3);
    ASSERT_EQ(categorySizes()[31], 1);
    EXPECT_EQ(categoryItems()[5][0]->Name, "P0");
    EXPECT_EQ(categoryItems()[5][1]->Name, paddedName("A5", 50));
    EXPECT_EQ(categoryItems()[5][2]->Name, paddedName("C5", 50));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(categoryItems()[5][i]->SpareFlag);
        EXPECT_EQ(categoryItems()[5][i]->SpareNumber, 0);
        EXPECT_EQ(categoryItems()[5][i]->Category, 5);
    }
    // A save walks the categories in turn.
    ASSERT_TRUE(saveLibraryTo(dir + "out.kcl"));
    EXPECT_EQ(readAll(dir + "out.kcl"), std::string(1, '\0') + kOpen + record('b', "B0", 0) + record('e', "E0", 0) +
                                            record('x', "P0", 5) + record('a', "A5", 5) + record('c', "C5", 5) +
                                            record('d', "D31", 31) + kClose);
}

// How a library file is read, whether opened or read at the library window's
// opening: where its section ends, and what is refused or counts as damage.
struct SectionCase {
    const char* what;
    std::string bytes;
    bool holds;                       // opened: loaded, not refused
    std::vector<std::string> names;   // the items read, all of category 2, in order
    int skipped;                      // records without a place, told when opened
    bool whole;                       // both tags around whole records; else told
    // The automatic file is kept aside when it is not whole or has records
    // without a place.
    bool damaged() const { return !whole || skipped > 0; }
};

std::vector<SectionCase> sectionCases() {
    const auto r = [](char fill, const std::string& name) { return record(fill, name, 2); };
    std::string tagInData = r('c', "TAGDATA");
    tagInData.replace(10, kClose.size(), kClose);
    std::string highData = r('h', "HIGH");
    highData[40] = '\x80';
    return {
        {"empty section", kOpen + kClose, true, {}, 0, true},
        {"behind other bytes, more after it", "junk" + kOpen + r('a', "A") + kClose + "more", true, {"A"}, 0, true},
        {"closing tag inside a name", kOpen + r('a', "x " + kClose) + r('b', "B") + kClose, true,
         {"x " + kClose, "B"}, 0, true},
        {"closing tag inside data", kOpen + r('a', "A") + tagInData + r('d', "D") + kClose, true,
         {"A", "TAGDATA", "D"}, 0, true},
        {"second section ignored", kOpen + r('a', "A") + kClose + kOpen + r('b', "B") + kClose, true, {"A"}, 0, true},
        {"only closing tags off a record boundary: the first ends it",
         kOpen + r('a', "A") + r('b', "B") + "xx" + kClose + r('c', "C") + kClose, true, {"A", "B"}, 0, false},
        {"record cut short", kOpen + r('a', "A") + r('b', "B").substr(0, 100) + kClose, true, {"A"}, 0, false},
        {"category above 31", kOpen + r('a', "A") + record('b', "B", 32) + kClose, true, {"A"}, 1, true},
        {"no closing tag", kOpen + r('a', "A"), true, {"A"}, 0, false},
        {"no closing tag, one inside an earlier name", kOpen + r('a', "x " + kClose) + r('b', "B"), true,
         {"x " + kClose, "B"}, 0, false},
        {"no closing tag, one inside earlier data", kOpen + r('a', "A") + tagInData + r('d', "D").substr(0, 90), true,
         {"A", "TAGDATA"}, 0, false},
        {"two categories above 31 in a row", kOpen + r('a', "A") + record('b', "B", 32) + record('c', "C", 200) +
         r('d', "D") + kClose, true, {"A", "D"}, 2, true},
        // Records out of step: reading stops at the first of them.
        {"two categories above 31 in a row, no closing tag", kOpen + r('a', "A") + record('b', "B", 32) +
         record('c', "C", 200) + r('d', "D"), true, {"A"}, 0, false},
        {"a category above 31 where the file ends", kOpen + r('a', "A") + record('b', "B", 32), true, {"A"}, 0, false},
        {"a preset byte of 128 or more in a file cut short", kOpen + r('a', "A") + highData + r('d', "D"), true,
         {"A"}, 0, false},
        {"a control byte in a name in a file cut short", kOpen + r('a', "A") + r('b', "B\tTAB") + r('d', "D"), true,
         {"A"}, 0, false},
        {"a category above 31 before a control byte in a name", kOpen + r('a', "A") + record('b', "B", 32) +
         r('c', "C\nLF") + r('d', "D").substr(0, 9), true, {"A"}, 0, false},
        {"a whole file keeps a preset byte of 128 or more", kOpen + r('a', "A") + highData + kClose, true,
         {"A", "HIGH"}, 0, true},
        {"a category byte made CR by a text-mode copy",
         kOpen + r('a', "A") + record('b', "B", '\r') + "\n" + r('c', "C") + kClose, true, {"A"}, 0, false},
        {"closing tag torn", kOpen + r('a', "A") + kClose.substr(0, 12), true, {"A"}, 0, false},
        {"no opening tag", r('a', "A") + kClose, false, {}, 0, false},
        {"tags swapped", kClose + r('a', "A") + kOpen, true, {}, 0, false},
    };
}

void expectNames(const std::vector<std::string>& names) {
    ASSERT_EQ(categorySizes()[2], static_cast<int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(categoryItems()[2][i]->Name, paddedName(names[i], 50)) << i;
}

TEST_F(LibraryFiles, OpenedFileSections) {
    for (const SectionCase& c : sectionCases()) {
        SCOPED_TRACE(c.what);
        resetAll();
        main.messages.clear();
        writeAll(dir + "case.kcl", c.bytes);
        EXPECT_EQ(loadLibraryFile(dir + "case.kcl"), c.holds);
        EXPECT_EQ(SectionFiles::libraryTextLoaded(), c.holds);
        expectNames(c.names);
        if (!c.holds) continue;  // told as refused: RefusedChosenFiles
        std::string notice;
        if (!c.whole)
            notice = "This file could not be read in full; what could be read from it was loaded: " +
                     std::to_string(c.names.size()) + (c.names.size() == 1 ? " preset." : " presets.");
        if (c.skipped)
            notice += (notice.empty() ? "" : " ") + std::to_string(c.skipped) +
                      (c.skipped == 1 ? " preset of this file was not loaded: its category does not exist or is full."
                                      : " presets of this file were not loaded: their category does not exist or is full.");
        if (notice.empty())
            EXPECT_TRUE(main.messages.empty());
        else
            EXPECT_EQ(main.messages, std::vector<std::string>{notice + "\n" + dir + "case.kcl"});
    }
}

// Tags and records across the pieces a file is read in, and sections longer
// than a piece, sound or damaged at their end.
TEST_F(LibraryFiles, SectionsAcrossReadPieces) {
    const std::size_t piece = kLibraryReadPiece;
    const auto records = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += record(static_cast<char>('a' + i % 26), "R" + std::to_string(i), 2);
        return s;
    };
    struct Case {
        std::string what;
        std::string bytes;
        int items;
        bool damaged;
    };
    std::vector<Case> cases;
    for (std::size_t d : {1u, 10u, 19u}) {
        cases.push_back({"opening tag across, " + std::to_string(d),
                         std::string(piece - d, 'j') + kOpen + records(3) + kClose, 3, false});
        cases.push_back({"closing tag across, " + std::to_string(d),
                         std::string(piece - d - 20 - 3 * 125, 'j') + kOpen + records(3) + kClose + "more", 3, false});
    }
    const int many = static_cast<int>(3 * piece / 125);
    cases.push_back({"section of several pieces", kOpen + records(many) + kClose, many, false});
    cases.push_back({"section of several pieces, last record cut short",
                     kOpen + records(many) + record('z', "CUT", 2).substr(0, 70) + kClose, many, true});
    cases.push_back({"section of several pieces, no closing tag", kOpen + records(many), many, true});
    enum Read { InPieces, Opened, Automatic };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Read read : {InPieces, Opened, Automatic}) {
            SCOPED_TRACE(read);
            freshAutomaticFile(c.bytes);
            int32_t skipped = -1;
            if (read == InPieces) {
                // A sound file is read in pieces; a damaged one is left to be read whole.
                EXPECT_EQ(readLibraryInPieces(autoFile(), skipped), !c.damaged);
                EXPECT_EQ(SectionFiles::libraryTextLoaded(), !c.damaged);
                if (c.damaged) {
                    EXPECT_EQ(categorySizes()[2], 0);
                    continue;
                }
                EXPECT_EQ(skipped, 0);
            } else if (read == Opened) {
                EXPECT_EQ(loadLibraryFile(autoFile()), c.items > 0);
            } else {
                EXPECT_TRUE(loadAutomaticLibraryOnce());
                EXPECT_EQ(main.messages.size(), c.damaged ? 1u : 0u);
            }
            ASSERT_EQ(categorySizes()[2], c.items);
            for (int i = 0; i < c.items; ++i) ASSERT_EQ(categoryItems()[2][i]->Name, paddedName("R" + std::to_string(i), 50));
        }
    }
}

// ---- The automatic library file ----

TEST_F(LibraryFiles, MissingOrEmptyAutomaticFileReadsNothing) {
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists) writeAll(autoFile(), "");
        EXPECT_FALSE(loadAutomaticLibraryOnce());
        EXPECT_FALSE(SectionFiles::libraryTextLoaded());
        EXPECT_TRUE(main.messages.empty());
        EXPECT_TRUE(window.log.empty());
    }
}

TEST_F(LibraryFiles, AutomaticFileIsReadOnceAndWrittenAtQuit) {
    ASSERT_TRUE(saveLibraryTo(autoFile()));  // an empty library
    fill(9, 2);
    ASSERT_TRUE(saveAutomaticLibrary());
    Library::reset();

    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_TRUE(SectionFiles::libraryTextLoaded());
    EXPECT_EQ(categorySizes()[9], 2);
    EXPECT_EQ(window.catNu[9], "(2)");
    EXPECT_TRUE(main.messages.empty());
    // The second caller finds it read.
    EXPECT_FALSE(loadAutomaticLibraryOnce());
    EXPECT_EQ(categorySizes()[9], 2);
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
}

TEST_F(LibraryFiles, WithoutAPreferencesFolderNoFileIsTouched) {
    writeAll(dir + "kcubplib.dat", kOpen + record('a', "ONE", 0) + kClose);
    App::setPreferencesFolder("");
    fill(0, 1);
    EXPECT_FALSE(loadAutomaticLibraryOnce());
    EXPECT_FALSE(saveAutomaticLibrary());
    EXPECT_EQ(categorySizes()[0], 1);
    EXPECT_EQ(readAll(dir + "kcubplib.dat"), kOpen + record('a', "ONE", 0) + kClose);
}

TEST_F(LibraryFiles, DamagedAutomaticFileIsKeptAside) {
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
        freshAutomaticFile(c.bytes);

        EXPECT_TRUE(loadAutomaticLibraryOnce());
        EXPECT_EQ(categorySizes()[2], c.read);
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
        EXPECT_EQ(readAll(autoFile()), c.bytes) << "the file stays until the library is saved";
        ASSERT_EQ(main.messages.size(), 1u);
        EXPECT_NE(main.messages[0].find(autoFile() + ".bad"), std::string::npos);
        EXPECT_FALSE(loadAutomaticLibraryOnce());
        EXPECT_EQ(main.messages.size(), 1u);

        // Quit writes what was read; the damaged file stays aside.
        ASSERT_TRUE(saveAutomaticLibrary());
        EXPECT_EQ(readAll(autoFile()), std::string(1, '\0') + kOpen + (c.read ? good : "") + kClose);
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
    }
}

// A saved library of 640 presets, 20 in each category, damaged as files get
// damaged. Every whole record before the damage is read, in order and into
// its category; the automatic file is kept aside and the library saved at
// quit holds what was read; both notices say how many presets were read.
TEST_F(LibraryFiles, DamagedFileGivesBackEveryWholeRecordBeforeTheDamage) {
    constexpr int kPerCategory = 20;
    const auto name = [](int cat, int i) { return "C" + std::to_string(cat) + "-" + std::to_string(i); };
    for (int c = 0; c < kCategories; ++c)
        for (int i = 0; i < kPerCategory; ++i)
            ASSERT_TRUE(addToCategoryQuietly(preset(static_cast<char>('a' + c % 26), name(c, i)), c));
    ASSERT_TRUE(saveLibraryTo(dir + "whole.kcl"));
    const std::string whole = readAll(dir + "whole.kcl");
    const std::size_t recordsAt = 1 + kOpen.size();
    const std::size_t recordsEnd = whole.size() - kClose.size();
    ASSERT_EQ(recordsEnd, recordsAt + 640u * 125u);
    // The first n records, as the library saved at quit holds them.
    const auto savedWith = [&](int n) {
        return whole.substr(0, recordsAt + static_cast<std::size_t>(n) * 125u) + kClose;
    };
    const auto expectRead = [&](int n) {
        for (int c = 0; c < kCategories; ++c) {
            const int held = std::clamp(n - c * kPerCategory, 0, kPerCategory);
            ASSERT_EQ(categorySizes()[c], held) << c;
            for (int i = 0; i < held; ++i) {
                ASSERT_EQ(categoryItems()[c][i]->Name, paddedName(name(c, i), 50)) << c << " " << i;
                ASSERT_EQ(categoryItems()[c][i]->Category, c);
            }
        }
    };
    struct Case {
        const char* what;
        std::string bytes;
        int presets;  // read
    };
    const Case cases[] = {
        {"cut at a record boundary", whole.substr(0, recordsAt + 426 * 125), 426},
        {"cut inside a record", whole.substr(0, 53'360), 426},
        {"cut inside the closing tag", whole.substr(0, recordsEnd + 11), 640},
        {"closing tag missing", whole.substr(0, recordsEnd), 640},
        {"bytes after the last record", whole.substr(0, recordsEnd) + "\r\n", 640},
        {"bytes after the last record, then the closing tag", whole.substr(0, recordsEnd) + "\r\n" + kClose, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string count = std::to_string(c.presets) + " presets";

        freshAutomaticFile(c.bytes);
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        expectRead(c.presets);
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
        EXPECT_EQ(main.messages, std::vector<std::string>{keptAsideNotice(count)});
        ASSERT_TRUE(saveAutomaticLibrary());
        EXPECT_EQ(readAll(autoFile()), savedWith(c.presets));

        // Chosen through Load Library File.
        resetAll();
        main.messages.clear();
        main.status.clear();
        writeAll(dir + "case.kcl", c.bytes);
        EXPECT_TRUE(loadLibraryFile(dir + "case.kcl"));
        expectRead(c.presets);
        EXPECT_EQ(main.messages, std::vector<std::string>{readInPartNotice(count, dir + "case.kcl")});
        EXPECT_TRUE(main.status.empty());
    }
}

// The notice for a chosen file counts what it added, not what the library holds.
TEST_F(LibraryFiles, ACutFileTellsWhatItAddedToTheLibrary) {
    fill(2, 3);
    const std::string path = dir + "cut.kcl";
    writeAll(path, kOpen + record('a', "ONE", 2) + "torn");
    ASSERT_TRUE(loadLibraryFile(path));
    EXPECT_EQ(categorySizes()[2], 4);
    EXPECT_EQ(main.messages, std::vector<std::string>{readInPartNotice("1 preset", path)});
}

namespace {

// A saved library of 300 presets with the built-in presets' data and plain
// names, in ten or so to each category in turn. The first five records hold
// no LF byte; with lfCategory, neither do those up to the first of category
// 10, so that the first LF of the file is that record's category byte.
std::vector<std::string> savedRecords(bool lfCategory) {
    const std::string bank = SectionFiles::sectionBody(defaultData(), "UPB");
    std::vector<std::string> plain, anyData;
    for (std::size_t i = 0; i < 100; ++i) {
        const std::string data = bank.substr(i * 74, 74);
        anyData.push_back(data);
        if (data.find('\n') == std::string::npos) plain.push_back(data);
    }
    std::vector<std::string> records;
    bool pastFirstOfTen = false;
    for (int j = 0; j < 300; ++j) {
        const int cat = j * 32 / 300;
        const bool noLf = j < 5 || (lfCategory && !pastFirstOfTen);
        if (cat == 10) pastFirstOfTen = true;
        const std::string& data = noLf ? plain[std::size_t(j) % plain.size()] : anyData[std::size_t(j * 7) % 100];
        records.push_back(data + paddedName("Preset " + std::to_string(j), 50) + static_cast<char>(cat));
    }
    return records;
}

std::string libraryFileOf(const std::vector<std::string>& records, std::size_t n) {
    std::string file = std::string(1, '\0') + kOpen;
    for (std::size_t i = 0; i < n; ++i) file += records[i];
    return file + kClose;
}

std::string textModeCopy(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The store's items in library order, each as its record's bytes.
std::vector<std::string> heldRecords() {
    std::vector<std::string> held;
    for (int c = 0; c < kCategories; ++c)
        for (int i = 0; i < categorySizes()[c]; ++i)
            held.push_back(categoryItems()[c][i]->Data + categoryItems()[c][i]->Name + static_cast<char>(c));
    return held;
}

}  // namespace

// A library copied in text mode (every LF byte turned into CR LF, once or
// more) or an opening tag before random bytes: the records fall out of step
// at the first inserted byte, or are none at all. Only the whole records
// before that come back, opened or as the automatic file, which is kept aside
// and told as damaged; the library saved at quit holds exactly those.
TEST_F(LibraryFiles, RecordsOutOfStepAreNotRead) {
    std::mt19937 random(20240611u);
    std::string noise = kOpen;
    while (noise.size() < (1u << 20)) noise += static_cast<char>(random() & 0xff);
    struct Case {
        std::string what;
        std::vector<std::string> records;  // of the library before the damage
        std::string bytes;
    };
    std::vector<Case> cases;
    for (bool lfCategory : {false, true}) {
        const auto records = savedRecords(lfCategory);
        const std::string file = libraryFileOf(records, records.size());
        const std::string first = lfCategory ? "first LF a category byte" : "first LF in data";
        cases.push_back({"CR LF, " + first, records, textModeCopy(file)});
        cases.push_back({"CR LF twice, " + first, records, textModeCopy(textModeCopy(file))});
        cases.push_back({"CR LF three times, " + first, records, textModeCopy(textModeCopy(textModeCopy(file)))});
    }
    cases.push_back({"an opening tag before 1 MiB of random bytes", {}, noise});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records before the first that holds an LF byte are whole.
        std::size_t whole = 0;
        while (whole < c.records.size() && c.records[whole].find('\n') == std::string::npos) ++whole;
        ASSERT_LT(whole, 100u) << "a case that shows the damage";
        const std::vector<std::string> before(c.records.begin(), c.records.begin() + std::ptrdiff_t(whole));
        const std::string count = std::to_string(whole) + (whole == 1 ? " preset" : " presets");
        const auto expectHeld = [&] {
            const auto held = heldRecords();
            ASSERT_EQ(held.size(), whole);
            EXPECT_TRUE(held == before) << "the records read are the first ones of the file";
        };

        resetAll();
        main.messages.clear();
        const std::string path = dir + "copy.kcl";
        writeAll(path, c.bytes);
        ASSERT_TRUE(loadLibraryFile(path));
        expectHeld();
        EXPECT_EQ(main.messages, std::vector<std::string>{readInPartNotice(count, path)});

        freshAutomaticFile(c.bytes);
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        expectHeld();
        EXPECT_EQ(readAll(autoFile() + ".bad"), c.bytes);
        EXPECT_EQ(main.messages, std::vector<std::string>{keptAsideNotice(count)});
        ASSERT_TRUE(saveAutomaticLibrary());
        EXPECT_TRUE(readAll(autoFile()) == libraryFileOf(c.records, whole)) << "the library saved at quit";
    }
    // The library as saved reads whole.
    for (bool lfCategory : {false, true}) {
        const auto records = savedRecords(lfCategory);
        freshAutomaticFile(libraryFileOf(records, records.size()));
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        EXPECT_EQ(heldRecords(), records);
        EXPECT_TRUE(main.messages.empty());
    }
}

// A whole library (both tags around a whole number of records) in which two
// records in a row name no category (40 and 41): its records are in step,
// so every other record comes back into its category and the two are
// skipped and told, opened or as the automatic file, which is kept aside
// with them; the library saved at quit holds the others.
TEST_F(LibraryFiles, AWholeLibraryKeepsEveryRecordAroundTwoWithoutACategory) {
    std::vector<std::string> records;
    for (int i = 0; i < 10; ++i) records.push_back(record(static_cast<char>('a' + i), "R" + std::to_string(i), i));
    records[4] = record('x', "NO CATEGORY 40", 40);
    records[5] = record('y', "NO CATEGORY 41", 41);
    std::vector<std::string> kept = records;
    kept.erase(kept.begin() + 4, kept.begin() + 6);
    const std::string bytes = libraryFileOf(records, records.size());
    const std::string notLoaded = "2 presets of this file were not loaded: their category does not exist or is full.";

    const std::string path = dir + "two.kcl";
    writeAll(path, bytes);
    ASSERT_TRUE(loadLibraryFile(path));
    EXPECT_EQ(heldRecords(), kept);
    EXPECT_EQ(main.messages, std::vector<std::string>{notLoaded + "\n" + path});

    freshAutomaticFile(bytes);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_EQ(heldRecords(), kept);
    EXPECT_EQ(readAll(autoFile() + ".bad"), bytes);
    EXPECT_EQ(main.messages, std::vector<std::string>{"The library file " + autoFile() + " was kept as " + autoFile() +
                                                      ".bad. " + notLoaded});
    ASSERT_TRUE(saveAutomaticLibrary());
    EXPECT_EQ(readAll(autoFile()), libraryFileOf(kept, kept.size()));
}

// A library read in part cannot be written at quit (no room left on the
// disk): the damaged file, which stayed in its place with a copy kept aside,
// is left as it is, the quit's notice says so, nothing later in the run
// writes over it, and the next start reads it again as before.
TEST_F(LibraryFiles, ASalvageThatCannotBeWrittenLeavesTheDamagedFileInItsPlace) {
    std::vector<std::string> records;
    for (int i = 0; i < 40; ++i) records.push_back(record(static_cast<char>('a' + i % 26), "R" + std::to_string(i), i % 32));
    const std::string whole = libraryFileOf(records, records.size());
    const std::string cut = whole.substr(0, 1 + kOpen.size() + 39 * 125 + 60);  // inside the 40th record
    freshAutomaticFile(cut);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    ASSERT_EQ(heldRecords().size(), 39u);
    ASSERT_EQ(main.messages, std::vector<std::string>{keptAsideNotice("39 presets")});
    App::setQuitting(true);
    {
        FileSizeLimit noRoom(1000);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(saveAutomaticLibrary());        // the library window's close
        EXPECT_FALSE(saveAutomaticLibraryIfOwed());  // the quit's own save
    }
    EXPECT_FALSE(saveAutomaticLibrary()) << "written over later in the run";
    App::setQuitting(false);
    EXPECT_EQ(readAll(autoFile()), cut);
    EXPECT_EQ(readAll(autoFile() + ".bad"), cut);
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{autoFile()});
    EXPECT_EQ(App::takeKeptAsideAtQuit(),
              std::vector<std::string>{"The damaged file " + autoFile() + " was left as it is, with its copy kept as " +
                                       autoFile() + ".bad; the next start reads what can be read from it again."});

    resetAll();
    ASSERT_TRUE(App::setPreferencesFolder(dir));
    main.messages.clear();
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_EQ(heldRecords().size(), 39u);
    EXPECT_EQ(main.messages, std::vector<std::string>{keptAsideNotice("39 presets")});
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubplib.dat", "kcubplib.dat.bad"}));
}

// What cannot be read at all at the library's name (here a folder) is moved
// aside as it is; when the library cannot be written in its place at quit,
// it goes back to its own name and the quit's notice says so.
TEST_F(LibraryFiles, WhatCannotBeReadGoesBackWhenTheLibraryCannotBeWrittenInItsPlace) {
    std::filesystem::create_directories(autoFile() + "/inside");
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    ASSERT_TRUE(std::filesystem::is_directory(autoFile() + ".bad/inside"));
    ASSERT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat.bad"});
    addToCategoryQuietly(preset('a', "A"), 0);
    App::setQuitting(true);
    {
        FileSizeLimit noRoom(10);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(saveAutomaticLibrary());
    }
    EXPECT_FALSE(saveAutomaticLibrary()) << "written over later in the run";
    App::setQuitting(false);
    EXPECT_TRUE(std::filesystem::is_directory(autoFile() + "/inside"));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
    EXPECT_EQ(App::takeKeptAsideAtQuit(),
              std::vector<std::string>{"The damaged file kept as " + autoFile() + ".bad was moved back to " +
                                       autoFile() + "; the next start reads what can be read from it again."});
}

// A save of a library read whole that fails (no room left) leaves nothing
// kept aside to put back: it must not refuse the saves after it.
TEST_F(LibraryFiles, AFailedSaveWithNothingKeptAsideLeavesLaterSavesFree) {
    const std::string file = libraryFileOf({record('a', "ONE", 0)}, 1);
    writeAll(autoFile(), file);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    ASSERT_TRUE(main.messages.empty());
    addToCategoryQuietly(preset('b', "TWO"), 0);
    App::setQuitting(true);
    {
        FileSizeLimit noRoom(100);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(saveAutomaticLibrary());
    }
    EXPECT_TRUE(saveAutomaticLibrary()) << "a later save refused";
    App::setQuitting(false);
    EXPECT_EQ(App::takeKeptAsideAtQuit(), std::vector<std::string>{});
    EXPECT_EQ(readAll(autoFile()), libraryFileOf({record('a', "ONE", 0), record('b', "TWO", 0)}, 2));
}

// Once the library has been written in the place of a damaged file, that file
// is done with: a later save that fails tells of no damaged file, moves
// nothing and tells the user to move nothing over the good library. For a
// damaged file that was copied aside, and for one moved aside (a folder).
TEST_F(LibraryFiles, AfterAGoodSaveAFailedOneTellsOfNoDamagedFile) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"a library cut short, copied aside",
         [](const std::string& path) {
             writeAll(path, libraryFileOf({record('a', "ONE", 0), record('b', "TWO", 0)}, 2).substr(0, 1 + 20 + 130));
         }},
        {"a folder, moved aside", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        resetAll();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        c.make(autoFile());
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        ASSERT_TRUE(std::filesystem::exists(autoFile() + ".bad"));
        App::setQuitting(true);
        ASSERT_TRUE(saveAutomaticLibrary());
        const std::string good = readAll(autoFile());
        addToCategoryQuietly(preset('c', "THREE"), 0);
        {
            FileSizeLimit noRoom(10);
            ASSERT_TRUE(noRoom.set());
            EXPECT_FALSE(saveAutomaticLibrary());
        }
        App::setQuitting(false);
        EXPECT_EQ(App::takeKeptAsideAtQuit(), std::vector<std::string>{});
        EXPECT_EQ(readAll(autoFile()), good);
        EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubplib.dat", "kcubplib.dat.bad"}));
    }
}

TEST_F(LibraryFiles, AutomaticFileSections) {
    for (const SectionCase& c : sectionCases()) {
        SCOPED_TRACE(c.what);
        freshAutomaticFile(c.bytes);
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        EXPECT_TRUE(SectionFiles::libraryTextLoaded());
        expectNames(c.names);
        EXPECT_EQ(std::filesystem::exists(autoFile() + ".bad"), c.damaged());
        EXPECT_EQ(main.messages.size(), c.damaged() ? 1u : 0u);
        // The same bytes handed over as text read the same.
        resetAll();
        EXPECT_EQ(readAutomaticLibraryText(c.bytes), c.damaged());
        expectNames(c.names);
    }
}

TEST_F(LibraryFiles, AutomaticFileSavesBackByteForByte) {
    const std::string file = std::string(1, '\0') + kOpen + everyByteRecords() + kClose;
    writeAll(autoFile(), file);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_TRUE(main.messages.empty());
    ASSERT_TRUE(saveAutomaticLibrary());
    EXPECT_EQ(readAll(autoFile()), file);
}

TEST_F(LibraryFiles, FullCategoryInTheAutomaticFileIsDamage) {
    fill(0, kItemsPerCategory);
    writeAll(autoFile(), kOpen + record('a', "ONEMORE", 0) + kClose);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_TRUE(std::filesystem::exists(autoFile() + ".bad"));
    EXPECT_EQ(main.messages.size(), 1u);
}

TEST_F(LibraryFiles, UnreadableAutomaticFileIsKeptAside) {
    std::filesystem::create_directory(autoFile());  // exists, cannot be read as a file
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_TRUE(std::filesystem::is_directory(autoFile() + ".bad"));
    EXPECT_EQ(main.messages.size(), 1u);
    EXPECT_TRUE(SectionFiles::libraryTextLoaded());
    EXPECT_TRUE(saveAutomaticLibrary());
}

// The library window's first open starts reading the automatic file while it
// builds the window: the read started ahead files nothing by itself, and
// loadAutomaticLibraryOnce then ends as it does without it, for every kind
// of file, with items in the library beforehand or without.
TEST_F(LibraryFiles, AReadStartedAheadEndsAsTheOpeningsOwnRead) {
    std::string many;
    for (int i = 0; i < 600; ++i) many += record(char('a' + i % 26), "M" + std::to_string(i), i % 32);
    struct Case {
        const char* what;
        std::function<void()> place;  // puts the automatic file in its place
        int itemsBefore;              // in category 2
    };
    auto file = [&](std::string bytes) { return [this, bytes] { writeAll(autoFile(), bytes); }; };
    const std::vector<Case> cases = {
        {"a whole library", file(kOpen + many + kClose), 0},
        {"a whole library behind items", file(kOpen + many + kClose), 3},
        {"a full category", file(kOpen + record('x', "X", 2) + kClose), kItemsPerCategory},
        {"a category above 31", file(kOpen + record('g', "GOOD", 2) + record('b', "BAD", 77) + kClose), 0},
        {"a partial record", file(kOpen + many + many.substr(0, 60) + kClose), 0},
        {"no library section", file("Kuvo Cube PRST USER>" + std::string(7400, 'u') + "<Kuvo Cube PRST USER"), 0},
        {"an empty file", file(""), 0},
        {"no file", [] {}, 0},
        {"a folder", [this] { std::filesystem::create_directory(autoFile()); }, 0},
    };
    struct Outcome {
        bool loaded;
        std::vector<std::string> items, messages, folder, log;
        bool textLoaded;
        bool operator==(const Outcome&) const = default;
    };
    auto run = [&](const Case& c, bool ahead) {
        freshAutomaticFile("");
        std::filesystem::remove_all(autoFile());
        std::filesystem::remove_all(autoFile() + ".bad");
        fill(2, c.itemsBefore);
        c.place();
        window.log.clear();
        if (ahead) {
            startAutomaticLibraryRead();
            EXPECT_EQ(categorySizes()[2], c.itemsBefore) << "nothing filed before the opening takes it";
            EXPECT_FALSE(SectionFiles::libraryTextLoaded());
        }
        Outcome o;
        o.loaded = loadAutomaticLibraryOnce();
        for (int cat = 0; cat < kCategories; ++cat)
            for (int i = 0; i < categorySizes()[cat]; ++i)
                o.items.push_back(std::to_string(cat) + " " + std::string(categoryItems()[cat][i]->Name));
        o.messages = main.messages;
        o.folder = listFolder(dir);
        o.log = window.log;
        o.textLoaded = SectionFiles::libraryTextLoaded();
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome own = run(c, false);
        EXPECT_EQ(run(c, true), own);
    }
}

TEST_F(LibraryFiles, AReadStartedAheadOfAnotherFolderIsLetGoAndReset) {
    writeAll(autoFile(), kOpen + record('a', "FIRST", 4) + kClose);
    startAutomaticLibraryRead();
    const std::string other = dir + "other/";
    std::filesystem::create_directory(other);
    writeAll(other + "kcubplib.dat", kOpen + record('b', "OTHER", 5) + kClose);
    ASSERT_TRUE(App::setPreferencesFolder(other));
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_EQ(categorySizes()[4], 0);
    ASSERT_EQ(categorySizes()[5], 1);
    EXPECT_EQ(categoryItems()[5][0]->Name, paddedName("OTHER", 50));

    // A read let go by reset files nothing later: the file is read again.
    Library::reset();
    SectionFiles::reset();
    ASSERT_TRUE(App::setPreferencesFolder(dir));
    startAutomaticLibraryRead();
    Library::reset();
    EXPECT_EQ(categorySizes()[4], 0);
    writeAll(autoFile(), kOpen + record('c', "AGAIN", 6) + kClose);
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_EQ(categorySizes()[4], 0);
    EXPECT_EQ(categorySizes()[6], 1);
}

// The quit's own save writes the automatic file only after a damaged one was
// kept aside, and only when nothing (the library window's close) wrote it
// since.
TEST_F(LibraryFiles, TheQuitSavesTheAutomaticFileOnlyWhenADamagedOneWasKeptAside) {
    const std::string sound = kOpen + record('a', "ONE", 0) + kClose;
    const std::string cut = kOpen + record('a', "ONE", 0) + "torn";
    const std::string saved = std::string(1, '\0') + sound;
    struct Case {
        const char* what;
        std::string bytes;
        bool windowSaved;          // the library window's close wrote it first
        bool written;              // by the quit's own save
    };
    const Case cases[] = {
        {"sound file", sound, false, false},
        {"damaged file", cut, false, true},
        {"damaged file, the library window saved it", cut, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshAutomaticFile(c.bytes);
        EXPECT_TRUE(loadAutomaticLibraryOnce());
        if (c.windowSaved) {
            ASSERT_TRUE(saveAutomaticLibrary());
        }
        EXPECT_EQ(saveAutomaticLibraryIfOwed(), c.written);
        EXPECT_EQ(readAll(autoFile()), c.bytes == sound ? sound : saved);
        EXPECT_FALSE(saveAutomaticLibraryIfOwed()) << "written once";
    }
}

TEST_F(LibraryFiles, DamagedAutomaticFileThatCannotBeMovedAsideIsNotSavedOver) {
    const std::string bytes = kOpen + record('a', "ONE", 0) + "torn";
    writeAll(autoFile(), bytes);
    coretest::takeEveryAsideName(autoFile());  // the rename fails
    EXPECT_TRUE(loadAutomaticLibraryOnce());
    EXPECT_EQ(main.messages, std::vector<std::string>{
                                 "The library file " + autoFile() +
                                 " could not be read in full. It is left as it is and will not be saved over; the "
                                 "library holds what could be read from it: 1 preset."});
    EXPECT_EQ(categorySizes()[0], 1);

    fill(0, 3);
    App::setQuitting(true);
    EXPECT_FALSE(saveAutomaticLibraryIfOwed());  // the quit's own save
    EXPECT_FALSE(saveAutomaticLibrary());         // the library window's close
    App::setQuitting(false);
    EXPECT_EQ(readAll(autoFile()), bytes);
    // Named in the quit's notice of files not saved.
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{autoFile()});
}

// ---- "Add Current" through the hook ----

class AddCurrent : public LibraryFiles {
protected:
    RecordingSink sink;
    std::vector<std::function<void()>> later;

    void SetUp() override {
        LibraryFiles::SetUp();
        Transport::setSink(&sink);
        UnitMsg::setMessageHeader();
        RequestTimers::setRunner([this](int, std::function<void()> fn) { later.push_back(std::move(fn)); });
    }
    void receive(const std::string& msg) {
        UnitLink::handleMessage(msg);
    }
    void runLater() {
        auto jobs = std::move(later);
        later.clear();
        for (auto& j : jobs) j();
    }
};

TEST_F(AddCurrent, EditBufferDumpLandsInTheCurrentCategory) {
    Selection::selectCategory(11);
    PendingRequests::requestLibraryAdd();
    const std::string block = dumps::presetBlock(3, H("0C 0D 0E 0F 10 11"));
    receive(dumps::preset(0x0B, block));
    ASSERT_EQ(categorySizes()[11], 1);
    EXPECT_EQ(categoryItems()[11][0]->Data, Packing::pack(block));
    EXPECT_EQ(categoryItems()[11][0]->Name, "ABCDEF");
    EXPECT_EQ(categoryItems()[11][0]->Category, 11);
    EXPECT_NE(categoryItems()[11][0], UnitData::editBufferPreset());
    EXPECT_EQ(window.rows.size(), 1u);
    // A second dump without a second press adds nothing.
    receive(dumps::preset(0x0B, block));
    EXPECT_EQ(categorySizes()[11], 1);
}

TEST_F(AddCurrent, FullCategoryIsToldAfterTheDump) {
    CategoryNames::rename(11, "Dance");
    Selection::selectCategory(11);
    fill(11, kItemsPerCategory);
    PendingRequests::requestLibraryAdd();
    receive(dumps::preset(0x0B, dumps::presetBlock(3)));
    EXPECT_EQ(categorySizes()[11], kItemsPerCategory);
    EXPECT_TRUE(main.messages.empty());  // nothing modal inside the MIDI handler
    runLater();
    EXPECT_EQ(main.messages, std::vector<std::string>{"The category Dance is full (5001 presets); 1 not added."});
}

}  // namespace
