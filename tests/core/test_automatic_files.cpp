// Every automatic file of the preferences folder, read at a start and written
// at a quit: a damaged one stays where the next start reads it until what was
// read from it has been saved in its place, also when a run ends without its
// quit (killed); one that changed on disk while the program ran is kept aside
// before the quit saves over it.
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "templates/Templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
namespace fs = std::filesystem;

namespace {

// One automatic file and what a run does with it.
struct Kind {
    std::string file;
    // The start's read of the file: what the user was told of it.
    std::function<std::string(coretest::RecordingView&)> start;
    // The quit's write of the file.
    std::function<bool()> quit;
    // What the program holds that came from the file.
    std::function<std::string()> held;
    // A damaged file that still holds data the program can read.
    std::function<std::string()> damaged;
};

std::string told(coretest::RecordingView& view) {
    std::string text;
    for (const std::string& m : view.messages) text += m + "\n";
    view.messages.clear();
    return text;
}

// A data file whose user bank lost a byte: the names of the user presets are
// still read.
std::string damagedDataFile() {
    SectionFiles::loadBanks("");
    UnitData::renamePreset(Bank::User, 2, "SURVIVOR");
    std::string file = std::string(1, '\0') + SectionFiles::buildSection("", "UPB") +
                       SectionFiles::buildSection("", "FPB") + SectionFiles::buildSection("", "UPNB") +
                       SectionFiles::buildSection("", "FPNB");
    file.erase(100, 1);
    UnitData::reset();
    return file;
}

// A library cut inside its 40th record: 39 presets are read.
std::string damagedLibrary() {
    std::string records;
    for (int i = 0; i < 40; ++i)
        records += std::string(74, static_cast<char>('a' + i % 26)) + Library::paddedName("R" + std::to_string(i), 50) +
                   static_cast<char>(i % 32);
    return (std::string(1, '\0') + "Kuvo Cube PRESETLIB>" + records).substr(0, 1 + 20 + 39 * 125 + 60);
}

std::string libraryHeld() {
    int32_t n = 0;
    for (int32_t size : Library::categorySizes()) n += size;
    const PresetRef& first = Library::categoryItems()[0][0];
    return std::to_string(n) + " presets, first " + (first ? first->Name : std::string("none"));
}

// A template file of kind cut inside its 4th template: 3 are read.
std::string damagedTemplates(TemplateKind kind, const std::string& tag) {
    std::string body;
    for (int i = 1; i <= 4; ++i)
        body += std::string(static_cast<std::size_t>(Templates::FindKind(kind)->dataLen), '\x01') +
                Library::paddedName("T" + std::to_string(i), 50);
    return std::string(1, '\0') + "Kuvo Cube " + tag + ">" + body.substr(0, body.size() - 40);
}

std::string templatesHeld(TemplateKind kind) {
    std::string text = std::to_string(TemplateStore::entryCount(kind)) + " templates";
    for (int i = 0; i < TemplateStore::entryCount(kind); ++i) text += "|" + TemplateStore::entries(kind)[std::size_t(i)];
    return text;
}

Kind templateKind(const std::string& file, TemplateKind kind, const std::string& tag) {
    return {file,
            [kind](coretest::RecordingView& v) {
                Templates::loadAutomaticTemplates(kind);
                return told(v);
            },
            [kind] { return Templates::saveAutomaticTemplates(kind); },
            [kind] { return templatesHeld(kind); },
            [kind, tag] { return damagedTemplates(kind, tag); }};
}

std::vector<Kind> kinds() {
    return {
        {"kcub.dat", [](coretest::RecordingView&) { return SectionFiles::loadAutomaticDataFile(); },
         SectionFiles::saveAutomaticDataFile,
         [] { return UnitData::presetBanks()[Bank::User][2]->Name; }, damagedDataFile},
        {"kcubed.ini",
         [](coretest::RecordingView&) {
             App::readSettings();
             return App::settingsNotice();
         },
         App::writeSettings, [] { return std::to_string(BankTransfer::receiveInterval()); },
         [] {
             std::string lines = "a\nb\n7 x\n";
             for (int i = 4; i <= 56; ++i) lines += "0\n";
             return lines;
         }},
        {"kcubplib.dat",
         [](coretest::RecordingView& v) {
             Library::loadAutomaticLibraryOnce();
             return told(v);
         },
         Library::saveAutomaticLibrary, libraryHeld, damagedLibrary},
        templateKind("kcubamp.dat", TemplateKind::Amp, "AMP TEMPL"),
        templateKind("kcubfx.dat", TemplateKind::Effect, "EFF TEMPL"),
        templateKind("kcubdly.dat", TemplateKind::Delay, "DLY TEMPL"),
        templateKind("kcubrev.dat", TemplateKind::Reverb, "REV TEMPL"),
        {"defult._cc",
         [](coretest::RecordingView& v) {
             ControllerMap::LoadDefaultMap();
             return told(v);
         },
         ControllerMap::SaveDefaultMap, [] { return std::to_string(ControllerMap::rowController(3)); },
         [] { return std::string(1, '\0') + "Controller Map " + std::string(40, '\x7F'); }},
    };
}

class AutomaticFiles : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    // A folder of its own for the kind's file.
    std::string folderFor(const Kind& kind) {
        const std::string dir = base + kind.file + "/";
        fs::create_directories(dir);
        return dir;
    }
    // A new run of the program on dir: every module at its start, templates
    // saved at quit.
    void newRun(const std::string& dir) {
        resetAll();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
        view.view.messages.clear();
    }
    // The quit's write, and what the quit tells of files kept aside.
    std::vector<std::string> quitWrites(const Kind& kind, bool& written) {
        App::setQuitting(true);
        written = kind.quit();
        App::setQuitting(false);
        return App::takeKeptAsideAtQuit();
    }

