// Whole runs of the program on its own application object: splash, open step,
// main window, quit and close step, with the settings and data files of a
// fresh preferences folder; and the rule that an error no handler catches
// leaves the program running.
#include "AppRunKit.h"
#include "FailingFolderSync.h"
#include "FileSizeLimit.h"
#include "PermissionsBind.h"
#include "ProgramCopy.h"
#include "ResetAll.h"
#include "StuckReaderGuard.h"
#include "app/AppQt.h"
#include "app/PreferencesLock.h"
#include "app/Splash.h"
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingWindow.h"
#include "controls/Pictures.h"
#include "controls/ControlFaces.h"
#include "controls/ListBox.h"
#include "core/App.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/SectionFiles.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "library/LibraryWindow.h"
#include "midi/MidiDeviceSetupWindow.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"
#include "protocol/UnitMsg.h"
#include "protocol/WriteDialog.h"
#include "templates/Templates.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace apprun;

namespace {

// The names of the files that appear (written or renamed into place) in a
// folder, in the order they appear.
// With events, the names that any of those events (changes of every kind,
// for one) befell.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& dir, uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO) {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), events);
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::vector<std::string> appeared() {
        std::vector<std::string> names;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                if (ev->len > 0) {
                    const std::string fileName(ev->name);
                    if (std::find(names.begin(), names.end(), fileName) == names.end()) names.push_back(fileName);
                }
                p += sizeof(inotify_event) + ev->len;
            }
        }
        return names;
    }

private:
    int fd_ = -1;
};

// The texts of the message boxes open now.
std::vector<std::string> shownNotices() {
    std::vector<std::string> texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            texts.push_back(box->text().toStdString());
    return texts;
}

// What the symbolic link at path holds; "(no link)" when path is none.
std::string linkTarget(const fs::path& path) {
    std::error_code ec;
    const fs::path to = fs::read_symlink(path, ec);
    return ec ? std::string("(no link)") : to.string();
}

int lineCount(const fs::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

}  // namespace

TEST(AppRun, FirstRunWritesBothFilesAtQuitAndTheSecondRunReadsThemBack) {
    application();
    resetAll();
    const fs::path home = freshConfigHome("first-run");
    const fs::path prefs = home / "KuvoCubeSE";
    fs::create_directories(prefs);  // still empty; created here only to watch it
    FolderWatch watch(prefs);
    ASSERT_TRUE(watch.ok());

    std::string userPreset0;
    Templates::reset();  // as a fresh process has them
    const RunReport first = runOnce([&] {
        // The open step has run: folder, header, banks from the built-in data.
        EXPECT_EQ(App::preferencesFolder(), prefs.string() + "/");
        EXPECT_EQ(App::platformSwitch(), 0);
        // Only this platform's "Midi Setup" window, created hidden.
        ASSERT_NE(MidiSetupWindow::existing(), nullptr);
        EXPECT_FALSE(MidiSetupWindow::existing()->isVisible());
        // Its boxes' handlers act.
        EXPECT_FALSE(MidiSetupWindow::existing()->ChKbd->signalsBlocked());
        EXPECT_FALSE(MidiSetupWindow::existing()->CheckMS->signalsBlocked());
        EXPECT_EQ(MidiDeviceSetupWindow::existing(), nullptr);
        EXPECT_EQ(UnitMsg::messageHeader(), std::string("\xF0\x00\x01\x05\x01\x00\x02\x00", 8));
        ASSERT_TRUE(isFull(UnitData::presetBanks()[Bank::User][0]));
        ASSERT_TRUE(isFull(UnitData::presetBanks()[Bank::Factory][99]));
        EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][0]->Data, UnitData::presetBanks()[Bank::User][0]->Data);
        ASSERT_NE(Clipboards::preset(), nullptr);
        EXPECT_TRUE(Clipboards::preset()->Data.empty());
        ASSERT_NE(UnitData::editBufferDrumBeat(), nullptr);
        ASSERT_NE(ControlFaces::knobFrames()[57], nullptr);
        EXPECT_EQ(ControlFaces::knobFrames()[57], ControlFaces::knobFrames()[56]);
        EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 0);
        // Control changes go to the controller map; its switch builds the
        // mapping window, hidden.
        EXPECT_EQ(findWindow<ControllerMappingWindow>(), nullptr);
        ControllerMapping::get()->setMappingOn(true);
        EXPECT_TRUE(ControllerMap::mappingOn());
        ASSERT_NE(findWindow<ControllerMappingWindow>(), nullptr);
        EXPECT_FALSE(findWindow<ControllerMappingWindow>()->isVisible());
        EXPECT_EQ(Templates::entryDataLengths(), (std::array<int32_t, 10>{4, 51, 5, 3, 3, 0, 0, 0, 0, 32}));
        // Changes of this run that the next one must find again.
        App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
        CategoryNames::rename(3, "Crunch");
        UnitData::renamePreset(Bank::User, 5, "Second run");
        userPreset0 = UnitData::presetBanks()[Bank::User][0]->Data;
    });
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.splashShownFirst);
    EXPECT_TRUE(first.mainShownAfterSplash);
    EXPECT_TRUE(first.splashGoneAtHandOver);
    EXPECT_GE(first.handOverMs, 1300);  // five ticks of 300 ms
    // While the program quits (the close step included) no window comes back.
    EXPECT_TRUE(App::isQuitting());
    EXPECT_EQ(ReceiveWindow::get(), nullptr);
    EXPECT_EQ(TransmitWindow::get(), nullptr);

    ASSERT_TRUE(fs::exists(prefs / "kcub.dat"));
    ASSERT_TRUE(fs::exists(prefs / "kcubed.ini"));
    EXPECT_EQ(fs::file_size(prefs / "kcub.dat"), 24961u);
    EXPECT_EQ(lineCount(prefs / "kcubed.ini"), 56);
    const std::vector<std::string> order = watch.appeared();
    const auto dat = std::find(order.begin(), order.end(), "kcub.dat");
    const auto ini = std::find(order.begin(), order.end(), "kcubed.ini");
    ASSERT_NE(dat, order.end());
    ASSERT_NE(ini, order.end());
    EXPECT_LT(dat - order.begin(), ini - order.begin()) << "the data file is written before the settings file";

    // A save killed before its rename left its temporary; the next start-up
    // removes it and leaves a name of another pattern.
    const fs::path stale = prefs / "kcub.dat.tmp0badf00d";
    const fs::path other = prefs / "kcub.dat.tmp";
    std::ofstream(stale) << "half written";
    std::ofstream(other) << "not ours";

    // Second run, from start values again.
    resetAll();
    const RunReport second = runOnce([&] {
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(other));
        EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 1);
        EXPECT_EQ(CategoryNames::names()[3], "Crunch");
        ASSERT_TRUE(isFull(UnitData::presetBanks()[Bank::User][5]));
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][5]->Name.substr(0, 10), "Second run");
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Data, userPreset0);
    });
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.splashShownFirst);
    EXPECT_EQ(fs::file_size(prefs / "kcub.dat"), 24961u);
    EXPECT_EQ(lineCount(prefs / "kcubed.ini"), 56);
    resetAll();
}

