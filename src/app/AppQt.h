// App's Qt side; its properties and the settings file are in core/App.h.
// The application object and the life of one run: start-up (the open step),
// the event loop, shut-down (the close step) and the rule for errors that no
// handler catches. The settings file and the data files keep their own code;
// this file only calls them in order.
#pragma once
#include <QApplication>

#include <memory>
#include <string>

namespace App {

// The program's application object. Its only addition to QApplication is the
// safety net: an exception escaping any event handler, timer or slot is caught
// here, handed to Event_UnhandledException, and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Whether Qt started every thread of its own set-up (on X, its reader of
    // the display's events): without one its windows are never drawn and
    // take no input, and the program cannot run (tellThreadsRefused). Where
    // Qt's set-up itself waits for ever for the thread it was refused (Qt
    // 6.8), the program says so on standard error and ends with
    // kThreadsRefusedExitCode a few seconds after the refusal. The
    // thread of Qt's D-Bus connections, which its accessibility starts and
    // then waits for, is started as the application is made: where the
    // system refuses it, the program says so on standard error and ends
    // then and there (kThreadsRefusedExitCode). The threads of Qt's pool,
    // started next, and every later thread are done without.
    bool qtHasItsThreads() const { return qtHasItsThreads_; }

private:
    bool qtHasItsThreads_;
};

// The application object, or nullptr while the running QApplication is not an
// App::Application (widget tests).
Application* instance();

// The open step: platform switch, empty clipboards and edit buffers, folders,
// settings, pictures, label tables, banks, SysEx header, MIDI set-up window.
void Event_Open();
// The close step: the automatic data file, then the settings file. Each is
// written on its own, so a failure of the first does not cost the second.
void Event_Close();
// After the close step: when saves failed while the program quit (the
// windows' own files, the data file, the settings file), or it kept files
// aside, one message box names the files not saved and says that the
// changes in them were not saved, and tells where each damaged file whose
// replacement was not written now is, and where what was found in a file
// that changed on disk was kept (App::noteKeptAsideAtQuit); files saved
// whose save may not last (App::noteMayNotLastAtQuit) are named too. It
// closes itself after timeoutMs, so the program always ends, and a signal
// (SessionEnd) closes it at once. Its text goes to standard error as well;
// after a signal that came while the quit ran, and where memory is too
// short to hold the picture of its window, the box is not shown at all. True
// when a file was not saved or its save may not last.
bool tellNotSavedAtQuit(int timeoutMs);
// The automatic files written now, as the quit writes them, while the
// program goes on: when the session manager asks the program to save its
// work and when the connection to the display server broke (SessionEnd).
// Nothing before the open step has read the files, nor once the quit runs.
void saveAutomaticFilesNow();
// How long the program's notice of files not saved waits for an answer.
constexpr int kQuitNoticeTimeoutMs = 120000;
// Drops an error that no handler caught: it is written to standard error and
// nothing else happens. Always true (the program goes on).
bool Event_UnhandledException(const std::string& what);

// Folder, settings and picture part of the open step (setSystemPreferencesFolder, the
// folder's tidying and write check, the settings file, the knob and LED
// pictures).
void startUpFoldersAndSettings();
// Qt's per-user configuration folder of the program, without a trailing "/"
// (~/.config/KuvoCubeSE).
std::string systemPreferencesFolderPath();
// Sets App::preferencesFolder() to that folder (ending in "/"), creating the
// folder when it does not exist yet. A folder that cannot be made sets
// App::folderNotice() (noteUnwritableFolder).
void setSystemPreferencesFolder();

// Asks the program to end: every window gets its close event (so each can do
// its own close handling), and in a run (runProgram) the close step writes
// the automatic files before the MIDI set-up window's close releases the
// MIDI client; then the event loop ends. Runs once; later calls do nothing.
// From then on App::isQuitting() (core/App.h) is true.
void closeAllAndQuit();

// True while the open step runs. A message box inside it (no MIDI system,
// for one) runs the event loop, so the splash's hand-over waits for it: the
// main window never opens before the open step has finished.
bool isOpening();
// Marks the open step as running for its lifetime.
class OpenStepRunning {
public:
    OpenStepRunning();
    ~OpenStepRunning();
    OpenStepRunning(const OpenStepRunning&) = delete;
    OpenStepRunning& operator=(const OpenStepRunning&) = delete;
};

// One whole run on the current QApplication: splash, open step, event loop,
// close step, the notice of files not saved (left unanswered, it closes after
// quitNoticeTimeoutMs). Returns kNotSavedExitCode when the quit could not
// save a file or its save may not last (tellNotSavedAtQuit), else the event
// loop's exit code. The run holds the
// preferences folder's lock (app/PreferencesLock.h) throughout; when another
// running copy holds it, the run is only a message box that says so (which
// also closes after quitNoticeTimeoutMs) and returns kAlreadyRunningExitCode,
// having read and written nothing. Throughout, SIGTERM, SIGHUP and SIGINT
// quit as File > Quit does (after the open step, when one comes during it),
// and close the box that ends the run; one that comes before the open step
// begins (since the program's start, SessionEnd::catchSignalsFromStart) ends
// the run with nothing read and nothing saved. The session manager's
// request to save and a broken connection to the display server save the
// automatic files (app/SessionEnd.h).
int runProgram(int quitNoticeTimeoutMs = kQuitNoticeTimeoutMs);
constexpr int kAlreadyRunningExitCode = 3;
constexpr int kNotSavedExitCode = 1;
// The message box of a copy that ends because another holds the folder,
// naming the lock file that copy holds.
void tellAlreadyRunning(const std::string& folder, const std::string& lockFile, int timeoutMs);

// In place of the run, where app did not get Qt's threads
// (Application::qtHasItsThreads): says on standard error that the program
// cannot run, and in a box too, shown by an application made anew in app's
// place with argc and argv (the arguments as given, which Qt took its own
// out of), where that one gets them. Nothing is read or written. The box
// closes itself after timeoutMs, and a signal closes it (one that came
// before keeps it from being shown). Returns kThreadsRefusedExitCode.
int tellThreadsRefused(std::unique_ptr<Application>& app, int& argc, char** argv,
                       int timeoutMs = kQuitNoticeTimeoutMs);
constexpr int kThreadsRefusedExitCode = 4;

// Runs fn; an exception escaping it goes to Event_UnhandledException.
// Returns false when fn ended with an exception.
template <typename F> bool runGuarded(F&& fn);

}  // namespace App

#include <exception>

template <typename F> bool App::runGuarded(F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Event_UnhandledException(e.what());
    } catch (...) {
        Event_UnhandledException("unknown error");
    }
    return false;
}
