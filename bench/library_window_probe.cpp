// Run by bench_library_window, each time in a fresh process: the library
// window's first open on FOLDER/ (whose automatic library file is full: 32
// categories of 5001 presets), from the command (LibraryWindow::get, which
// the main window's Library command calls) to the window shown with its list
// filled, once the list has been painted. The program's own main window is
// up and painted before (with the loopback MIDI system in place of a real
// one), and the event loop runs, as when the user gives the command.
//   library_window_probe FOLDER/
// Prints the time it took ("wall_ms"), the process's CPU time in it
// ("cpu_ms") and the list's rows ("rows"). A library that is not full
// afterwards, or no paint within 60 s, makes it fail.
#include "main_window_start.h"
#include "controls/ListBox.h"
#include "core/App.h"
#include "core/Library.h"
#include "library/LibraryWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Ends the event loop at the first paint of what it watches.
class FirstPaint : public QObject {
public:
    double wall = 0, cpu = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && wall == 0) {
            wall = wallMs();
            cpu = cpuMs();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER/\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    App::setPreferencesFolder(argv[1]);
    // The program's main window is up when its Library command comes: what
    // its making and first paint load (the window system, the style, the
    // fonts, the code of the kinds of controls it shares with the library
    // window) is loaded by then.
    MainWindow* mainWindow = startMainWindow([](const std::string&) {});
    FirstPaint mainPainted;
    mainWindow->installEventFilter(&mainPainted);
    mainWindow->show();
    QApplication::exec();
    mainWindow->removeEventFilter(&mainPainted);
    FirstPaint painted;
    double wall = 0, cpu = 0;
    int rows = 0;
    QTimer::singleShot(0, &app, [&] {
        wall = wallMs();
        cpu = cpuMs();
        LibraryWindow* w = LibraryWindow::get();
        rows = w->LbGrid->rowCount();
        w->LbGrid->viewport()->installEventFilter(&painted);
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    QApplication::exec();
    bool full = true;
    for (int32_t n : Library::categorySizes()) full = full && n == Library::kItemsPerCategory;
    if (painted.wall == 0 || !full || rows != Library::kItemsPerCategory) return 1;
    std::printf("wall_ms %.3f\ncpu_ms %.3f\nrows %d\n", painted.wall - wall, painted.cpu - cpu, rows);
    std::fflush(stdout);
    delete LibraryWindow::existing();
    return 0;
}