// The automatic library file is the library window's: written at quit when the
// window was made in the run (closed with its close box or not), even for an
// empty library, and otherwise only when the run kept a damaged one aside
// (ALibraryKeptAsideByTheLibraryButtonIsWrittenAtQuit).
TEST(AppRun, TheLibraryFileIsWrittenAtQuitOnlyWhenTheLibraryWindowWasMade) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("library-run") / "KuvoCubeSE";
    const RunReport without = runOnce([] { EXPECT_EQ(findWindow<LibraryWindow>(), nullptr); });
    EXPECT_EQ(without.exitCode, 0);
    EXPECT_TRUE(fs::exists(prefs / "kcub.dat"));
    EXPECT_FALSE(fs::exists(prefs / "kcubplib.dat"));

    resetAll();
    const RunReport with = runOnce([] {
        LibraryWindow* w = LibraryWindow::get();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        w->close();
        EXPECT_TRUE(w->isHidden());
    });
    EXPECT_EQ(with.exitCode, 0);
    ASSERT_TRUE(fs::exists(prefs / "kcubplib.dat"));
    EXPECT_EQ(fs::file_size(prefs / "kcubplib.dat"), 41u);
    EXPECT_EQ(readBytes(prefs / "kcubplib.dat"), std::string(1, '\0') + "Kuvo Cube PRESETLIB><Kuvo Cube PRESETLIB");
    delete findWindow<LibraryWindow>();
    resetAll();
}

