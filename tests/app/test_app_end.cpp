// How the program ends when its session does: a signal of the system (the
// SIGTERM of a logout or shutdown, the SIGHUP of a closed terminal, the
// SIGINT of Ctrl+C) and the display server going away. Each is done to the
// program itself, a process of its own, and what it leaves in its folder is
// looked at; what happens on screen meanwhile, on a run in this process.
#include "AppRunKit.h"
#include "ProgramCopy.h"
#include "ResetAll.h"
#include "app/AppQt.h"
#include "app/PreferencesLock.h"
#include "app/SessionEnd.h"
#include "core/App.h"
#include "core/CategoryNames.h"
#include "core/Library.h"
#include "core/QuestionBox.h"
#include "core/Records.h"
#include "core/SectionFiles.h"
#include "editor/MainWindow.h"
#include "library/LibraryQt.h"
#include "library/LibraryWindow.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if KCUBE_HAVE_XSMP
#include "SessionManagerPeer.h"
#endif

namespace fs = std::filesystem;
using namespace apprun;
using programtest::Disposition;
using programtest::kProgramDeadlineMs;
using programtest::lockHeld;
using programtest::ProgramCopy;
using programtest::StartedAs;

namespace {

// The message box shown now, if any.
QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// The names in folder, sorted; none when there is no such folder.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t inodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The data file a run that changed nothing writes: the built-in banks.
std::string dataFileOfDefaults() {
    application();
    resetAll();
    const fs::path prefs = scratch("defaults") / "KuvoCubeSE";
    EXPECT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    EXPECT_TRUE(SectionFiles::saveAutomaticDataFile());
    resetAll();
    return readBytes(prefs / "kcub.dat");
}

// Signals copy with sig until it ends: a notice that waits for an answer is
// closed by one that comes once it is shown.
bool signalUntilItEnds(ProgramCopy& copy, int sig) {
    return testwait::waitFor(
        [&] {
            copy.signal(sig);
            return testwait::waitFor([&] { return !copy.running(); }, 200);
        },
        kProgramDeadlineMs);
}


// Sends the program this signal: it ends with exit code 0, its data file and
// settings written.
void expectEndsWithItsFilesWritten(ProgramCopy& copy, const fs::path& prefs, int sig) {
    ASSERT_TRUE(copy.signal(sig));
    ASSERT_TRUE(copy.waitForEnd()) << "the program did not end on " << sigabbrev_np(sig) << " " << copy.said();
    EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
    for (const char* name : {"kcub.dat", "kcubed.ini"})
        EXPECT_GT(readBytes(prefs / name).size(), 0u) << name << " was not written " << copy.said();
}

}  // namespace

// A logout, a closed terminal and Ctrl+C end the program as File > Quit
// does: a first run so ended once its start-up has begun to read has
// written the data file and the settings file, ends by itself with exit
// code 0 and leaves the folder unlocked.
TEST(SignalEnd, EachSignalOfASessionsEndQuitsAsFileQuitDoesAndWritesBothFiles) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        const fs::path home = scratch(std::string("signal-") + sigabbrev_np(sig));
        const fs::path prefs = home / "KuvoCubeSE";
        const fs::path lockFile = PreferencesLock::pathFor(prefs.string());
        ProgramCopy::leaveInterruptedSave(prefs);
        ProgramCopy copy(home);
        ASSERT_TRUE(copy.waitUntilItReads(prefs)) << "the program never read its folder " << copy.said();
        expectEndsWithItsFilesWritten(copy, prefs, sig);
        EXPECT_FALSE(lockHeld(lockFile));
    }
}

// A signal at the very start, before anything is read (a logout while the
// program starts, Ctrl+C right after it was typed): the program ends by
// itself with exit code 0 and writes nothing, as it has nothing to save.
TEST(SignalEnd, ASignalBeforeAnythingIsReadEndsTheProgramWritingNothing) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        const fs::path home = scratch(std::string("signal-at-first-line-") + sigabbrev_np(sig));
        const fs::path prefs = home / "KuvoCubeSE";
        // The program waits for the signal at the start of main.
        ProgramCopy copy(home, {{"KCUBE_TEST_WAIT_FOR_SIGNAL_AT_START", "1"}});
        ASSERT_TRUE(testwait::waitFor([&] { return copy.disposition(sig) == Disposition::Caught || !copy.running(); },
                                      kProgramDeadlineMs) &&
                    copy.running())
            << "the program never caught the signal " << copy.said();
        ASSERT_TRUE(copy.signal(sig));
        ASSERT_TRUE(copy.waitForEnd()) << "the program did not end " << copy.said();
        EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
        // At most the lock, which the system drops with the process.
        const std::vector<std::string> left = namesIn(prefs);
        EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"KuvoCubeSE.lock"})
            << "written: " << testing::PrintToString(left) << " " << copy.said();
    }
}

