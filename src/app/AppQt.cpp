#include "app/AppQt.h"

#include "app/PreferencesLock.h"
#include "app/Splash.h"
#include "app/Wiring.h"
#include "controls/Pictures.h"
#include "controls/ControlFaces.h"
#include "controls/ValueLabels.h"
#include "core/App.h"
#include "core/Clipboards.h"
#include "core/FilesQt.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "midi/MidiDeviceSetupWindow.h"
#include "midi/MidiInput.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"
#include "templates/Templates.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace App {

namespace {
int g_opening = 0;
}

OpenStepRunning::OpenStepRunning() { ++g_opening; }
OpenStepRunning::~OpenStepRunning() { --g_opening; }
bool isOpening() { return g_opening > 0; }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("KuvoCubeSE");
    setApplicationVersion(QString::fromStdString(longVersion()));
    // Every window shows the program's icon (the one its desktop entry names).
    setWindowIcon(Pictures::appIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

Application* instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

bool Event_UnhandledException(const std::string& what) {
    std::fprintf(stderr, "KuvoCubeSE: unhandled error: %s\n", what.c_str());
    std::fflush(stderr);
    return true;
}

std::string systemPreferencesFolderPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + "/.KuvoCubeSE";
    return QDir::cleanPath(folder).toStdString();
}

void setSystemPreferencesFolder() {
    const std::string path = systemPreferencesFolderPath();
    if (!setPreferencesFolder(path)) {
        std::fprintf(stderr, "KuvoCubeSE: no usable preferences folder (%s); settings and data are not kept\n",
                     path.c_str());
        noteUnwritableFolder(path);
    }
}

void startUpFoldersAndSettings() {
    setSystemPreferencesFolder();
    // Leftovers of an interrupted save go; a folder that takes no new file is told.
    preparePreferencesFolder();
    readSettings();
    ControlFaces::loadKnobFrames();
    ControlFaces::loadLedFaces();
}

void Event_Open() {
    const OpenStepRunning running;
    // The layers joined: the receive dispatcher behind the SysEx assembly,
    // the Write dialog made when a dump asks for it, the main window's close.
    Wiring::connectLogic();
    Wiring::connectWindows();
    setPlatformSwitch(0);
    MidiInput::enablePointers();
    MidiInput::setClockSensing(true);

    Clipboards::holdPreset(newPresetRecord());
    Clipboards::holdDrumBeat(newDrumBeatRecord());
    UnitData::setEditBufferPreset(newPresetRecord());
    UnitData::setEditBufferDrumBeat(newDrumBeatRecord());
    // The template kinds' data lengths, before any template window exists.
    Templates::InitKinds();

    startUpFoldersAndSettings();

    UnitCodes::fillNameTables();
    ValueLabels::LoadLabels();

    // The automatic data file into the banks (built-in defaults for what it
    // lacks); a damaged file is kept aside and the user told once, below.
    SectionFiles::loadAutomaticDataFile();

    UnitMsg::setMessageHeader();
    Files::useQtDialogs();
    // Pending one-shot requests that the unit never answers expire on the event loop's timers.
    RequestTimers::useQtTimers();

    // The hidden "Midi Setup" window of the platform connects the unit as it
    // opens; from then on its check-box handlers act.
    if (platformSwitch() == 0)
        MidiSetupWindow::get();
    else if (platformSwitch() == 1)
        MidiDeviceSetupWindow::get();

    // Said once each: a preferences folder that cannot be written to, and a
    // settings or data file that could not be read and was kept aside.
    for (const std::string* notice : {&App::folderNotice(), &App::settingsNotice(), &SectionFiles::startupNotice()})
        if (!notice->empty())
            QMessageBox::warning(nullptr, "KuvoCube SE", QString::fromStdString(*notice));
}

void Event_Close() {
    // A damaged library file read this run was kept aside: what was read
    // takes its place, as the library window's close (already run) writes
    // it when that window was made.
    runGuarded([] { Library::saveAutomaticLibraryIfOwed(); });
    // Each write on its own: a failure of the data file does not cost the
    // settings file, nor the other way round.
    bool dataSaved = false;
    runGuarded([&] { dataSaved = SectionFiles::saveAutomaticDataFile(); });
    const std::string& folder = preferencesFolder();
    if (!dataSaved && !folder.empty()) {
        std::fprintf(stderr, "KuvoCubeSE: could not write %skcub.dat\n", folder.c_str());
        noteNotSavedAtQuit(folder + "kcub.dat");
    }
    bool iniSaved = false;
    runGuarded([&] { iniSaved = writeSettings(); });
    if (!iniSaved && !folder.empty()) {
        std::fprintf(stderr, "KuvoCubeSE: could not write %skcubed.ini\n", folder.c_str());
        noteNotSavedAtQuit(folder + "kcubed.ini");
    }
}

void tellNotSavedAtQuit(int timeoutMs) {
    const std::vector<std::string> notSaved = takeNotSavedAtQuit();
    const std::string text = notSavedAtQuitNotice(notSaved, takeKeptAsideAtQuit());
    if (text.empty()) return;
    QMessageBox box(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok);
    // Nobody there to answer (the session ending): the program still ends.
    QTimer::singleShot(timeoutMs, &box, &QMessageBox::accept);
    box.exec();
}

void closeAllAndQuit() {
    if (isQuitting()) return;
    setQuitting(true);
    // Every window gets its close event, hidden ones too, so that each runs
    // its own close handling before the event loop ends. The "Midi Setup"
    // window goes last: its close releases the MIDI client.
    QWidget* const midiSetup[] = {MidiSetupWindow::existing(), MidiDeviceSetupWindow::existing()};
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w != midiSetup[0] && w != midiSetup[1]) windows.append(w);
    for (QWidget* w : midiSetup)
        if (w) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w) runGuarded([&] { w->close(); });
    QCoreApplication::quit();
}

void tellAlreadyRunning(const std::string& folder, int timeoutMs) {
    const std::string text = PreferencesLock::alreadyRunningNotice(folder);
    std::fprintf(stderr, "KuvoCubeSE: already running with the files in %s; this copy ends\n", folder.c_str());
    QMessageBox box(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok);
    QTimer::singleShot(timeoutMs, &box, &QMessageBox::accept);
    box.exec();
}

int runProgram(int quitNoticeTimeoutMs) {
    setQuitting(false);
    takeNotSavedAtQuit();
    takeKeptAsideAtQuit();
    // One copy at a time on the preferences folder, held to the end of the
    // quit: a second copy says so and ends before it reads, tidies or writes
    // anything there.
    const std::string folder = systemPreferencesFolderPath();
    const PreferencesLock lock(folder);
    if (lock.state() == PreferencesLock::State::HeldByAnotherCopy) {
        tellAlreadyRunning(folder, quitNoticeTimeoutMs);
        return kAlreadyRunningExitCode;
    }
    // Only the main window's close ends the program (not the splash's).
    QApplication::setQuitOnLastWindowClosed(false);
    Files::useQtDialogs();
    Splash::get();
    QTimer::singleShot(0, QCoreApplication::instance(), [] { runGuarded(Event_Open); });
    const int rc = QApplication::exec();
    Event_Close();
    tellNotSavedAtQuit(quitNoticeTimeoutMs);
    Pictures::releaseAll();
    return rc;
}

}  // namespace App
