// Map files: the byte layout, reading whole or not at all, the default map in
// the preferences folder, the dialogs and the File menu commands.
#include "ResetAll.h"
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingView.h"
#include "core/App.h"
#include "core/Files.h"

#include "CoreTestSupport.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace ControllerMap;
namespace fs = std::filesystem;

namespace {

const std::string kHead = "Controller Map ";

struct FakeControllerMappingWindow : ControllerMappingView {
    int displays = 0;
    void showMap() override { ++displays; }
};

class MapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = coretest::scratch();
        restart();
    }
    // Every module at its start, the preferences folder and the dialogs set.
    void restart() {
        resetAll();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        Files::FileDialogs::set(&dialogs);
    }
    void TearDown() override { resetAll(); }

    // Every row and field differs from its neighbours, hidden slots included.
    static void pattern() {
        for (int r = 0; r < kRows; ++r) {
            setRowController(r, (r * 5 + 3) % 128);
            setRowChannel(r, r % 16);
            for (int s = 0; s < kSlots; ++s) setRowTarget(r, s, (r + 7 * s) % 25);
            setRowOn(r, r % 2 == 1);
        }
    }
    // A valid file's bytes for the pattern, with its leading 00.
    static std::string patternFile() {
        pattern();
        return std::string(1, '\0') + MapContent();
    }

    std::string dir;
    coretest::ViewGuard view;
    FakeControllerMappingWindow window;
    ScopedView<ControllerMappingView> windowReg{window};
    coretest::FakeDialogs dialogs;
    std::vector<std::string>& messages() { return view.view.messages; }
    std::vector<std::string>& status() { return view.view.status; }
};

}  // namespace

TEST_F(MapFiles, AnEmptyMapIs912Bytes) {
    ASSERT_TRUE(saveMapFile(dir + "empty.ccm"));
    EXPECT_EQ(coretest::readAll(dir + "empty.ccm"), std::string(1, '\0') + kHead + std::string(896, '\0'));
}

TEST_F(MapFiles, RowsAreWrittenInOrderAndReadBackWhole) {
    pattern();
    setRowController(0, 7), setRowChannel(0, 0), setRowTarget(0, 0, 24), setRowOn(0, true);
    setRowTarget(0, 1, 0), setRowTarget(0, 2, 0), setRowTarget(0, 3, 0);
    setRowController(127, 127), setRowChannel(127, 15), setRowOn(127, true);
    setRowTarget(127, 0, 1), setRowTarget(127, 1, 2), setRowTarget(127, 2, 3), setRowTarget(127, 3, 24);
    const std::string saved = MapContent();
    ASSERT_TRUE(saveMapFile(dir + "map.ccm"));
    const std::string file = coretest::readAll(dir + "map.ccm");
    ASSERT_EQ(file.size(), 912u);
    EXPECT_EQ(file.substr(0, 16), std::string(1, '\0') + kHead);
    EXPECT_EQ(file.substr(16, 7), std::string("\x07\x00\x18\x00\x00\x00\x01", 7));
    EXPECT_EQ(file.substr(16 + 7 * 127), std::string("\x7F\x0F\x01\x02\x03\x18\x01", 7));

    runFileCommand(2);
    EXPECT_EQ(MapContent(), kHead + std::string(896, '\0'));
    window.displays = 0;
    ASSERT_TRUE(loadMapFile(dir + "map.ccm"));
    EXPECT_EQ(MapContent(), saved);
    EXPECT_EQ(window.displays, 1);
    EXPECT_TRUE(messages().empty());
}