// A second signal a short while after the first (Ctrl+C twice, a logout
// that sends SIGTERM and then SIGHUP), while the quit saves and after the
// run is over: the program ends by itself with exit code 0, its files
// written once and whole, the folder unlocked.
TEST(SignalEnd, ASecondSignalAShortWhileAfterTheFirstEndsTheProgramWithItsFilesWrittenOnce) {
    const std::string defaults = dataFileOfDefaults();
    ASSERT_FALSE(defaults.empty());
    struct Case {
        int first;
        int second;
    };
    for (const Case c : {Case{SIGTERM, SIGTERM}, Case{SIGTERM, SIGHUP}, Case{SIGINT, SIGINT}}) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.first)) + " then " + sigabbrev_np(c.second));
        const fs::path home = scratch(std::string("second-signal-") + sigabbrev_np(c.first) + sigabbrev_np(c.second));
        const fs::path prefs = home / "KuvoCubeSE";
        const fs::path lockFile = PreferencesLock::pathFor(prefs.string());
        const fs::path dat = prefs / "kcub.dat";
        ProgramCopy::leaveInterruptedSave(prefs);
        ProgramCopy copy(home);
        ASSERT_TRUE(copy.waitUntilItReads(prefs)) << "the program never read its folder " << copy.said();
        ASSERT_TRUE(copy.signal(c.first));
        // The quit has begun its saves: the data file is there.
        ASSERT_TRUE(testwait::waitFor([&] { return fs::exists(dat) || !copy.running(); }, kProgramDeadlineMs));
        const ino_t written = inodeOf(dat);
        copy.signal(c.second);
        // The run is over; the process is ending, or has ended already.
        ASSERT_TRUE(testwait::waitFor([&] { return !lockHeld(lockFile) || !copy.running(); }, kProgramDeadlineMs));
        copy.signal(c.second);
        ASSERT_TRUE(copy.waitForEnd()) << "the program did not end " << copy.said();
        EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
        EXPECT_EQ(inodeOf(dat), written) << "the data file was written again";
        EXPECT_TRUE(readBytes(dat) == defaults) << "the data file is not whole";
        EXPECT_GT(readBytes(prefs / "kcubed.ini").size(), 0u);
        EXPECT_EQ(namesIn(prefs), (std::vector<std::string>{"KuvoCubeSE.lock", "kcub.dat", "kcubed.ini"}));
        EXPECT_FALSE(lockHeld(lockFile));
    }
}

// A signal ignored when the program starts (nohup ignores SIGHUP, a shell
// SIGINT for a program it runs in the background) stays ignored while the
// program runs; the other two are caught and quit as File > Quit does.
TEST(SignalEnd, ASignalIgnoredAtStartStaysIgnored) {
    for (const int ignored : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(sigabbrev_np(ignored));
        const fs::path home = scratch(std::string("ignored-") + sigabbrev_np(ignored));
        const fs::path prefs = home / "KuvoCubeSE";
        ProgramCopy::leaveInterruptedSave(prefs);
        ProgramCopy copy(home, {}, StartedAs{{ignored}, false, {}});
        ASSERT_TRUE(copy.waitUntilItReads(prefs)) << "the program never read its folder " << copy.said();
        for (const int sig : {SIGTERM, SIGHUP, SIGINT})
            EXPECT_EQ(copy.disposition(sig), sig == ignored ? Disposition::Ignored : Disposition::Caught)
                << sigabbrev_np(sig);
        ASSERT_TRUE(copy.signal(ignored));
        ASSERT_TRUE(copy.signal(ignored == SIGTERM ? SIGINT : SIGTERM));
        ASSERT_TRUE(copy.waitForEnd()) << "the program did not end " << copy.said();
        EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
        EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u) << copy.said();
    }
}