// A damaged library file read by the main window's "Library" button alone
// (the library window never made) is kept aside, and the quit writes what
// was read in its place, so that the next run finds those presets again and
// says nothing.
TEST(AppRun, ALibraryKeptAsideByTheLibraryButtonIsWrittenAtQuit) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("library-button-damaged") / "KuvoCubeSE";
    fs::create_directories(prefs);
    const std::string open = "Kuvo Cube PRESETLIB>", close = "<Kuvo Cube PRESETLIB";
    std::string records;
    for (int i = 0; i < 300; ++i) {
        std::string name = "R" + std::to_string(i);
        name.resize(50, ' ');
        records += std::string(74, static_cast<char>('a' + i % 26)) + name + '\0';
    }
    const std::string saved = std::string(1, '\0') + open + records + close;
    const std::string cut = saved.substr(0, 18'706);  // inside record 150
    const fs::path file = prefs / "kcubplib.dat";
    std::ofstream(file, std::ios::binary) << cut;

    const auto pressLibrary = []() -> MainWindow* {
        MainWindow* main = findWindow<MainWindow>();
        if (main) main->PushB[2]->click();
        return main;
    };
    // The notice is open as soon as the press is handled (shownNotices).
    {
        NoticeCatcher notices;
        std::vector<std::string> shown;
        const RunReport run = runOnce([&] {
            MainWindow* main = pressLibrary();
            shown = shownNotices();
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->PrGrid->rowCount(), 149);
            EXPECT_EQ(main->PrGrid->Cell(148, 1), "R148");
            EXPECT_EQ(findWindow<LibraryWindow>(), nullptr);
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(shown, std::vector<std::string>{"The library file " + file.string() +
                                                  " could not be read in full. It was kept as " + file.string() +
                                                  ".bad; the library holds what could be read from it: 149 presets."});
    }
    EXPECT_EQ(readBytes(prefs / "kcubplib.dat.bad"), cut);
    ASSERT_TRUE(fs::exists(file)) << "what was read is written at quit";
    EXPECT_EQ(readBytes(file), saved.substr(0, 1 + open.size() + 149 * 125) + close);

    resetAll();
    {
        NoticeCatcher notices;
        std::vector<std::string> shown{"not looked"};
        const RunReport run = runOnce([&] {
            MainWindow* main = pressLibrary();
            shown = shownNotices();
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->PrGrid->rowCount(), 149);
        });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(shown.empty()) << shown[0];
        EXPECT_TRUE(notices.texts.empty()) << notices.texts[0];
    }
    EXPECT_EQ(readBytes(file), saved.substr(0, 1 + open.size() + 149 * 125) + close);
    EXPECT_FALSE(fs::exists(prefs / "kcubplib.dat.bad.1"));
    resetAll();
}

// A library file cut short inside its 40th preset is read in part and kept
// aside as a copy; at quit the disk has no room left, so the library that
// holds the 39 presets read cannot take its place: the damaged file is left
// in its place and the quit's notice says so beside the files not saved, and
// the next start, with room again, reads it in part again and tells it again.
TEST(AppClose, ASalvageThatCannotBeWrittenAtQuitLeavesTheDamagedFileInItsPlace) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("salvage-no-room") / "KuvoCubeSE";
    fs::create_directories(prefs);
    std::string records;
    for (int i = 0; i < 40; ++i) {
        std::string name = "R" + std::to_string(i);
        name.resize(50, ' ');
        records += std::string(74, static_cast<char>('a' + i % 26)) + name + '\0';
    }
    const std::string cut =
        (std::string(1, '\0') + "Kuvo Cube PRESETLIB>" + records).substr(0, 1 + 20 + 39 * 125 + 60);
    const fs::path file = prefs / "kcubplib.dat";
    const fs::path aside = prefs / "kcubplib.dat.bad";
    std::ofstream(file, std::ios::binary) << cut;
    const std::string keptAside = "The library file " + file.string() + " could not be read in full. It was kept as " +
                                  aside.string() + "; the library holds what could be read from it: 39 presets.";

    // What the quit told, among the notices answered during a run.
    const auto toldAtQuit = [&](std::vector<std::string> texts) {
        std::erase(texts, keptAside);
        return texts;
    };
    // The Library button reads the file; its notice is open as soon as the
    // press is handled.
    const auto pressLibrary = [] {
        MainWindow* main = findWindow<MainWindow>();
        if (!main) return std::vector<std::string>{"no main window"};
        main->PushB[2]->click();
        EXPECT_EQ(main->PrGrid->rowCount(), 39);
        return shownNotices();
    };
    {
        NoticeCatcher notices;
        std::vector<std::string> shown;
        // No write of this process takes a file past 1000 bytes from the
        // press of the Library button to the end of the run: the library
        // and the data file do not fit, the settings file does.
        std::unique_ptr<FileSizeLimit> noRoom;
        const RunReport run = runOnce([&] {
            shown = pressLibrary();
            noRoom = std::make_unique<FileSizeLimit>(1000);
            ASSERT_TRUE(noRoom->set());
        });
        noRoom.reset();
        EXPECT_EQ(run.exitCode, App::kNotSavedExitCode) << "the exit code of a quit that could not save a file";
        EXPECT_EQ(shown, std::vector<std::string>{keptAside});
        EXPECT_EQ(toldAtQuit(notices.texts),
                  (std::vector<std::string>{
                      "Files not saved:\n" + file.string() + "\n" + (prefs / "kcub.dat").string() +
                                     "\n\nYour changes in these files were not saved.\n\nThe damaged file " +
                                     file.string() + " was left as it is, with its copy kept as " + aside.string() +
                                     "; the next start reads what can be read from it again."}));
    }
    EXPECT_EQ(readBytes(file), cut);
    EXPECT_EQ(readBytes(aside), cut);

    resetAll();
    {
        NoticeCatcher notices;
        std::vector<std::string> shown;
        const RunReport run = runOnce([&] { shown = pressLibrary(); });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(shown, std::vector<std::string>{keptAside});
        EXPECT_EQ(toldAtQuit(notices.texts), std::vector<std::string>{});
    }
    EXPECT_EQ(readBytes(aside), cut);
    EXPECT_EQ(readBytes(file).size(), 1u + 20u + 39u * 125u + 20u) << "what was read is written at quit";
    // A press with the library view already shown brings up the library window.
    delete findWindow<LibraryWindow>();
    resetAll();
}

