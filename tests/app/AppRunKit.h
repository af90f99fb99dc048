// Whole runs of the program in a test: its own application object, a fresh
// configuration folder and one run from the splash to the main window's close.
#pragma once
#include "app/AppQt.h"
#include "app/Splash.h"
#include "editor/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace apprun {

namespace fs = std::filesystem;

// The program's own application object, which the test program's main makes.
inline void application() { ASSERT_NE(App::instance(), nullptr); }

template <typename W> W* findWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w)) return found;
    return nullptr;
}

// A file's bytes as they are on disk; empty for a file that is not there.
inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline fs::path scratch(const std::string& name) {
    const char* base = std::getenv("KCUBE_TEST_TMP");
    fs::path dir = fs::path(base ? base : "/tmp/kcube-test-app") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Points Qt's per-user configuration folder at a fresh, empty folder.
inline fs::path freshConfigHome(const std::string& name) {
    const fs::path home = scratch(name);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.string()));
    return home;
}

// Answers every message box the run shows and keeps its text.
class NoticeCatcher {
public:
    NoticeCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        timer_.start();
    }
    std::vector<std::string> texts;

private:
    QTimer timer_;
};

// How a run that runOnce makes ends once duringRun has been called.
enum class RunEnd {
    MainWindowClosed,  // runOnce closes the main window, as the user would
    ByDuringRun,       // duringRun (or what it started) ends the run itself
};

// One whole run. duringRun is called once the main window is up; then the
// main window is closed, as the user would, unless end says that duringRun
// ends the run. A notice of files not saved at quit, left unanswered, closes
// after quitNoticeTimeoutMs.
struct RunReport {
    bool splashShownFirst = false;
    bool mainShownAfterSplash = false;
    bool splashGoneAtHandOver = false;
    qint64 handOverMs = -1;
    int exitCode = -1;
};

inline RunReport runOnce(const std::function<void()>& duringRun, int quitNoticeTimeoutMs = App::kQuitNoticeTimeoutMs,
                         RunEnd end = RunEnd::MainWindowClosed) {
    RunReport r;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        MainWindow* main = findWindow<MainWindow>();
        const bool mainUp = main && main->isVisible();
        Splash* splash = findWindow<Splash>();
        if (!mainUp) {
            if (splash && splash->isVisible()) r.splashShownFirst = true;
            return;
        }
        poll.stop();
        r.mainShownAfterSplash = r.splashShownFirst;
        r.handOverMs = clock.elapsed();
        QTimer::singleShot(50, [&r, &duringRun, main, end] {
            r.splashGoneAtHandOver = findWindow<Splash>() == nullptr;
            duringRun();
            if (end == RunEnd::MainWindowClosed) main->close();
        });
    });
    poll.start();
    r.exitCode = App::runProgram(quitNoticeTimeoutMs);
    return r;
}

// runOnce for a test that wants the main window: duringRun is given it.
// Returns the program's exit code.
inline int runOnceWithMainWindow(const std::function<void(MainWindow*)>& duringRun) {
    return runOnce([&duringRun] { duringRun(findWindow<MainWindow>()); }).exitCode;
}

}  // namespace apprun