// The edits keep every field in the range a map file can hold: an edit of a
// row or slot outside the map, or with a value its field cannot hold, changes
// nothing, and such a row or slot reads 0.
TEST_F(MapFiles, EditsOutsideTheMapOrAFieldsRangeChangeNothing) {
    pattern();
    const std::string before = MapContent();
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"controller of row -1", [] { setRowController(-1, 5); }},
        {"controller of row 128", [] { setRowController(kRows, 5); }},
        {"controller -1", [] { setRowController(4, -1); }},
        {"controller 128", [] { setRowController(4, 128); }},
        {"channel of row 128", [] { setRowChannel(kRows, 5); }},
        {"channel -1", [] { setRowChannel(4, -1); }},
        {"channel 16", [] { setRowChannel(4, 16); }},
        {"target of row 128", [] { setRowTarget(kRows, 0, 5); }},
        {"target of slot -1", [] { setRowTarget(4, -1, 5); }},
        {"target of slot 4", [] { setRowTarget(4, kSlots, 5); }},
        {"target -1", [] { setRowTarget(4, 0, -1); }},
        {"target 25", [] { setRowTarget(4, 0, kMaxSlot + 1); }},
        {"on/off of row -1", [] { setRowOn(-1, true); }},
        {"toggle of row 128", [] { toggleRowOn(kRows); }},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        EXPECT_EQ(MapContent(), before) << what;
    }
    EXPECT_EQ(rowController(-1), 0);
    EXPECT_EQ(rowChannel(kRows), 0);
    EXPECT_EQ(rowTarget(4, kSlots), 0);
    EXPECT_EQ(rowTarget(kRows, 0), 0);
    EXPECT_EQ(rowOn(kRows), 0);
}

TEST_F(MapFiles, TheHeaderIsFoundWhereverItStarts) {
    const std::string file = patternFile();
    const std::string want = MapContent();
    const std::pair<const char*, std::string> accepted[] = {
        {"without the leading 00 (911 bytes)", file.substr(1)},
        {"bytes after the last record", file + "trailing"},
    };
    for (const auto& [what, bytes] : accepted) {
        restart();
        coretest::writeAll(dir + "a.ccm", bytes);
        EXPECT_TRUE(loadMapFile(dir + "a.ccm")) << what;
        EXPECT_EQ(MapContent(), want) << what;
    }
}

TEST_F(MapFiles, AFileThatHoldsNoMapIsRefusedWhole) {
    const std::string good = patternFile();
    const auto withByte = [&](std::size_t at, char v) {
        std::string b = good;
        b[at] = v;
        return b;
    };
    constexpr std::size_t rec = 16;  // row 0's record in a file with its 00
    const std::pair<const char*, std::optional<std::string>> refused[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"19 bytes", good.substr(0, 19)},
        {"no header", withByte(9, 'm')},
        {"895 record bytes", good.substr(0, 16 + 895)},
        {"controller 128", withByte(rec + 7 * 5, '\x80')},
        {"channel 16", withByte(rec + 7 * 127 + 1, 16)},
        {"slot 0 at 25", withByte(rec + 2, 25)},
        {"hidden slot 3 at 25", withByte(rec + 7 * 64 + 5, 25)},
        {"on/off 2", withByte(rec + 7 * 23 + 6, 2)},
    };
    for (const auto& [what, bytes] : refused) {
        restart();
        const std::string path = dir + "bad.ccm";
        fs::remove(path);
        if (bytes) coretest::writeAll(path, *bytes);
        for (int r = 0; r < kRows; ++r) setRowController(r, 9);  // the map in memory, which must survive
        const std::string before = MapContent();
        messages().clear();
        status().clear();
        window.displays = 0;

        EXPECT_FALSE(loadMapFile(path)) << what;
        EXPECT_EQ(MapContent(), before) << what;
        EXPECT_EQ(messages(), std::vector<std::string>{"This file holds no controller map and was not loaded:\n" + path})
            << what;
        EXPECT_EQ(status(), std::vector<std::string>{"File not loaded"}) << what;
        EXPECT_EQ(window.displays, 0) << what;
    }
}

TEST_F(MapFiles, AnUnreadableFileIsRefused) {
    fs::create_directory(dir + "folder.ccm");
    pattern();
    const std::string before = MapContent();
    EXPECT_FALSE(loadMapFile(dir + "folder.ccm"));
    EXPECT_EQ(MapContent(), before);
    EXPECT_EQ(messages(), std::vector<std::string>{"This file could not be read and was not loaded:\n" + dir + "folder.ccm"});
}

// ---- The default map ----