    std::string base = coretest::scratch();
    coretest::ViewGuard view;
};

std::string changedOnDisk(const std::string& path) {
    return "The file " + path +
           " changed on disk while KuvoCubeSE ran (another program wrote it, or a file was copied over it).";
}

}  // namespace

// A damaged file, a start that tells of it and reads what it can, then a run
// that ends without its quit (killed, a crash, a power cut): the next start
// finds the damaged file where it was, reads the same from it and tells the
// same, naming the same copy. Its quit then saves what was read in its place.
TEST_F(AutomaticFiles, AKilledRunLeavesTheDamagedFileWhereTheNextStartReadsItAgain) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.file);
        const std::string dir = folderFor(kind);
        const std::string path = dir + kind.file;
        newRun(dir);
        const std::string damaged = kind.damaged();
        writeAll(path, damaged);
        const std::string toldFirst = kind.start(view.view);
        const std::string heldFirst = kind.held();
        ASSERT_NE(toldFirst.find("kept as " + path + ".bad"), std::string::npos) << toldFirst;

        newRun(dir);  // killed: no quit
        EXPECT_EQ(kind.start(view.view), toldFirst);
        EXPECT_EQ(kind.held(), heldFirst);
        EXPECT_EQ(readAll(path), damaged);
        EXPECT_EQ(readAll(path + ".bad"), damaged);
        EXPECT_EQ(listFolder(dir), (std::vector<std::string>{kind.file, kind.file + ".bad"}));

        bool written = false;
        EXPECT_EQ(quitWrites(kind, written), std::vector<std::string>{});
        EXPECT_TRUE(written);
        newRun(dir);
        EXPECT_EQ(kind.start(view.view), "");
        EXPECT_EQ(kind.held(), heldFirst);
        EXPECT_EQ(readAll(path + ".bad"), damaged);
        EXPECT_EQ(listFolder(dir), (std::vector<std::string>{kind.file, kind.file + ".bad"}));
    }
}