// Standard error is a pipe whose reader has gone (the program started as
// "KuvoCubeSE 2>&1 | head -1", a launcher's log that ended). A quit whose
// save of the data file fails writes that to standard error, and goes on:
// the settings file is written, the notice of the file not saved is shown
// (a signal closes it), and the program ends with exit code 1, which says
// that a file was not saved.
TEST(SignalEnd, AQuitWhoseSaveFailsGoesOnWithItsErrorsToAClosedPipe) {
    const std::string defaults = dataFileOfDefaults();
    const fs::path home = scratch("errors-to-closed-pipe");
    const fs::path prefs = home / "KuvoCubeSE";
    const fs::path dat = prefs / "kcub.dat";
    fs::create_directories(prefs);
    std::ofstream(dat, std::ios::binary) << defaults;
    ASSERT_EQ(::chmod(dat.c_str(), 0444), 0);
    ProgramCopy::leaveInterruptedSave(prefs);
    ProgramCopy copy(home, {}, StartedAs{{}, true, {}});
    ASSERT_TRUE(copy.waitUntilItReads(prefs)) << "the program never read its folder " << copy.said();
    ASSERT_TRUE(copy.signal(SIGTERM));
    ASSERT_TRUE(testwait::waitFor([&] { return fs::exists(prefs / "kcubed.ini") || !copy.running(); },
                                  kProgramDeadlineMs));
    ASSERT_TRUE(signalUntilItEnds(copy, SIGTERM)) << "the program did not end " << copy.said();
    EXPECT_TRUE(copy.exitedWith(App::kNotSavedExitCode)) << copy.said();
    EXPECT_GT(readBytes(prefs / "kcubed.ini").size(), 0u) << "the settings file was not written";
    EXPECT_TRUE(readBytes(dat) == defaults);
}

// The quit that a signal began runs to its end: its saves are all done and
// its notice of a file not saved is shown. A second signal then (a session
// manager asking again, Ctrl+C twice) closes that notice, so that the
// program ends, and changes nothing else.
TEST(SignalEnd, ASecondSignalClosesTheQuitsNoticeOnceEverySaveIsDone) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("second-signal") / "KuvoCubeSE";
    ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
    SectionFiles::loadBanks("");
    ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
    const fs::path dat = prefs / "kcub.dat";
    const std::string bytes = readBytes(dat);
    resetAll();

    // The notice waits far longer than the case does: only the signal closes it.
    constexpr int kNoticeWaitsMs = 3600000;
    constexpr int kSignalDeadlineMs = 60000;
    std::string noticeText;
    bool closedByTheCase = false;
    QTimer look;
    look.setInterval(20);
    QElapsedTimer sinceSecondSignal;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox();
        if (!box) return;
        if (!sinceSecondSignal.isValid()) {
            noticeText = box->text().toStdString();
            sinceSecondSignal.start();
            ::raise(SIGINT);
        } else if (sinceSecondSignal.elapsed() > kSignalDeadlineMs) {
            closedByTheCase = true;
            box->accept();
        }
    });
    look.start();
    testing::internal::CaptureStderr();
    const RunReport run = runOnce(
        [&] {
            CategoryNames::rename(2, "Saved before the notice");
            ASSERT_EQ(::chmod(dat.c_str(), 0444), 0);
            ::raise(SIGTERM);
        },
        kNoticeWaitsMs, RunEnd::ByDuringRun);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, App::kNotSavedExitCode);
    EXPECT_EQ(noticeText, "File not saved: " + dat.string() + "\n\nYour changes in this file were not saved.");
    look.stop();
    EXPECT_TRUE(sinceSecondSignal.isValid()) << "no notice was shown";
    EXPECT_FALSE(closedByTheCase) << "the second signal did not close the notice";
    EXPECT_NE(readBytes(prefs / "kcubed.ini").find("Saved before the notice"), std::string::npos);
    EXPECT_TRUE(readBytes(dat) == bytes) << "the read-only data file was written over";
    resetAll();
}

namespace {

// A window of the test's own, which the quit closes before it writes the
// automatic files: a signal comes there, while the quit runs, and is either
// left waiting or handed on to the program at once (as when the quit runs
// the event loop, or the handler's byte is read, before its saves are done).
class SignalsAsItCloses : public QWidget {
public:
    explicit SignalsAsItCloses(bool handOn) : handOn_(handOn) {}
    bool signalled = false;
    bool handedOn = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!signalled) {
            signalled = true;
            ::raise(SIGTERM);
            if (handOn_)
                handedOn = testwait::waitFor([] { return !SessionEnd::Watch::signalWaiting(); }, kProgramDeadlineMs);
        }
        QWidget::closeEvent(event);
    }

private:
    bool handOn_;
};

}  // namespace

