#include "app/AppQt.h"

#include "app/PreferencesLock.h"
#include "app/SessionEnd.h"
#include "app/Splash.h"
#include "app/Wiring.h"
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingWindow.h"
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
#include "library/LibraryWindow.h"
#include "midi/MidiDeviceSetupWindow.h"
#include "midi/MidiInput.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"
#include "templates/Templates.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include <unistd.h>

namespace App {

namespace {
int g_opening = 0;
// The run as the ends from outside the program meet it (SessionEnd).
bool g_filesRead = false;  // the open step has read the automatic files: a save writes what was read
bool g_openDone = false;   // the open step has ended
bool g_quitAsked = false;  // a signal came before that: the quit follows the open step, or comes instead
// A signal came once the quit ran: the notice that ends the run is not to wait for an answer.
bool g_signalDuringQuit = false;
// The close step of the run whose open step has begun (the run has something
// to save at its end): owed until the quit (or the event loop's end) runs it.
// NoRun before the open step has begun.
enum class CloseStep { NoRun, Owed, Done };
CloseStep g_closeStep = CloseStep::NoRun;
// The quit closed every window, the "Midi Setup" window last, whose close
// releases the MIDI client (or there was no client): once the run has
// written its files, nothing is left for the process's end to do but let go
// of memory and connections.
bool g_quitClosedAll = false;
// The box that ends a run (files not saved at quit, a copy already running), while it is shown.
QPointer<QMessageBox> g_endNotice;
// The run's lock, from the run's start to its end.
const PreferencesLock* g_lock = nullptr;
std::string g_lockFolder;

// What the start-up says of the lock, with the other notices: what stood in
// the lock file's place and was moved aside, and a lock that could not be
// made on a folder that can be written to (one that cannot be written to is
// told as such, and no copy saves anything there).
std::string lockNoticeAtStart() {
    if (!g_lock) return {};
    const std::string lockFile = g_lock->file().empty() ? PreferencesLock::pathFor(g_lockFolder) : g_lock->file();
    std::string text;
    if (!g_lock->movedAside().empty()) {
        std::fprintf(stderr, "KuvoCubeSE: %s was not a file; it was kept as %s\n", lockFile.c_str(),
                     g_lock->movedAside().c_str());
        text = PreferencesLock::movedAsideNotice(lockFile, g_lock->movedAside());
    }
    if (g_lock->state() == PreferencesLock::State::NotAvailable && App::folderNotice().empty() &&
        !preferencesFolder().empty()) {
        std::fprintf(stderr, "KuvoCubeSE: no lock on the files in %s (%s: %s); a second copy cannot be kept off\n",
                     g_lockFolder.c_str(), lockFile.c_str(), g_lock->failure().c_str());
        text += (text.empty() ? "" : "\n\n") + PreferencesLock::notLockedNotice(g_lockFolder, lockFile, g_lock->failure());
    }
    std::fflush(stderr);
    return text;
}

// A signal (a logout, a closed terminal, Ctrl+C): the program quits as File >
// Quit makes it, with its saves and its notices. Before the open step has
// ended, the quit follows its end, and a notice it shows is closed; before
// it has begun, the run ends instead of it, with nothing read and nothing
// to save.
// Once the quit runs, a signal cuts none of its saves short: it closes the
// box that ends the run, or keeps it from being shown when it comes before
// the box, so that the program ends once every save is done.
void quitOnSignal() {
    if (g_endNotice) {
        g_endNotice->accept();
        return;
    }
    if (!g_openDone) {
        g_quitAsked = true;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        return;
    }
    if (isQuitting()) {
        g_signalDuringQuit = true;
        return;
    }
    closeAllAndQuit();
}
}  // namespace

OpenStepRunning::OpenStepRunning() { ++g_opening; }
OpenStepRunning::~OpenStepRunning() { --g_opening; }
bool isOpening() { return g_opening > 0; }

namespace {

// The threads Qt's pool is given at the start.
constexpr int kPoolThreads = 2;

// What the box says when the program cannot run for want of threads.
constexpr const char* kThreadsRefusedNotice =
    "KuvoCubeSE cannot run: the system refused to start a thread that it needs to show its windows and take "
    "your input.\n\nToo many programs or threads may be running for your user. Close some of them, then start "
    "KuvoCubeSE again.";

// What standard error is told where the program cannot run for want of threads.
constexpr char kThreadsRefusedLine[] =
    "KuvoCubeSE: the system refused to start a thread that Qt needs to show the windows (too many threads for "
    "this user?); the program cannot run, and ends\n";

// Tells on standard error, once, that the program cannot run.
void sayThreadsRefused() {
    static bool said = false;
    if (std::exchange(said, true)) return;
    std::fputs(kThreadsRefusedLine, stderr);
    std::fflush(stderr);
}

// How long Qt's own set-up may go on after it was refused a thread. Some
// versions of Qt (6.8) wait inside it for ever for a thread they could not
// start (the reader of the display's events, the thread of the D-Bus
// connections); others go on without it, and the program then says so in a
// box (tellThreadsRefused).
constexpr unsigned kSetUpAfterRefusalSeconds = 5;
struct sigaction g_alarmBefore {};
bool g_setUpWatched = false;

void endSetUpThatWaits(int) {
    // Only what may be done in a signal handler.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kThreadsRefusedLine, sizeof kThreadsRefusedLine - 1);
    ::_exit(kThreadsRefusedExitCode);
}
// Qt's set-up was refused a thread: it ends the program if the set-up has
// not come back within kSetUpAfterRefusalSeconds.
void watchSetUp() {
    if (std::exchange(g_setUpWatched, true)) return;
    struct sigaction end {};
    end.sa_handler = endSetUpThatWaits;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGALRM, &end, &g_alarmBefore);
    ::alarm(kSetUpAfterRefusalSeconds);
}
void endSetUpWatch() {
    if (!std::exchange(g_setUpWatched, false)) return;
    ::alarm(0);
    ::sigaction(SIGALRM, &g_alarmBefore, nullptr);
}

// Thread starts that the system refused while they were counted, whether a
// refusal ends the program at once, and the handler of Qt's messages before.
int g_startsRefused = 0;
bool g_refusalEndsTheProgram = false;
bool g_inQtsSetUp = false;
QtMessageHandler g_messagesBefore = nullptr;

void countRefusedStarts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_messagesBefore) g_messagesBefore(type, context, message);
    if (!message.startsWith(QLatin1String("QThread::start: Thread creation error"))) return;
    ++g_startsRefused;
    if (g_refusalEndsTheProgram) {
        sayThreadsRefused();
        std::fflush(nullptr);
        ::_exit(kThreadsRefusedExitCode);
    }
    if (g_inQtsSetUp) watchSetUp();
}