// A named pipe, or a link to one, in the place of the data file or of the
// library file: the program starts, the library window opens, the pipe is
// moved aside as an unreadable file and the notice names both places; the
// quit then writes a new file beside it and nothing into the pipe.
TEST(AppStart, APipeInThePlaceOfAFileIsMovedAsideAndTold) {
    application();
    struct Case {
        const char* file;
        bool link;
        const char* notice;
    };
    const Case cases[] = {
        {"kcub.dat", false, "The data file "},
        {"kcub.dat", true, "The data file "},
        {"kcubplib.dat", false, "The library file "},
        {"kcubplib.dat", true, "The library file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.link ? " as a link to a pipe" : " as a pipe"));
        resetAll();
        const fs::path home = freshConfigHome(std::string("pipe-") + c.file + (c.link ? "-link" : ""));
        const fs::path prefs = home / "KuvoCubeSE";
        fs::create_directories(prefs);
        const fs::path file = prefs / c.file;
        const fs::path pipe = c.link ? home / "pipe" : file;
        ASSERT_TRUE(makePipe(pipe.string()));
        if (c.link) fs::create_symlink(pipe, file);

        StuckReaderGuard guard({pipe.string()});
        NoticeCatcher notices;
        const bool libraryFile = std::string(c.file) == "kcubplib.dat";
        const RunReport run = runOnce([&] {
            ASSERT_NE(LibraryWindow::get(), nullptr);
            // The library window's notice comes once it is open.
            QElapsedTimer wait;
            wait.start();
            while (libraryFile && notices.texts.empty() && wait.elapsed() < 10000) QTest::qWait(20);
        });
        EXPECT_FALSE(guard.freed()) << "the program waited for a writer of the pipe";

        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.mainShownAfterSplash);
        const fs::path aside = prefs / (std::string(c.file) + ".bad");
        // What was in the file's place is aside as it was: the pipe, or the link to it.
        EXPECT_EQ(fs::symlink_status(aside).type(), c.link ? fs::file_type::symlink : fs::file_type::fifo);
        if (c.link) {
            EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
        }
        std::vector<std::string> telling;
        for (const std::string& text : notices.texts)
            if (text.starts_with(c.notice + file.string()) && text.find(aside.string()) != std::string::npos)
                telling.push_back(text);
        EXPECT_EQ(telling.size(), 1u) << ::testing::PrintToString(notices.texts);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "written anew at quit";
        delete findWindow<LibraryWindow>();
    }
    resetAll();
}

// Closing the main window while the Write dialog waits for OK or Cancel still
// quits, and the data file gets this run's changes.
TEST(AppRun, QuittingWithTheWriteDialogOpenEndsTheRunAndSavesTheData) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("write-open") / "KuvoCubeSE";
    // Should the quit be refused, the run is ended after a while, with 99.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    const RunReport r = runOnce([&] {
        findWindow<MainWindow>()->ButtonCM_Click(0);  // Write; without a unit the dialog opens at once
        ASSERT_NE(WriteDialog::existing(), nullptr);
        ASSERT_TRUE(WriteDialog::existing()->isVisible());
        UnitData::renamePreset(Bank::User, 3, "Before the quit");
        watchdog.start(10000);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(WriteDialog::existing(), nullptr);
    ASSERT_TRUE(fs::exists(prefs / "kcub.dat"));
    EXPECT_NE(readBytes(prefs / "kcub.dat").find("Before the quit"), std::string::npos);
    resetAll();
}

TEST(AppStart, AReadOnlyPreferencesFolderIsToldOnceAndNothingOnDiskChanges) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    application();
    resetAll();
    const fs::path home = freshConfigHome("read-only");
    const fs::path prefs = home / "KuvoCubeSE";
    // Both files as an earlier run left them.
    ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    ASSERT_TRUE(App::writeSettings());
    const std::string dat = readBytes(prefs / "kcub.dat");
    const std::string ini = readBytes(prefs / "kcubed.ini");
    resetAll();
    ::chmod(prefs.c_str(), 0555);

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([] {
        CategoryNames::rename(3, "Lost");
        UnitData::renamePreset(Bank::User, 5, "Lost");
    });
    const std::string err = testing::internal::GetCapturedStderr();
    ::chmod(prefs.c_str(), 0755);

    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode) << "the exit code of a quit that could not save a file";
    ASSERT_EQ(notices.texts.size(), 2u);
    EXPECT_NE(notices.texts[0].find(prefs.string() + " cannot be written to"), std::string::npos) << notices.texts[0];
    EXPECT_NE(notices.texts[0].find("Settings and presets will not be saved there."), std::string::npos);
    // The failed saves at quit are told (and logged) and change nothing.
    EXPECT_EQ(notices.texts[1], "Files not saved:\n" + (prefs / "kcub.dat").string() + "\n" +
                                    (prefs / "kcubed.ini").string() +
                                    "\n\nYour changes in these files were not saved.");
    EXPECT_NE(err.find("could not write"), std::string::npos) << err;
    EXPECT_EQ(readBytes(prefs / "kcub.dat"), dat);
    EXPECT_EQ(readBytes(prefs / "kcubed.ini"), ini);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prefs)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kcub.dat", "kcubed.ini"}));
    resetAll();
}