// A second signal that comes while the quit still saves (Ctrl+C twice, a
// logout that sends SIGTERM again during a slow save) lets every save run
// to its end, and the quit's notice (here: the data file changed on disk,
// kept aside) does not wait for an answer: it is not shown, and its text
// goes to standard error, so that the program ends.
TEST(SignalEnd, ASecondSignalWhileTheQuitSavesClosesItsNotice) {
    // The notice waits far longer than the case does: only the signal closes it.
    constexpr int kNoticeWaitsMs = 3600000;
    constexpr int kNoticeLeftMs = 60000;
    for (const bool handOn : {false, true}) {
        SCOPED_TRACE(handOn ? "the signal handed on during the quit" : "the signal waiting when the notice comes");
        application();
        resetAll();
        const fs::path prefs = freshConfigHome(std::string("signal-while-saving-") + (handOn ? "1" : "0")) / "KuvoCubeSE";
        ASSERT_TRUE(App::setPreferencesFolder(prefs.string()));
        SectionFiles::loadBanks("");
        ASSERT_TRUE(SectionFiles::saveAutomaticDataFile());
        const fs::path dat = prefs / "kcub.dat";
        resetAll();

        std::string noticeText;
        bool closedByTheCase = false;
        QElapsedTimer sinceShown;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QMessageBox* box = shownBox();
            if (!box) return;
            if (!sinceShown.isValid()) {
                noticeText = box->text().toStdString();
                sinceShown.start();
            } else if (sinceShown.elapsed() > kNoticeLeftMs) {
                closedByTheCase = true;
                box->accept();
            }
        });
        look.start();
        SignalsAsItCloses window(handOn);
        testing::internal::CaptureStderr();
        const RunReport run = runOnce(
            [&] {
                CategoryNames::rename(2, "Saved before the quit ended");
                std::ofstream(dat, std::ios::binary | std::ios::trunc) << "written by another program";
                ::raise(SIGTERM);
            },
            kNoticeWaitsMs, RunEnd::ByDuringRun);
        const std::string said = testing::internal::GetCapturedStderr();
        look.stop();

        EXPECT_EQ(run.exitCode, 0);
        ASSERT_TRUE(window.signalled) << "the quit did not close the test's window";
        EXPECT_EQ(window.handedOn, handOn) << "the signal was not handed on";
        EXPECT_FALSE(closedByTheCase) << "the notice was left waiting for an answer: " << noticeText;
        EXPECT_NE(said.find("What was found there was kept as " + dat.string() + ".changed."), std::string::npos)
            << said;
        EXPECT_EQ(readBytes(prefs / "kcub.dat.changed"), "written by another program");
        EXPECT_GT(readBytes(dat).size(), 0u);
        EXPECT_NE(readBytes(prefs / "kcubed.ini").find("Saved before the quit ended"), std::string::npos);
        resetAll();
    }
}

// A signal that comes while the start-up still tells of a damaged file
// closes that notice; the program then quits as File > Quit does, once the
// start-up is done, and writes its files.
TEST(SignalEnd, ASignalDuringAStartNoticeQuitsOnceTheStartIsDone) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("signal-at-start") / "KuvoCubeSE";
    fs::create_directories(prefs);
    std::ofstream(prefs / "kcubed.ini", std::ios::binary) << "\x01\x02 not a settings file";

    std::vector<std::string> shown;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox();
        if (!box || (!shown.empty() && shown.back() == box->text().toStdString())) return;
        shown.push_back(box->text().toStdString());
        if (shown.size() == 1) ::raise(SIGHUP);
        else box->accept();  // a notice that should not have come
    });
    look.start();
    bool mainWindowShown = false;
    testing::internal::CaptureStderr();
    const RunReport run = runOnce([&] { mainWindowShown = true; }, 300, RunEnd::ByDuringRun);
    testing::internal::GetCapturedStderr();
    look.stop();

    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("kcubed.ini"), std::string::npos) << shown[0];
    EXPECT_FALSE(mainWindowShown);
    EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u);
    EXPECT_GT(readBytes(prefs / "kcubed.ini").size(), 0u);
    resetAll();
}

// A signal while a question waits for its answer (a nested event loop):
// the program quits, every window's close saves what it holds, and the
// question goes unanswered, so that what it would have done is not done.
TEST(SignalEnd, ASignalWhileAQuestionWaitsQuitsLeavingItUnanswered) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("signal-at-question") / "KuvoCubeSE";
    bool asked = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QuestionBox*>(w) && w->isVisible() && !asked) {
                asked = true;
                ::raise(SIGTERM);
            }
    });
    look.start();
    const RunReport run = runOnce(
        [] {
            ASSERT_NE(LibraryWindow::get(), nullptr);
            PresetRef preset = newPresetRecord();
            preset->Data = std::string(kPresetPackedLen, '\x11');
            preset->Name = "Kept through the question";
            ASSERT_TRUE(Library::addToCategory(preset, 0));
            // File > New Library asks whether to save the library first.
            QTimer::singleShot(0, [] { Library::startNewLibrary(); });
        },
        300, RunEnd::ByDuringRun);
    look.stop();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(asked);
    EXPECT_NE(readBytes(prefs / "kcubplib.dat").find("Kept through the question"), std::string::npos);
    EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u);
    delete findWindow<LibraryWindow>();
    resetAll();
}