TEST_F(MapFiles, TheDefaultMapLoadsAndSaves) {
    const std::string file = patternFile();
    const std::string want = MapContent();
    coretest::writeAll(dir + "defult._cc", file);
    restart();
    // As the window's opening and close call it, by path.
    EXPECT_TRUE(loadMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(MapContent(), want);
    EXPECT_EQ(window.displays, 1);
    runFileCommand(2);
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), file);  // New touches no file
    EXPECT_TRUE(saveMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), std::string(1, '\0') + kHead + std::string(896, '\0'));
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapFiles, AMissingOrEmptyDefaultMapIsAFirstRun) {
    for (bool empty : {false, true}) {
        restart();
        fs::remove(dir + "defult._cc");
        if (empty) coretest::writeAll(dir + "defult._cc", "");
        setRowController(3, 21);
        EXPECT_FALSE(LoadDefaultMap());
        EXPECT_EQ(rowController(3), 21);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(coretest::listFolder(dir), empty ? std::vector<std::string>{"defult._cc"} : std::vector<std::string>{});
        EXPECT_TRUE(SaveDefaultMap());
        EXPECT_EQ(coretest::readAll(dir + "defult._cc").size(), 912u);
    }
}

TEST_F(MapFiles, ARefusedDefaultMapIsKeptAsideAndTheUserTold) {
    const std::string damaged = std::string(1, '\0') + kHead + std::string(40, '\x7F');
    coretest::writeAll(dir + "defult._cc", damaged);
    setRowController(3, 21);
    EXPECT_FALSE(loadMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(rowController(3), 21);
    EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"defult._cc", "defult._cc.bad"}));
    EXPECT_EQ(coretest::readAll(dir + "defult._cc.bad"), damaged);
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), damaged) << "the file stays until a map is saved there";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(dir + "defult._cc.bad"), std::string::npos) << messages()[0];
    EXPECT_TRUE(status().empty());

    // The close writes a new default map beside the kept one.
    EXPECT_TRUE(saveMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(coretest::readAll(dir + "defult._cc.bad"), damaged);
    EXPECT_EQ(coretest::readAll(dir + "defult._cc").size(), 912u);
    // The next opening reads it without a word.
    EXPECT_TRUE(LoadDefaultMap());
    EXPECT_EQ(messages().size(), 1u);
}

// The map cannot take the place of a damaged default map kept aside (no room
// left on the disk): the damaged file, kept aside as a copy, is left in its
// place, the quit's notice says so, nothing later in the run writes over it,
// and the next start tells it again.
TEST_F(MapFiles, ADamagedDefaultMapStaysInItsPlaceWhenTheMapCannotBeWritten) {
    const std::string damaged = std::string(1, '\0') + kHead + std::string(40, '\x7F');
    coretest::writeAll(dir + "defult._cc", damaged);
    EXPECT_FALSE(LoadDefaultMap());
    ASSERT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"defult._cc", "defult._cc.bad"}));
    const std::vector<std::string> notice = messages();
    App::setQuitting(true);
    {
        FileSizeLimit noRoom(100);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(SaveDefaultMap());
    }
    EXPECT_FALSE(SaveDefaultMap()) << "written over later in the run";
    App::setQuitting(false);
    EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"defult._cc", "defult._cc.bad"}));
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), damaged);
    EXPECT_EQ(App::takeKeptAsideAtQuit(),
              std::vector<std::string>{"The damaged file " + dir + "defult._cc was left as it is, with its copy kept as " +
                                       dir + "defult._cc.bad; the next start reads what can be read from it again."});

    restart();
    messages().clear();
    EXPECT_FALSE(LoadDefaultMap());
    EXPECT_EQ(messages(), notice);
}

// Every name the damaged file could be kept under is taken: it stays where it
// is, the user is told once, and no close writes over it.
TEST_F(MapFiles, ADefaultMapThatCannotBeMovedAsideIsNeverSavedOver) {
    for (int n = 0; n < Files::kKeepAsideNames; ++n)
        coretest::writeAll(dir + "defult._cc.bad" + (n == 0 ? std::string() : "." + std::to_string(n)), "x");
    const std::string damaged = std::string(1, '\0') + kHead + std::string(40, '\x7F');
    coretest::writeAll(dir + "defult._cc", damaged);
    setRowController(3, 21);

    EXPECT_FALSE(loadMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(rowController(3), 21);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(dir + "defult._cc"), std::string::npos) << messages()[0];
    EXPECT_FALSE(saveMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), damaged);
    // Refused at quit, it is named in the quit's notice of files not saved.
    EXPECT_TRUE(App::takeNotSavedAtQuit().empty());
    App::setQuitting(true);
    EXPECT_FALSE(SaveDefaultMap());
    App::setQuitting(false);
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{App::preferencesFolder() + "defult._cc"});
    // The next opening neither reads it nor tells the user again.
    EXPECT_FALSE(LoadDefaultMap());
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(rowController(3), 21);
    EXPECT_EQ(coretest::readAll(dir + "defult._cc"), damaged);
}