// Counts the thread starts that the system refuses (Qt tells each) until
// refusedStartsCounted; with endsTheProgram, the first ends the program at
// once instead, saying so.
void countRefusedStartsFromHere(bool endsTheProgram = false) {
    g_startsRefused = 0;
    g_refusalEndsTheProgram = endsTheProgram;
    g_messagesBefore = qInstallMessageHandler(countRefusedStarts);
}
int refusedStartsCounted() {
    qInstallMessageHandler(g_messagesBefore);
    g_refusalEndsTheProgram = false;
    g_inQtsSetUp = false;
    endSetUpWatch();
    return g_startsRefused;
}

// argc, with the count of refused starts begun: Application's base class,
// Qt's own set-up, is counted (and watched: see kSetUpAfterRefusalSeconds),
// and its first member ends the count.
int& countingRefusedStarts(int& argc) {
    countRefusedStartsFromHere();
    g_inQtsSetUp = true;
    return argc;
}

// Qt's accessibility (on X, through D-Bus) starts the thread of Qt's D-Bus
// connections the first time a control's text is set, and waits there for
// that thread to answer: one that the system refused to start leaves it
// waiting for ever, before any window is drawn, and a signal is never
// handled either. It starts here instead, before anything is read or shown:
// a refusal ends the program at once, saying so, as nothing but that wait
// would follow.
void startQtsAccessibility() {
    countRefusedStartsFromHere(true);
    static_cast<void>(QAccessible::isActive());
    refusedStartsCounted();
}