// The folder turns read-only while the program runs: at quit every file the
// quit would have written is named in one notice, nothing on disk changes,
// the notice, left unanswered, does not hold the quit, and the program's exit
// code says that files were not saved.
TEST(AppClose, SavesThatFailAtQuitAreToldAndTheQuitStillEnds) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("read-only-later") / "KuvoCubeSE";
    ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    const std::string dat = readBytes(prefs / "kcub.dat");
    resetAll();

    // Sees every message box, answers none.
    std::vector<std::string> shown;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                if (std::find(shown.begin(), shown.end(), box->text().toStdString()) == shown.end())
                    shown.push_back(box->text().toStdString());
    });
    look.start();
    testing::internal::CaptureStderr();
    const RunReport run = runOnce(
        [&] {
            ASSERT_NE(LibraryWindow::get(), nullptr);              // the library file is written at quit
            ControllerMapping::get()->setMappingOn(true);  // and the default controller map
            UnitData::renamePreset(Bank::User, 5, "Lost");
            ::chmod(prefs.c_str(), 0555);
        },
        300);
    testing::internal::GetCapturedStderr();
    ::chmod(prefs.c_str(), 0755);

    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode) << "the exit code of a quit that could not save a file";
    ASSERT_EQ(shown.size(), 1u);
    for (const char* name : {"kcubplib.dat", "defult._cc", "kcub.dat", "kcubed.ini"})
        EXPECT_NE(shown[0].find((prefs / name).string() + "\n"), std::string::npos) << name << " in " << shown[0];
    EXPECT_TRUE(shown[0].starts_with("Files not saved:\n")) << shown[0];
    EXPECT_TRUE(shown[0].ends_with("\n\nYour changes in these files were not saved.")) << shown[0];
    EXPECT_EQ(readBytes(prefs / "kcub.dat"), dat);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prefs)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The lock file, made at the start while the folder could be written to.
    EXPECT_EQ(names, (std::vector<std::string>{"KuvoCubeSE.lock", "kcub.dat"}));
    delete findWindow<LibraryWindow>();
    resetAll();
}

// The disk reports an error when the quit syncs the folder after each save
// (the new files are in their places, but a crash may bring the old ones
// back): the notice names every such file, and the program's exit code says
// that its files may not have been saved, as for files not saved.
TEST(AppClose, SavesThatMayNotLastAreToldAndTheExitCodeSaysSo) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("folder-sync-fails") / "KuvoCubeSE";
    NoticeCatcher notices;
    std::unique_ptr<FailingFolderSync> syncs;
    const RunReport run = runOnce([&] {
        UnitData::renamePreset(Bank::User, 5, "Saved");
        syncs = std::make_unique<FailingFolderSync>();
    });
    syncs.reset();
    EXPECT_NE(readBytes(prefs / "kcub.dat").find("Saved"), std::string::npos) << "the data file was not written";
    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode);
    EXPECT_EQ(notices.texts,
              std::vector<std::string>{
                  "Files saved but not sure to last:\n" + (prefs / "kcub.dat").string() + "\n" +
                  (prefs / "kcubed.ini").string() +
                  "\n\nThe system reported an error while making these saves last (syncing their folder failed): "
                  "after a crash or a power cut the files may be as they were before. Check the disk."});
    resetAll();
}

// After a first run, the preferences folder may be written to and passed
// through but not listed (mode 0300): its user cannot open it, so no sync of
// it is there to be made. The next run saves both files at quit, tells
// nothing, and ends as a run whose files were saved.
TEST(AppClose, AFolderThatMayNotBeListedTakesTheSavesAndNothingIsTold) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("write-only-folder") / "KuvoCubeSE";
    ASSERT_EQ(runOnce([] {}).exitCode, 0);
    resetAll();
    ASSERT_TRUE(fs::exists(prefs / "kcub.dat"));
    ::chmod(prefs.c_str(), 0300);

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([] { UnitData::renamePreset(Bank::User, 5, "Saved"); });
    const std::string err = testing::internal::GetCapturedStderr();
    ::chmod(prefs.c_str(), 0755);

    EXPECT_EQ(run.exitCode, 0) << err;
    EXPECT_EQ(notices.texts, std::vector<std::string>{});
    EXPECT_NE(readBytes(prefs / "kcub.dat").find("Saved"), std::string::npos) << "the data file was not written";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prefs)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KuvoCubeSE.lock", "kcub.dat", "kcubed.ini"}));
    resetAll();
}