TEST_F(MapFiles, WithoutAPreferencesFolderTheDefaultMapIsNeitherReadNorWritten) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    App::setPreferencesFolder("");
    coretest::writeAll(dir + "defult._cc", patternFile());
    resetAll();
    EXPECT_EQ(DefaultMapPath(), "");
    EXPECT_FALSE(loadMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_EQ(rowController(1), 0);
    fs::remove(dir + "defult._cc");
    EXPECT_FALSE(saveMapFile(App::preferencesFolder() + "defult._cc"));
    EXPECT_FALSE(fs::exists(dir + "defult._cc"));
    EXPECT_TRUE(messages().empty());
    fs::current_path(cwd);
}

// ---- Failed writes ----

TEST_F(MapFiles, AFailedWriteIsReported) {
    const std::string path = dir + "no/folder/x.ccm";
    EXPECT_FALSE(saveMapFile(path));
    EXPECT_EQ(status(), std::vector<std::string>{"File not saved: " + path});

    // While the program quits there is no status line to read it.
    status().clear();
    App::setQuitting(true);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saveMapFile(path));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("File not saved: " + path), std::string::npos) << err;
    EXPECT_TRUE(status().empty());
}

// ---- Dialogs and the File menu ----

TEST_F(MapFiles, SaveCCMapThroughTheDialog) {
    pattern();
    const std::string want = std::string(1, '\0') + MapContent();
    struct Case {
        std::optional<std::string> answer;
        std::vector<std::string> files;  // the folder afterwards
    } cases[] = {
        {dir + "mymap", {"mymap.ccm"}},
        {dir + "MAP.CCM", {"MAP.CCM"}},
        {std::nullopt, {}},
    };
    for (const Case& c : cases) {
        for (const auto& f : coretest::listFolder(dir)) fs::remove(dir + f);
        dialogs.answer = c.answer;
        dialogs.asked.clear();
        runFileCommand(1);
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{"save|Save Control Map Template|application/kuvocube ccm|.ccm"});
        EXPECT_EQ(coretest::listFolder(dir), c.files);
        for (const auto& f : c.files) EXPECT_EQ(coretest::readAll(dir + f), want) << f;
    }
    EXPECT_EQ(status().back(), "File not saved");
}

TEST_F(MapFiles, LoadCCMapThroughTheDialog) {
    coretest::writeAll(dir + "mine.ccm", patternFile());
    const std::string want = MapContent();
    restart();
    dialogs.answer = dir + "mine.ccm";
    runFileCommand(0);
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open|Load Control Map Template|application/kuvocube ccm|.ccm"});
    EXPECT_EQ(MapContent(), want);
    EXPECT_EQ(window.displays, 1);
}

// A chosen path of 4 characters or a cancel: no file is touched, the map
// stays, no message box.
TEST_F(MapFiles, DialogAnswersThatDoNothing) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const std::optional<std::string> answers[] = {".ccm", std::nullopt};
    for (const auto& answer : answers) {
        dialogs.answer = answer;
        setRowController(2, 33);
        runFileCommand(0);
        runFileCommand(1);
        EXPECT_EQ(rowController(2), 33);
        EXPECT_TRUE(coretest::listFolder(dir).empty());
        EXPECT_TRUE(messages().empty());
    }
    EXPECT_EQ(window.displays, 0);
    fs::current_path(cwd);
}

TEST_F(MapFiles, NewCCMapEmptiesEveryRow) {
    pattern();
    setMappingOn(true);
    runFileCommand(2);
    EXPECT_EQ(MapContent(), kHead + std::string(896, '\0'));
    EXPECT_TRUE(mappingOn());  // the switch is no part of the map
    EXPECT_EQ(window.displays, 1);
    EXPECT_TRUE(coretest::listFolder(dir).empty());
    runFileCommand(3);
    EXPECT_EQ(window.displays, 1);
}