// Qt draws, fills and converts a large picture in parts on the threads of a
// pool, and waits for every part: Qt 6.4 on its global pool, Qt 6.8 on a
// pool of its own, which QT_NO_GUI_THREADPOOL turns off (read once, when Qt
// first wants that pool). A thread that the system refuses to start
// (a user near the limit of threads) never does its part, and the wait never
// ends. The program's own pictures never go there (controls/Pictures.h);
// Qt's own painting of the controls (a list's header, a scroll bar) does.
// So the global pool is given its threads here, at the start, where a
// start refused costs nothing, and keeps those that run for the whole run:
// it never starts another, and what Qt hands it waits for a thread that
// runs. A start the system refused counts as a busy thread of the pool for
// ever (Qt forgets nothing of it), so the pool's size counts those too.
// Where every start was refused, the pool may start one more when Qt
// wants one. Its threads wait for work until the process ends, which ends
// them with it.
void keepThreadsForQtsPool() {
    qputenv("QT_NO_GUI_THREADPOOL", "1");
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(kPoolThreads);
    const auto goOn = std::make_shared<QSemaphore>();
    countRefusedStartsFromHere();
    // Each holds its thread until all were started: each start is a thread of its own.
    for (int i = 0; i < kPoolThreads; ++i) pool->start([goOn] { goOn->acquire(); });
    const int refused = refusedStartsCounted();
    goOn->release(kPoolThreads);
    if (refused >= kPoolThreads) pool->setMaxThreadCount(kPoolThreads + 1);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(countingRefusedStarts(argc), argv), qtHasItsThreads_(refusedStartsCounted() == 0) {
    // A thread of Qt's own set-up was refused (on X, its reader of the
    // display's events, without which a window is shown but never drawn and
    // takes no input): the program cannot run, and sets up nothing more
    // (tellThreadsRefused).
    if (!qtHasItsThreads_) return;
    startQtsAccessibility();
    // Before Qt has any picture to work on.
    keepThreadsForQtsPool();
    setApplicationName("KuvoCubeSE");
    setApplicationVersion(QString::fromStdString(longVersion()));
    // Every window shows the program's icon (the one its desktop entry names).
    setWindowIcon(Pictures::appIcon());
}

int tellThreadsRefused(std::unique_ptr<Application>& app, int& argc, char** argv, int timeoutMs) {
    sayThreadsRefused();
    // That application shows nothing that works. One made anew, with a
    // connection of its own to the display, says so in a box where its own
    // threads start (a user near the limit of threads may have some again).
    app.reset();
    if (SessionEnd::Watch::signalWaiting()) return kThreadsRefusedExitCode;
    app = std::make_unique<Application>(argc, argv);
    if (app->qtHasItsThreads()) {
        QMessageBox box(QMessageBox::Critical, "KuvoCube SE", kThreadsRefusedNotice, QMessageBox::Ok);
        // Nobody there to answer: the program still ends.
        QTimer::singleShot(timeoutMs, &box, &QMessageBox::accept);
        // A signal closes it.
        const SessionEnd::Watch endsFromOutside([&box] { box.accept(); }, nullptr);
        box.exec();
        Pictures::releaseAll();
        // As at a run's end: Qt's own end would wait for ever for a thread
        // of its pool that the system refused.
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) SessionEnd::mustEndAtOnceWhenOver();
    }
    return kThreadsRefusedExitCode;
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

    // From here a save before the quit (the session ending) writes what was read.
    g_filesRead = true;

    // Said once each: the lock, a preferences folder that cannot be written
    // to, and a settings or data file that could not be read and was kept
    // aside. None is shown once a signal asked the program to quit.
    const std::string lockNotice = lockNoticeAtStart();
    for (const std::string* notice :
         {&lockNotice, &App::folderNotice(), &App::settingsNotice(), &SectionFiles::startupNotice()})
        if (!notice->empty() && !g_quitAsked)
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

namespace {

// Whether the picture of window, at the size it asks for, can be held in
// memory (4 bytes a pixel, at the screen's scale). Where it cannot (memory
// is short), the window shows as a black rectangle, or not at all, and a
// box would wait for an answer that nobody can give.
bool pictureCanBeHeld(const QWidget& window) {
    const QSize size = window.sizeHint().expandedTo(window.minimumSizeHint());
    const double scale = window.devicePixelRatioF();
    const auto side = [scale](int pixels) { return static_cast<std::size_t>(std::ceil(std::max(pixels, 1) * scale)); };
    const std::unique_ptr<char[]> picture(new (std::nothrow) char[side(size.width()) * side(size.height()) * 4]);
    return picture != nullptr;
}

}  // namespace

bool tellNotSavedAtQuit(int timeoutMs) {
    const std::vector<std::string> notSaved = takeNotSavedAtQuit();
    const std::vector<std::string> mayNotLast = takeMayNotLastAtQuit();
    const std::string text = notSavedAtQuitNotice(notSaved, takeKeptAsideAtQuit(), mayNotLast);
    const bool unsaved = !notSaved.empty() || !mayNotLast.empty();
    if (text.empty()) return unsaved;
    // Said on standard error whatever becomes of the box: it names the files
    // not saved also where no window can be shown.
    std::fprintf(stderr, "KuvoCubeSE: %s\n", text.c_str());
    std::fflush(stderr);
    // A signal that came while the quit saved (a second Ctrl+C, a logout
    // that asks again) wants the program to end now: the notice is not
    // shown.
    if (g_signalDuringQuit || SessionEnd::Watch::signalWaiting()) return unsaved;
    try {
        QMessageBox box(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok);
        // Shown only where it can be drawn: with memory too short for its
        // picture, the program ends at once instead of waiting behind a box
        // that nobody sees.
        if (!pictureCanBeHeld(box)) {
            std::fprintf(stderr, "KuvoCubeSE: not enough memory to show this notice in a window\n");
            std::fflush(stderr);
            return unsaved;
        }
        // Nobody there to answer (the session ending): the program still ends.
        QTimer::singleShot(timeoutMs, &box, &QMessageBox::accept);
        // A signal from now on closes it.
        g_endNotice = &box;
        box.exec();
    } catch (const std::bad_alloc&) {
        // No memory to make the box: what it says is on standard error.
        std::fprintf(stderr, "KuvoCubeSE: not enough memory to show this notice in a window\n");
        std::fflush(stderr);
    }
    return unsaved;
}

void saveAutomaticFilesNow() {
    if (!g_filesRead || isQuitting()) return;
    std::fprintf(stderr, "KuvoCubeSE: saving the automatic files before the session ends\n");
    std::fflush(stderr);
    // What the windows' closes write at quit, for the windows that were made.
    if (LibraryWindow::existing()) runGuarded([] { Library::saveAutomaticLibrary(); });
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb})
        runGuarded([kind] { Templates::saveAutomaticTemplates(kind); });
    if (ControllerMappingWindow::existing())
        runGuarded([] { ControllerMap::saveMapFile(preferencesFolder() + ControllerMap::kDefaultMapName); });
    // Then the close step's own files. What failed is written to standard
    // error; the program goes on, and its quit writes again.
    Event_Close();
    takeNotSavedAtQuit();
    takeMayNotLastAtQuit();
    takeKeptAsideAtQuit();
}