TEST(AppStart, APreferencesFolderThatCannotBeMadeIsToldOnce) {
    application();
    resetAll();
    // The configuration home is a file, so no folder can be made in it.
    const fs::path home = scratch("no-folder") / "a-file";
    std::ofstream(home) << "not a folder";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.string()));

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([] { EXPECT_EQ(App::preferencesFolder(), ""); });
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(notices.texts[0], "The preferences folder " + (home / "KuvoCubeSE").string() +
                                    " cannot be written to. Settings and presets will not be saved there.");
    EXPECT_EQ(readBytes(home), "not a folder");
    resetAll();
}

// Every change a folder can see: made, written, renamed, removed, its modes.
constexpr uint32_t kEveryChange =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;

// A second copy started on the folder that a running copy holds tells the
// user so, naming the folder, and ends: it reads, tidies and writes nothing
// there (not even the temporary of a save the running copy is making), and
// the running copy keeps the folder.
TEST(AppStart, ASecondCopyOnTheSameFolderSaysSoAndEndsWritingNothing) {
    application();
    resetAll();
    const fs::path home = freshConfigHome("second-copy");
    const fs::path prefs = home / "KuvoCubeSE";
    ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    CategoryNames::rename(3, "Renamed by the first copy");
    ASSERT_TRUE(App::writeSettings());
    std::ofstream(prefs / "kcub.dat.tmp0123abcd") << "a save being made";
    resetAll();
    const PreferencesLock first(prefs.string());
    ASSERT_EQ(first.state(), PreferencesLock::State::Held);
    const std::string lockPath = PreferencesLock::pathFor(prefs.string());
    const std::string lockBefore = readBytes(lockPath);

    FolderWatch homeWatch(home, kEveryChange), prefsWatch(prefs, kEveryChange);
    ASSERT_TRUE(homeWatch.ok() && prefsWatch.ok());
    NoticeCatcher notices;
    bool ran = false;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([&] { ran = true; });
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, App::kAlreadyRunningExitCode);
    EXPECT_FALSE(ran) << "the second copy opened its main window";
    EXPECT_EQ(notices.texts, std::vector<std::string>{
                                 "KuvoCubeSE is already running with the files in " + prefs.string() +
                                 ".\n\nThis copy closes without reading or saving any of them, so that it cannot "
                                 "write over the work of the copy that is running. Go on in that copy, or quit it "
                                 "before you start the program again.\n\nThe running copy holds the lock file " +
                                 (prefs / "KuvoCubeSE.lock").string() + "."});
    EXPECT_NE(err.find("already running with the files in " + prefs.string()), std::string::npos) << err;
    EXPECT_EQ(homeWatch.appeared(), std::vector<std::string>{});
    EXPECT_EQ(prefsWatch.appeared(), std::vector<std::string>{});
    EXPECT_EQ(readBytes(prefs / "kcub.dat.tmp0123abcd"), "a save being made");
    EXPECT_EQ(readBytes(lockPath), lockBefore);
    // Nothing of the folder was read either: the settings keep their start values.
    EXPECT_EQ(App::preferencesFolder(), "");
    EXPECT_EQ(CategoryNames::names()[3], "");
    resetAll();
}