// A child that the program's process starts during a run gets SIGTERM before
// it has started its own program (as a test's emulator does when its parent
// is gone, ChildProcess.h): until its exec it still has the program's
// handler and the program's signal socket. The signal is the child's alone:
// it ends the child, and the run goes on, told nothing, until the user
// closes the main window.
TEST(SignalEnd, ASignalToAChildBeforeItsExecEndsTheChildAndLeavesTheRunGoing) {
    application();
    resetAll();
    const fs::path prefs = freshConfigHome("signal-to-child") / "KuvoCubeSE";
    int childStatus = 0;
    bool signalTaken = true, quitting = true;
    const RunReport run = runOnce([&] {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            ::raise(SIGTERM);
            ::_exit(0);  // where the child would start its program
        }
        ASSERT_EQ(::waitpid(child, &childStatus, 0), child) << std::strerror(errno);
        // Whatever the child did with the socket is there by now; the
        // event loop hands it on.
        signalTaken = SessionEnd::Watch::signalWaiting();
        QCoreApplication::processEvents();
        quitting = App::isQuitting();
    });
    EXPECT_TRUE(WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGTERM)
        << "the child went on to start its program";
    EXPECT_FALSE(signalTaken) << "the child's signal was taken for the program's own";
    EXPECT_FALSE(quitting) << "the child's signal quit the program";
    EXPECT_TRUE(run.mainShownAfterSplash);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_GT(readBytes(prefs / "kcub.dat").size(), 0u);
    resetAll();
}