void closeAllAndQuit() {
    if (isQuitting()) return;
    setQuitting(true);
    // Every window gets its close event, hidden ones too, so that each runs
    // its own close handling before the event loop ends. The "Midi Setup"
    // window goes last: its close releases the MIDI client, which waits for
    // the MIDI system a while (a JACK server that runs no period, at most a
    // few seconds). The run's close step writes the automatic files before
    // it, so that nothing of MIDI stands between the quit and them.
    const QPointer<QWidget> midiSetup[] = {MidiSetupWindow::existing(), MidiDeviceSetupWindow::existing()};
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w != midiSetup[0] && w != midiSetup[1]) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w) runGuarded([&] { w->close(); });
    if (g_closeStep == CloseStep::Owed) {
        Event_Close();
        g_closeStep = CloseStep::Done;
    }
    for (const QPointer<QWidget>& w : midiSetup)
        if (w) runGuarded([&] { w->close(); });
    g_quitClosedAll = midiSetup[0] || !MidiPorts::client();
    QCoreApplication::quit();
}

void tellAlreadyRunning(const std::string& folder, const std::string& lockFile, int timeoutMs) {
    const std::string text = PreferencesLock::alreadyRunningNotice(folder, lockFile);
    std::fprintf(stderr, "KuvoCubeSE: already running with the files in %s (lock file %s); this copy ends\n",
                 folder.c_str(), lockFile.c_str());
    QMessageBox box(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok);
    QTimer::singleShot(timeoutMs, &box, &QMessageBox::accept);
    g_endNotice = &box;
    box.exec();
}

