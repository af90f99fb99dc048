// Every automatic file of the preferences folder, read at a start and written
// at a quit: a damaged one stays where the next start reads it until what was
// read from it has been saved in its place, also when a run ends without its
// quit (killed); one that changed on disk while the program ran is kept aside
// before the quit saves over it.
#include "CoreTestSupport.h"
#include "MountedFileSystem.h"
#include "ResetAll.h"
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/BankTransfer.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "templates/Templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file of megabytes is read on a thread of its own while the new file is
// written, and what the read found is seen to before the new file takes its
// place: a change is kept whole while the old file still stands there, and a
// touch alone is no change. A write that fails before it comes to replace
// the file still has the change kept.
TEST_F(AutomaticFiles, ALargeFileIsComparedWhileTheNewOneIsWritten) {
    const std::string dir = base + "large/";
    const std::string path = dir + "kcubplib.dat";
    std::string read(3u << 20, '\0');
    for (std::size_t i = 0; i < read.size(); ++i) read[i] = static_cast<char>(i * 7 / 5);
    std::string other = read;
    other[other.size() - 2] ^= 1;
    const std::string fresh(2u << 20, 'n');
    struct Case {
        const char* what;
        std::function<void()> change;
        bool writeFails;  // the write fails before it comes to the rename
        bool keptAside;
    };
    const Case cases[] = {
        {"only its times changed",
         [&] {
             const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         false, false},
        {"a byte near its end changed", [&] { writeAll(path, other); }, false, true},
        {"a byte near its end changed, the write failing", [&] { writeAll(path, other); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeAll(path, read);
        Files::AutomaticFile file;
        ASSERT_EQ(file.read(path), read);
        c.change();
        const std::string found = readAll(path);

        bool asked = false, keptWhileTheOldStood = false;
        const bool saved = file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& before) {
            if (c.writeFails) return false;
            return AtomicFile::writeWhole(path, fresh, &written, [&] {
                asked = true;
                const bool go = before();
                keptWhileTheOldStood = readAll(path) == found && fs::exists(path + ".changed");
                return go;
            });
        });
        EXPECT_EQ(saved, !c.writeFails);
        EXPECT_EQ(asked, !c.writeFails);
        EXPECT_EQ(readAll(path), c.writeFails ? found : fresh);
        if (c.keptAside) {
            EXPECT_EQ(keptWhileTheOldStood, asked);
            EXPECT_EQ(readAll(path + ".changed"), found);
            EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubplib.dat", "kcubplib.dat.changed"}));
        } else {
            EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubplib.dat"});
        }
    }
}

// ---- File systems with coarse times ----

// A file's times alone tell that it was not written since it was seen only
// where they are older than the moment it was seen, by the stamps of its file
// system, and its change time is no copy of its modification time.
TEST(UntouchedTimes, OnlyTimesOlderThanTheReadAndAChangeTimeOfTheirOwnTell) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    constexpr std::int64_t kRead = 1'800'000'000 * kSecond;  // the read's stamp, a whole second
    struct Case {
        const char* what;
        std::int64_t modified;
        std::int64_t changed;
        std::optional<std::int64_t> seenAt;
        bool tells;
    };
    const Case cases[] = {
        {"written two seconds before the read, its mode changed a second before", kRead - 2 * kSecond,
         kRead - kSecond, kRead, true},
        {"both a nanosecond older than the read's stamp", kRead - 2, kRead - 1, kRead, true},
        {"its mode changed in the read's second (whole-second times)", kRead - kSecond, kRead, kRead, false},
        {"its modification time in the read's second, its change time older", kRead, kRead - 2 * kSecond, kRead,
         false},
        {"written in the read's second (whole-second times)", kRead, kRead, kRead, false},
        {"the change time equal to the modification time, both older (one that follows it, as FAT's)",
         kRead - 4 * kSecond, kRead - 4 * kSecond, kRead, false},
        {"times after the read's (a file system's clock behind them)", kRead + kSecond, kRead + 2 * kSecond, kRead,
         false},
        {"the moment of the read not known (no file could be made beside it)", kRead - 2 * kSecond, kRead - kSecond,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files::FileState seen;
        seen.present = true;
        seen.modifiedNs = c.modified;
        seen.changedNs = c.changed;
        seen.seenAtNs = c.seenAt;
        EXPECT_EQ(Files::timesTellUntouched(seen), c.tells);
    }
}

namespace {

enum Outcome { Kept = 0, NotKept = 1, NotSaved = 2, FalseAlarm = 3, NeverStaged = 4 };

// In folder, on a file system with coarse times: a file read as an automatic
// file and saved again with nothing done to it in between is saved without
// a copy; one that another program wrote other bytes of the same size into,
// in place, putting its times back, so that the file, its size and both times
// are as they were at the read, is kept as ".changed" first. With oldTimes
// the file's times are put back to 2010 before the read, clearly older than
// the read; else they are the write's, and the change comes in the same
// second. Tried again where a new second began before the change was done.
Outcome saveAfterAChangeInTheSameTimes(const std::string& folder, bool oldTimes) {
    const std::string path = folder + "kcub.dat";
    const std::string read = "the presets as read\n";
    std::string other = read;
    for (char& c : other) c = static_cast<char>(c ^ 0x55);
    const auto newFile = [&] {
        ::unlink(path.c_str());
        ::unlink((path + ".changed").c_str());
        writeAll(path, read);
        if (oldTimes) {
            const struct timespec times[2] = {{1'262'304'000, 0}, {1'262'304'000, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    };
    const auto save = [&](Files::AutomaticFile& file) {
        return file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
            return AtomicFile::saveFile(path, "new", &written, beforeReplacing);
        });
    };

    newFile();
    Files::AutomaticFile untouched;
    if (untouched.read(path) != read) return NotSaved;
    if (!save(untouched)) return NotSaved;
    if (::access((path + ".changed").c_str(), F_OK) == 0) return FalseAlarm;

    for (int attempt = 0; attempt < 100; ++attempt) {
        newFile();
        struct stat before {};
        if (::stat(path.c_str(), &before) != 0) return NotSaved;
        Files::AutomaticFile file;
        if (file.read(path) != read) return NotSaved;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::pwrite(fd, other.data(), other.size(), 0) != static_cast<ssize_t>(other.size())) return NotSaved;
        ::close(fd);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        struct stat after {};
        if (::stat(path.c_str(), &after) != 0) return NotSaved;
        if (!mountedfs::sameFileAndTimes(before, after)) continue;
        if (!save(file)) return NotSaved;
        return readAll(path + ".changed") == other ? Kept : NotKept;
    }
    return NeverStaged;
}

// A file system with coarse times, on which a child process saves as above.
struct CoarseFileSystem {
    mountedfs::Kind system;
    bool oldTimes;
};

void expectAChangeInTheSameTimesKeptOn(const CoarseFileSystem& coarse) {
    const mountedfs::Run run = mountedfs::runOn(
        coarse.system, [&](const std::string& folder) { return saveAfterAChangeInTheSameTimes(folder, coarse.oldTimes); });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    ASSERT_EQ(run.failed, "");
    if (run.exitCode == NeverStaged)
        GTEST_SKIP() << "on " << coarse.system.kind << " the change never kept the file's times in 100 tries";
    EXPECT_EQ(run.exitCode, Kept) << "1: another program's bytes not kept aside, 2: not saved, 3: a copy kept of a file nothing changed";
}

class CoarseTimes : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    coretest::ViewGuard view;
};

}  // namespace

// ext3 with 128-byte inodes keeps whole seconds: a write in place in the
// second of the read, its modification time put back, leaves both times as
// the read saw them.
TEST_F(CoarseTimes, AChangeInTheSecondOfTheReadIsKeptAsideOnWholeSecondTimes) {
    expectAChangeInTheSameTimesKeptOn({{"ext3", {"mkfs.ext3", "-q", "-F", "-I", "128"}}, false});
}

// FAT's change time follows its modification time: a write in place whose
// times are put back (touch -r) leaves both as the read saw them, however
// long after the read it came.
TEST_F(CoarseTimes, AChangeWhoseTimesArePutBackIsKeptAsideOnFat) {
    expectAChangeInTheSameTimesKeptOn({{"vfat", {"mkfs.vfat"}}, true});
}