// A display server of the test's own (Xvfb), on which a copy of the
// program can run and be seen.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        if (xvfb.isEmpty() || xdotool_.isEmpty()) {
            why_ = "needs Xvfb and xdotool (scripts/setup installs them)";
            return;
        }
        // Xvfb picks a free display number and writes it out. -noreset: by
        // default an X server starts over when its last client leaves,
        // and drops a client connecting meanwhile; the looks for the
        // window (xdotool) come and go while the program connects.
        childtest::endsWithThisProgram(server_);
        server_.start(xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        QByteArray number;
        const bool named = server_.waitForStarted(programtest::kProgramDeadlineMs) &&
                           testwait::waitFor(
                               [&] {
                                   number += server_.readAllStandardOutput();
                                   return number.endsWith('\n') || server_.state() == QProcess::NotRunning;
                               },
                               programtest::kProgramDeadlineMs) &&
                           number.endsWith('\n');
        if (!named) {
            why_ = "Xvfb could not run here: " + server_.readAllStandardError().toStdString();
            return;
        }
        display_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay() {
        if (server_.state() != QProcess::NotRunning) end();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // "" when there is a display, else why there is none.
    const std::string& why() const { return why_; }
    const QString& display() const { return display_; }

    // The id of a window shown on the display whose title matches title
    // (a regular expression), or "" when none is.
    std::string shownWindow(const QString& title) const {
        QString found;
        if (!xdotool({"search", "--onlyvisible", "--name", title}, &found)) return "";
        return found.section('\n', 0, 0).trimmed().toStdString();
    }
    // Whether the program's main window is shown on the display.
    bool mainWindowShown() const { return !shownWindow("^Kuvo Cube SoundEditor$").empty(); }
    // Presses key (xdotool's name of it) in window, as at its keyboard.
    bool press(const std::string& window, const QString& key) const {
        return xdotool({"key", "--window", QString::fromStdString(window), key});
    }
    // Waits until copy's main window is shown (its start-up has read the
    // files), or copy has ended.
    bool waitForMainWindow(ProgramCopy& copy) const {
        return testwait::waitFor([&] { return mainWindowShown() || !copy.running(); }, programtest::kProgramDeadlineMs) &&
               copy.running();
    }
    // The server ends, as when a session's display goes away.
    bool end() {
        server_.terminate();
        return server_.waitForFinished(programtest::kProgramDeadlineMs);
    }

private:
    // Runs xdotool on the display: whether it succeeded, and what it wrote.
    bool xdotool(const QStringList& args, QString* output = nullptr) const {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        run.setProcessEnvironment(env);
        run.start(xdotool_, args);
        const bool done = run.waitForFinished(programtest::kProgramDeadlineMs) &&
                          run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
        if (output) *output = QString::fromLocal8Bit(run.readAllStandardOutput());
        return done;
    }

    QProcess server_;
    QString xdotool_;
    QString display_;
    std::string why_;
};

// The program short of memory for a whole run (allocations of 1 MiB or more
// refused from its start), with a library file of megabytes in its folder,
// or only while it quits (allocations of 16 KiB or more), quit by a signal.
// The quit saves what it can, in smaller pieces where pieces of 1 MiB cannot
// be had, and ends by itself: with 1 MiB refused, the data file and the
// settings file are written (the data file with what was read from it) and
// the program ends with exit code 0, the library file (no library window
// read it) left as it was. With 16 KiB refused, the data file's text cannot
// be made: the file stays as it was,
// the quit's notice names it on standard error, and as a window cannot be
// drawn with so little memory, the program ends without showing it, with
// exit code 1, the settings file written.
TEST(MemoryShortEnd, AQuitWhileMemoryIsShortSavesWhatItCanAndEnds) {
    const std::string defaults = dataFileOfDefaults();
    // A library file of 10,000 presets (1.2 MB).
    std::string records;
    for (int i = 0; i < 10000; ++i)
        records += std::string(74, static_cast<char>(1 + i % 100)) + Library::paddedName("P" + std::to_string(i), 50) +
                   static_cast<char>(i % 32);
    const std::string library =
        std::string(1, '\0') + SectionFiles::openTag("PLIB") + records + SectionFiles::closeTag("PLIB");
    struct Case {
        const char* what;
        const char* refusedFrom;
        bool whileQuitting;
        int exitCode;
    };
    for (const Case c : {Case{"1 MiB refused for the whole run", "1048576", false, 0},
                         Case{"16 KiB refused while it quits", "16384", true, App::kNotSavedExitCode}}) {
        SCOPED_TRACE(c.what);
        const fs::path home = scratch(std::string("memory-short-") + c.refusedFrom);
        const fs::path prefs = home / "KuvoCubeSE";
        const fs::path dat = prefs / "kcub.dat";
        ProgramCopy::leaveInterruptedSave(prefs);
        // A data file of an earlier run, whose first user preset has a name of its own.
        std::string earlier = defaults;
        const std::size_t names = earlier.find(SectionFiles::openTag("UPNB")) + SectionFiles::openTag("UPNB").size();
        earlier.replace(names, 7, "EARLIER");
        std::ofstream(dat, std::ios::binary) << earlier;
        const ino_t datRead = inodeOf(dat);
        std::ofstream(prefs / "kcubplib.dat", std::ios::binary) << library;
        std::vector<std::pair<QString, QString>> env{{"KCUBE_TEST_REFUSE_MEMORY_FROM", c.refusedFrom}};
        if (c.whileQuitting) env.push_back({"KCUBE_TEST_REFUSE_MEMORY_AT_QUIT", "1"});
        StartedAs shortOfMemory;
        shortOfMemory.program = KCUBE_PROGRAM_SHORT_OF_MEMORY;
        ProgramCopy copy(home, env, shortOfMemory);
        ASSERT_TRUE(copy.waitUntilItReads(prefs)) << "the program never read its folder " << copy.said();
        ASSERT_TRUE(copy.signal(SIGTERM));
        ASSERT_TRUE(copy.waitForEnd()) << "the program did not end " << copy.said();
        const std::string said = copy.said();
        EXPECT_TRUE(copy.exitedWith(c.exitCode)) << said;
        EXPECT_GT(readBytes(prefs / "kcubed.ini").size(), 0u) << "the settings file was not written " << said;
        EXPECT_TRUE(readBytes(prefs / "kcubplib.dat") == library) << "the library file was written over";
        // What was read from the data file, saved again or left as it was.
        EXPECT_TRUE(readBytes(dat) == earlier);
        if (c.exitCode == 0) {
            EXPECT_NE(inodeOf(dat), datRead) << "the data file was not written " << said;
        } else {
            EXPECT_EQ(inodeOf(dat), datRead) << "the data file was written over";
            EXPECT_NE(said.find("KuvoCubeSE: File not saved: " + dat.string() +
                                "\n\nYour changes in this file were not saved."),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("not enough memory to show this notice in a window"), std::string::npos) << said;
        }
        EXPECT_EQ(namesIn(prefs),
                  (std::vector<std::string>{"KuvoCubeSE.lock", "kcub.dat", "kcubed.ini", "kcubplib.dat"}));
    }
}

// The display server goes away while the program runs (Qt then ends the
// process itself, with exit code 1, running neither the quit nor the rest
// of the event loop's caller): the data file and the settings file are
// written before that, and the folder is left unlocked; so too when what the
// program writes to standard error goes to a pipe whose reader has gone.
TEST(DisplayEnd, TheDisplayServerGoingAwayWritesBothFiles) {
    for (const bool errorsToAClosedPipe : {false, true}) {
        SCOPED_TRACE(errorsToAClosedPipe ? "standard error to a closed pipe" : "standard error read");
        VirtualDisplay x;
        if (!x.why().empty()) GTEST_SKIP() << x.why();
        const fs::path home = scratch("display-gone");
        const fs::path prefs = home / "KuvoCubeSE";
        ProgramCopy copy(home, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", ""}},
                         StartedAs{{}, errorsToAClosedPipe, {}});
        ASSERT_TRUE(x.waitForMainWindow(copy)) << "the main window never came up " << copy.said();
        ASSERT_TRUE(x.end()) << "Xvfb did not end";
        ASSERT_TRUE(copy.waitForEnd()) << "the program did not end with its display " << copy.said();
        const std::string said = copy.said();
        EXPECT_TRUE(copy.exitedWith(1)) << said;
        if (!errorsToAClosedPipe) {
            EXPECT_NE(said.find("The X11 connection broke"), std::string::npos) << said;
        }
        for (const char* name : {"kcub.dat", "kcubed.ini"})
            EXPECT_GT(readBytes(prefs / name).size(), 0u) << name << " was not written " << said;
        EXPECT_FALSE(lockHeld(PreferencesLock::pathFor(prefs.string())));
    }
}

// The program started with standard error closed (2>&-), and with all three
// standard streams closed, as a launcher or a script may start it: it runs
// as with them open. Its main window comes up, the lines it writes (Qt's
// warning of no XDG_RUNTIME_DIR among them) go nowhere, and a SIGTERM quits
// it as File > Quit does, both files written and the folder unlocked.
TEST(StreamsClosed, AProgramStartedWithItsStandardStreamsClosedRunsAndQuitsOnASignal) {
    struct Closed {
        const char* as;
        std::vector<int> streams;
    };
    for (const Closed& c : {Closed{"2>&-", {STDERR_FILENO}},
                            Closed{"<&- >&- 2>&-", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}}) {
        SCOPED_TRACE(c.as);
        VirtualDisplay x;
        if (!x.why().empty()) GTEST_SKIP() << x.why();
        const fs::path home = scratch("streams-closed");
        const fs::path prefs = home / "KuvoCubeSE";
        ProgramCopy copy(home,
                         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", ""},
                          {"XDG_RUNTIME_DIR", ""}},
                         StartedAs{{}, false, c.streams});
        ASSERT_TRUE(x.waitForMainWindow(copy)) << "the main window never came up " << copy.said();
        expectEndsWithItsFilesWritten(copy, prefs, SIGTERM);
        EXPECT_FALSE(lockHeld(PreferencesLock::pathFor(prefs.string())));
    }
}