int runProgram(int quitNoticeTimeoutMs) {
    setQuitting(false);
    takeNotSavedAtQuit();
    takeMayNotLastAtQuit();
    takeKeptAsideAtQuit();
    g_filesRead = g_openDone = g_quitAsked = g_quitClosedAll = g_signalDuringQuit = false;
    g_closeStep = CloseStep::NoRun;
    // From here a logout, a closed terminal or Ctrl+C quits as File > Quit
    // does, and the session's end saves the automatic files.
    const SessionEnd::Watch endsFromOutside(quitOnSignal, saveAutomaticFilesNow);
    // One copy at a time on the preferences folder, held to the end of the
    // quit: a second copy says so and ends before it reads, tidies or writes
    // anything there.
    const std::string folder = systemPreferencesFolderPath();
    const PreferencesLock lock(folder);
    if (lock.state() == PreferencesLock::State::HeldByAnotherCopy) {
        tellAlreadyRunning(folder, lock.file(), quitNoticeTimeoutMs);
        return kAlreadyRunningExitCode;
    }
    g_lock = &lock;
    g_lockFolder = folder;
    struct LockForgotten {
        ~LockForgotten() { g_lock = nullptr; }
    } lockForgotten;
    // Only the main window's close ends the program (not the splash's).
    QApplication::setQuitOnLastWindowClosed(false);
    Files::useQtDialogs();
    Splash::get();
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // A signal that came before (since the program's start) ends the
        // run here, before anything is read.
        if (g_quitAsked || SessionEnd::Watch::signalWaiting()) {
            closeAllAndQuit();
            return;
        }
        g_closeStep = CloseStep::Owed;
        runGuarded(Event_Open);
        g_openDone = true;
        if (g_quitAsked) closeAllAndQuit();
    });
    int rc = QApplication::exec();
    // Nothing to save from a run that ended before the open step, nor again
    // after a quit that ran the close step.
    const CloseStep closeStep = std::exchange(g_closeStep, CloseStep::NoRun);
    if (closeStep != CloseStep::NoRun) {
        if (closeStep == CloseStep::Owed) Event_Close();
        if (tellNotSavedAtQuit(quitNoticeTimeoutMs)) rc = kNotSavedExitCode;
    }
    Pictures::releaseAll();
    // Every file is written, and the lock goes with this function's end.
    SessionEnd::endAtOnceWhenOver(g_quitClosedAll);
    // Nothing runs on Qt's pool now: a thread it still counts as busy is one
    // the system refused to start, which Qt's own end would wait for for ever.
    if (QThreadPool::globalInstance()->activeThreadCount() > 0) SessionEnd::mustEndAtOnceWhenOver();
    return rc;
}

}  // namespace App