namespace {

// Something another program, or the user, does to the file while the program
// runs; what it leaves at path is returned.
struct Change {
    const char* what;
    bool absentAtStart;  // no file at the start, the change makes one
    std::function<std::string(const std::string& path)> make;
    bool keptAside;  // what it leaves there holds other bytes than the run saw
};

const std::string kOther = "written by another program\n";

std::vector<Change> changes() {
    return {
        {"other bytes written into it", false,
         [](const std::string& path) {
             writeAll(path, kOther);
             return kOther;
         },
         true},
        {"a backup copied over it", false,
         [](const std::string& path) {
             writeAll(path + ".backup", kOther);
             fs::rename(path + ".backup", path);
             return kOther;
         },
         true},
        {"other bytes of the same size written into it, its times put back", false,
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             std::string bytes = readAll(path);
             for (char& c : bytes) c = static_cast<char>(c ^ 0x55);
             writeAll(path, bytes);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
             return bytes;
         },
         true},
        {"no file at the start, one put there", true,
         [](const std::string& path) {
             writeAll(path, kOther);
             return kOther;
         },
         true},
        {"only its times and mode changed", false,
         [](const std::string& path) {
             ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
             ::chmod(path.c_str(), 0640);
             return readAll(path);
         },
         false},
        {"its own bytes copied over it", false,
         [](const std::string& path) {
             const std::string bytes = readAll(path);
             writeAll(path + ".backup", bytes);
             fs::rename(path + ".backup", path);
             return bytes;
         },
         false},
        {"no file at the start, an empty one put there", true,
         [](const std::string& path) {
             writeAll(path, "");
             return std::string();
         },
         false},
        {"removed", false,
         [](const std::string& path) {
             fs::remove(path);
             return std::string();
         },
         false},
    };
}

}  // namespace

// A file that changed on disk while the program ran: what is found there is
// kept as <file>.changed before the quit saves over it, and the quit's notice
// says so. A file whose bytes are what the run read is no change, whatever
// was done to it.
TEST_F(AutomaticFiles, AFileChangedOnDiskIsKeptAsideBeforeTheQuitSavesOverIt) {
    for (const Kind& kind : kinds()) {
        for (const Change& change : changes()) {
            SCOPED_TRACE(kind.file + ": " + change.what);
            const std::string dir = folderFor(kind);
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string path = dir + kind.file;
            bool written = false;
            if (!change.absentAtStart) {
                newRun(dir);  // an earlier run wrote the file
                kind.start(view.view);
                quitWrites(kind, written);
                ASSERT_TRUE(written);
            }
            newRun(dir);
            EXPECT_EQ(kind.start(view.view), "");
            const std::string found = change.make(path);

            const std::vector<std::string> toldAtQuit = quitWrites(kind, written);
            EXPECT_TRUE(written);
            EXPECT_TRUE(App::takeNotSavedAtQuit().empty());
            EXPECT_TRUE(view.view.messages.empty());
            if (change.keptAside) {
                EXPECT_EQ(toldAtQuit, std::vector<std::string>{changedOnDisk(path) +
                                                               " What was found there was kept as " + path +
                                                               ".changed."});
                EXPECT_EQ(readAll(path + ".changed"), found);
                EXPECT_NE(readAll(path), found);
                EXPECT_EQ(listFolder(dir), (std::vector<std::string>{kind.file, kind.file + ".changed"}));
            } else {
                EXPECT_EQ(toldAtQuit, std::vector<std::string>{});
                EXPECT_EQ(listFolder(dir), std::vector<std::string>{kind.file});
            }
        }
    }
}

// Every name the changed file could be kept under is taken: it is left as it
// is, and the quit's notice says so and names it among the files not saved.
TEST_F(AutomaticFiles, AChangedFileThatCannotBeKeptAsideIsLeftAsItIs) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.file);
        const std::string dir = folderFor(kind);
        const std::string path = dir + kind.file;
        newRun(dir);
        kind.start(view.view);
        for (int n = 0; n < Files::kKeepAsideNames; ++n)
            writeAll(path + ".changed" + (n == 0 ? std::string() : "." + std::to_string(n)), "taken");
        writeAll(path, kOther);

        bool written = true;
        EXPECT_EQ(quitWrites(kind, written),
                  std::vector<std::string>{changedOnDisk(path) +
                                           " What was found there could not be kept aside, so it was left as it is."});
        EXPECT_FALSE(written);
        EXPECT_EQ(readAll(path), kOther);
        const std::vector<std::string> notSaved = App::takeNotSavedAtQuit();
        EXPECT_NE(std::find(notSaved.begin(), notSaved.end(), path), notSaved.end());
    }
}