// The system refuses the program a thread that Qt needs to show any window
// at all (a user near the limit of threads), on a real display: Qt's reader
// of the display's events (the first start), without which a window is
// mapped but never drawn and takes no input, or the thread of Qt's D-Bus
// connections, which Qt's accessibility starts and then waits for. The
// program says so on standard error and ends with exit code 4, having read
// and written no file; where a window can be shown (a new connection to
// the display gets its reader), a box says so too, and takes input. (Qt
// from 6.8 on waits for ever inside its own set-up for the reader it could
// not start: the program ends then, saying so, a few seconds after the
// refusal, and no box can be shown.) A
// thread refused after those (the first of Qt's pool) is done without: the
// main window comes up, and a SIGTERM quits as File > Quit does.
TEST(ThreadsRefusedAtStart, AThreadQtNeedsToShowTheWindowsRefusedEndsTheProgramSayingSo) {
    enum class Then { SaysSoInABoxAndEnds, SaysSoAndEnds, Runs };
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    constexpr Then kReaderRefused = Then::SaysSoAndEnds;
#else
    constexpr Then kReaderRefused = Then::SaysSoInABoxAndEnds;
#endif
    struct Case {
        const char* what;
        const char* refused;  // KCUBE_TEST_REFUSED_THREAD_STARTS (thread_refuser.cpp)
        Then then;
    };
    const Case cases[] = {
        {"Qt's reader of the display's events (the first start) refused", "1", kReaderRefused},
        {"the thread of Qt's D-Bus connections refused", "libQt6DBus", Then::SaysSoAndEnds},
        {"the third start (Qt's pool) refused", "3", Then::Runs},
    };
    // Each case whole, whatever stopped the one before.
    const auto check = [](const Case& c) {
        VirtualDisplay x;
        if (!x.why().empty()) GTEST_SKIP() << x.why();
        const fs::path home = scratch("threads-refused");
        const fs::path prefs = home / "KuvoCubeSE";
        ProgramCopy copy(home, {{"QT_QPA_PLATFORM", "xcb"},
                                {"DISPLAY", x.display()},
                                {"WAYLAND_DISPLAY", ""},
                                {"LD_PRELOAD", KCUBE_THREAD_REFUSER},
                                {"KCUBE_TEST_REFUSED_THREAD_STARTS", c.refused}});
        ASSERT_TRUE(copy.started()) << copy.said();
        if (c.then == Then::Runs) {
            ASSERT_TRUE(x.waitForMainWindow(copy)) << "the main window never came up " << copy.said();
            expectEndsWithItsFilesWritten(copy, prefs, SIGTERM);
            return;
        }
        bool mainWindowShown = false;
        if (c.then == Then::SaysSoInABoxAndEnds) {
            std::string box;
            ASSERT_TRUE(testwait::waitFor(
                [&] {
                    box = x.shownWindow("^KuvoCube SE$");
                    mainWindowShown = x.mainWindowShown();
                    return !box.empty() || mainWindowShown || !copy.running();
                },
                kProgramDeadlineMs))
                << "neither a box nor the main window came up " << copy.said();
            ASSERT_FALSE(box.empty()) << (mainWindowShown ? "the main window came up instead of a box "
                                                           : "the program ended showing no box ")
                                      << copy.said();
            // Answered as a user does: Return, until the program has taken it.
            ASSERT_TRUE(testwait::waitFor(
                [&] {
                    x.press(box, "Return");
                    return testwait::waitFor([&] { return !copy.running(); }, 200);
                },
                kProgramDeadlineMs))
                << "the box did not take Return " << copy.said();
        } else {
            ASSERT_TRUE(testwait::waitFor(
                [&] {
                    mainWindowShown = mainWindowShown || x.mainWindowShown();
                    return !copy.running();
                },
                kProgramDeadlineMs))
                << "the program did not end " << copy.said();
        }
        const std::string said = copy.said();
        EXPECT_TRUE(copy.exitedWith(App::kThreadsRefusedExitCode)) << said;
        EXPECT_NE(said.find("the program cannot run"), std::string::npos) << said;
        EXPECT_FALSE(mainWindowShown) << said;
        EXPECT_FALSE(fs::exists(prefs / "kcub.dat")) << said;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// A desktop's session manager asks the program to save its work before it
// ends the session: the data file and the settings file are written while
// the program still runs, and the program tells the manager it is done.
// Asked to end, it then quits as File > Quit does.
TEST(SessionManagerEnd, TheRequestToSaveBeforeALogoutWritesBothFiles) {
#if KCUBE_HAVE_XSMP
    VirtualDisplay x;
    if (!x.why().empty()) GTEST_SKIP() << x.why();
    smtest::SessionManagerPeer manager;
    if (manager.address().empty()) GTEST_SKIP() << "no session manager of the test's own: " << manager.why();
    const fs::path home = scratch("session-manager");
    const fs::path prefs = home / "KuvoCubeSE";
    ProgramCopy copy(home, {{"QT_QPA_PLATFORM", "xcb"},
                            {"DISPLAY", x.display()},
                            {"WAYLAND_DISPLAY", ""},
                            {"SESSION_MANAGER", QString::fromStdString(manager.address())}});
    const auto pumpedWait = [&](const std::function<bool()>& done) {
        return testwait::waitFor(
            [&] {
                manager.pump(20);
                return done() || !copy.running();
            },
            programtest::kProgramDeadlineMs) &&
               done();
    };
    ASSERT_TRUE(pumpedWait([&] { return manager.registered() == 1; })) << "the program never registered "
                                                                       << copy.said();
    ASSERT_TRUE(pumpedWait([&] { return x.mainWindowShown(); })) << "the main window never came up " << copy.said();
    ASSERT_FALSE(fs::exists(prefs / "kcub.dat"));

    const int savesBefore = manager.savesDone();
    manager.askToSaveForLogout();
    ASSERT_TRUE(pumpedWait([&] { return manager.savesDone() > savesBefore; }))
        << "the program never told that it saved " << copy.said();
    EXPECT_EQ(manager.savesSucceeded(), manager.savesDone());
    EXPECT_TRUE(copy.running());
    for (const char* name : {"kcub.dat", "kcubed.ini"})
        EXPECT_GT(readBytes(prefs / name).size(), 0u) << name << " was not written " << copy.said();

    manager.askToEnd();
    ASSERT_TRUE(pumpedWait([&] { return !copy.running(); })) << copy.said();
    EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
    EXPECT_FALSE(lockHeld(PreferencesLock::pathFor(prefs.string())));
#else
    GTEST_SKIP() << "built without the session protocol's library (libsm-dev)";
#endif
}

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