// A copy that was killed leaves its lock file behind, which the system no
// longer locks: the next start takes the lock and runs as ever, and its
// quit leaves the lock free.
TEST(AppStart, ALockLeftByAKilledCopyIsTakenOver) {
    application();
    resetAll();
    const fs::path home = freshConfigHome("killed-copy");
    const fs::path prefs = home / "KuvoCubeSE";
    const fs::path lockPath = PreferencesLock::pathFor(prefs.string());

    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KCUBE_MIDI_API", "loopback");
    copy.setProcessEnvironment(env);
    copy.start(KCUBE_PROGRAM, {});
    ASSERT_TRUE(copy.waitForStarted(60000)) << "the other copy did not start: " << KCUBE_PROGRAM;
    const bool locked = QTest::qWaitFor([&] { return programtest::lockHeld(lockPath); }, 60000);
    copy.kill();
    ASSERT_TRUE(copy.waitForFinished(60000)) << "the other copy was not ended";
    ASSERT_TRUE(locked) << "the other copy never took the folder's lock";
    ASSERT_TRUE(fs::exists(lockPath)) << "the killed copy left no lock file";

    NoticeCatcher notices;
    bool held = false;
    const RunReport run = runOnce([&] {
        held = programtest::lockHeld(lockPath);
        UnitData::renamePreset(Bank::User, 2, "After the crash");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(held);
    for (const std::string& text : notices.texts) EXPECT_EQ(text.find("already running"), std::string::npos) << text;
    EXPECT_NE(readBytes(prefs / "kcub.dat").find("After the crash"), std::string::npos);
    EXPECT_FALSE(programtest::lockHeld(lockPath));
    resetAll();
}

// A data file the user made read-only stays as it is at quit, the same file
// with the same bytes, and the user is told that it was not saved; the
// settings are saved as ever.
TEST(AppClose, ADataFileMadeReadOnlyIsLeftAsItIsAndTold) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("read-only-file") / "KuvoCubeSE";
    ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    const fs::path dat = prefs / "kcub.dat";
    const std::string bytes = readBytes(dat);
    ASSERT_EQ(::chmod(dat.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(dat.c_str(), &before), 0);
    resetAll();

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce(
        [] {
            UnitData::renamePreset(Bank::User, 5, "Not over the read-only file");
            CategoryNames::rename(2, "Saved");
        },
        300);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode) << "the exit code of a quit that could not save a file";
    EXPECT_EQ(notices.texts, std::vector<std::string>{"File not saved: " + dat.string() +
                                                      "\n\nYour changes in this file were not saved."});
    struct stat after {};
    ASSERT_EQ(::stat(dat.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_TRUE(readBytes(dat) == bytes) << "the read-only file was written over";
    EXPECT_NE(readBytes(prefs / "kcubed.ini").find("Saved"), std::string::npos);
    resetAll();
}

// A backup copied over the data file while the program runs: the quit keeps
// it as kcub.dat.changed before it saves this run's banks in its place, and
// its notice says so.
TEST(AppClose, ABackupCopiedOverTheDataFileWhileItRunsIsKeptAndTold) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("backup-copied-over") / "KuvoCubeSE";
    ASSERT_EQ(runOnce([] { UnitData::renamePreset(Bank::User, 5, "In the backup"); }).exitCode, 0);
    const fs::path dat = prefs / "kcub.dat";
    const std::string backup = readBytes(dat);
    ASSERT_NE(backup.find("In the backup"), std::string::npos);
    resetAll();
    ASSERT_EQ(runOnce([] { UnitData::renamePreset(Bank::User, 5, "After the backup"); }).exitCode, 0);
    resetAll();

    NoticeCatcher notices;
    const RunReport run = runOnce([&] {
        UnitData::renamePreset(Bank::User, 5, "This run");
        std::ofstream(prefs / "kcub.dat.backup", std::ios::binary) << backup;
        fs::rename(prefs / "kcub.dat.backup", dat);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(notices.texts,
              std::vector<std::string>{"The file " + dat.string() +
                                       " changed on disk while KuvoCubeSE ran (another program wrote it, or a file "
                                       "was copied over it). What was found there was kept as " +
                                       dat.string() + ".changed."});
    EXPECT_TRUE(readBytes(prefs / "kcub.dat.changed") == backup);
    EXPECT_NE(readBytes(dat).find("This run"), std::string::npos);
    resetAll();
}

TEST(AppClose, AFileThatCannotBeWrittenDoesNotCostTheOther) {
    application();
    struct Case { const char* blocked; const char* written; };
    const Case cases[] = {{"kcub.dat", "kcubed.ini"}, {"kcubed.ini", "kcub.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        resetAll();
        const fs::path prefs = scratch(std::string("close-") + c.blocked);
        ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
        SectionFiles::loadBanks("");
        // A folder in the file's place: the write must fail.
        fs::create_directories(prefs / c.blocked / "keep");
        testing::internal::CaptureStderr();
        App::Event_Close();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::is_directory(prefs / c.blocked));
        ASSERT_TRUE(fs::is_regular_file(prefs / c.written));
        EXPECT_GT(fs::file_size(prefs / c.written), 0u);
        EXPECT_NE(err.find(c.blocked), std::string::npos) << err;
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{(prefs / c.blocked).string()});
    }
    resetAll();
}

// The settings and data files as symbolic links to files kept elsewhere (a
// relative link and an absolute one), the files not made yet: the quit makes
// them through the links, the links stay, and the next run reads them.
TEST(AppRun, FilesThatAreLinksAreSavedThroughTheLinksAndReadBack) {
    application();
    resetAll();
    const fs::path home = freshConfigHome("linked-files");
    const fs::path prefs = home / "KuvoCubeSE";
    const fs::path kept = home / "dotfiles";
    fs::create_directories(prefs);
    fs::create_directories(kept);
    fs::create_symlink("../dotfiles/settings.ini", prefs / "kcubed.ini");
    fs::create_symlink(kept / "data.dat", prefs / "kcub.dat");

    NoticeCatcher notices;
    const RunReport first = runOnce([] {
        CategoryNames::rename(3, "Linked");
        UnitData::renamePreset(Bank::User, 5, "Through a link");
    });
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(notices.texts.empty()) << ::testing::PrintToString(notices.texts);
    EXPECT_EQ(linkTarget(prefs / "kcubed.ini"), "../dotfiles/settings.ini");
    EXPECT_EQ(linkTarget(prefs / "kcub.dat"), (kept / "data.dat").string());
    EXPECT_EQ(lineCount(kept / "settings.ini"), 56);
    EXPECT_EQ(readBytes(kept / "data.dat").size(), 24961u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kept)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.dat", "settings.ini"}));

    resetAll();
    const RunReport second = runOnce([] {
        EXPECT_EQ(CategoryNames::names()[3], "Linked");
        ASSERT_TRUE(isFull(UnitData::presetBanks()[Bank::User][5]));
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][5]->Name.substr(0, 14), "Through a link");
    });
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(notices.texts.empty()) << ::testing::PrintToString(notices.texts);
    EXPECT_TRUE(fs::is_symlink(prefs / "kcubed.ini"));
    EXPECT_TRUE(fs::is_symlink(prefs / "kcub.dat"));
    resetAll();
}

// A settings file that is a link to itself is kept aside at the start and
// told; the quit writes a new settings file in its place.
TEST(AppStart, ASettingsFileThatIsALinkToItselfIsKeptAsideAndTold) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("settings-loop") / "KuvoCubeSE";
    fs::create_directories(prefs);
    fs::create_symlink("kcubed.ini", prefs / "kcubed.ini");

    NoticeCatcher notices;
    const RunReport run = runOnce([] {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(notices.texts, std::vector<std::string>{"The settings file " + (prefs / "kcubed.ini").string() +
                                                      " could not be read; it was kept as " +
                                                      (prefs / "kcubed.ini.bad").string() + "."});
    EXPECT_EQ(linkTarget(prefs / "kcubed.ini.bad"), "kcubed.ini");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefs / "kcubed.ini")));
    EXPECT_EQ(lineCount(prefs / "kcubed.ini"), 56);
    resetAll();
}

// The settings file links to a file in a folder that has turned read-only:
// the quit cannot save through the link, says so, and leaves the link and
// its file as they were.
TEST(AppClose, ALinkThatCannotBeSavedThroughIsToldAtQuitAndStays) {
    const PermissionsBind permissions;
    if (!permissions.bound()) GTEST_SKIP() << "folder permissions do not bind this root";
    application();
    resetAll();
    const fs::path home = freshConfigHome("linked-read-only");
    const fs::path prefs = home / "KuvoCubeSE";
    const fs::path kept = home / "dotfiles";
    fs::create_directories(prefs);
    fs::create_directories(kept);
    std::ofstream(kept / "settings.ini") << "";
    fs::create_symlink(kept / "settings.ini", prefs / "kcubed.ini");

    NoticeCatcher notices;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([&] { ::chmod(kept.c_str(), 0555); });
    testing::internal::GetCapturedStderr();
    ::chmod(kept.c_str(), 0755);

    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode) << "the exit code of a quit that could not save a file";
    EXPECT_EQ(notices.texts, std::vector<std::string>{"File not saved: " + (prefs / "kcubed.ini").string() +
                                                      "\n\nYour changes in this file were not saved."});
    EXPECT_EQ(linkTarget(prefs / "kcubed.ini"), (kept / "settings.ini").string());
    EXPECT_EQ(readBytes(kept / "settings.ini"), "");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kept)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
    resetAll();
}

// The application object gives every window the program's icon, the one the
// installed desktop entry names, from the smallest size a title bar or task
// list takes to the largest a launcher shows.
TEST(AppStart, EveryWindowShowsTheProgramsIcon) {
    application();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize s : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)})
        EXPECT_TRUE(sizes.contains(s)) << s.width();
    resetAll();
    freshConfigHome("icon");
    const RunReport run = runOnce([&] {
        MainWindow* main = findWindow<MainWindow>();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->windowIcon().cacheKey(), icon.cacheKey());
        const QImage shown = main->windowIcon().pixmap(QSize(16, 16)).toImage();
        EXPECT_EQ(shown.size(), QSize(16, 16));
    });
    EXPECT_EQ(run.exitCode, 0);
    resetAll();
}

TEST(AppErrors, AnErrorNoHandlerCatchesLeavesTheProgramRunning) {
    application();
    QPushButton button("Throw");
    const auto throwing =
        QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("thrown by a command"); });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, 30000));

    bool ranAfter = false;
    testing::internal::CaptureStderr();
    QTimer::singleShot(0, [] { throw std::runtime_error("thrown by a timer"); });
    QTimer::singleShot(20, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(60, [&] {
        ranAfter = true;
        QCoreApplication::exit(7);
    });
    const int rc = QApplication::exec();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 7);  // the loop ended the ordinary way
    EXPECT_TRUE(ranAfter);
    EXPECT_NE(err.find("thrown by a timer"), std::string::npos) << err;
    EXPECT_NE(err.find("thrown by a command"), std::string::npos) << err;
    // And the program still takes input.
    QObject::disconnect(throwing);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    testing::internal::CaptureStderr();
    QTest::mouseClick(&button, Qt::LeftButton);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(clicks, 1);
}

TEST(AppErrors, AnErrorInTheOpenStepEndsThatStepOnly) {
    application();
    testing::internal::CaptureStderr();
    const bool finished = App::runGuarded([] { throw std::runtime_error("open step failed"); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(finished);
    EXPECT_NE(err.find("open step failed"), std::string::npos);
    EXPECT_TRUE(App::Event_UnhandledException("anything"));
}

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
