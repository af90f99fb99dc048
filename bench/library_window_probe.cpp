// Run by bench_library_window, each time in a fresh process: the library
// window's first open on FOLDER/ (whose automatic library file is full: 32
// categories of 5001 presets), from the command (LibraryWindow::get, which
// the main window's Library command calls) until the window's last paint,
// its list filled, is on the screen (Turns::untilLastPaintOnScreen: on a
// display, the display server has drawn it). The program's own main window
// is up and on the screen before (with the loopback MIDI system in place of
// a real one), and the event loop runs, as when the user gives the command.
//   library_window_probe FOLDER/
// Prints the time it took ("wall_ms"), the process's CPU time in it
// ("cpu_ms"), the list's rows ("rows"), and the sizes the floor takes: the
// main window's ("main_w", "main_h"), the library window's ("window_w",
// "window_h") and the list's place in it ("list_x", "list_y", "list_w",
// "list_h"). A library that is not full
// afterwards, or no paint within 10 s, makes it fail.
#include "probe_clocks.h"
#include "main_window_start.h"
#include "turns.h"
#include "controls/ListBox.h"
#include "core/App.h"
#include "core/Library.h"
#include "library/LibraryWindow.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using probeclocks::cpuMs;
using probeclocks::wallMs;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER/\n", argv[0]);
        return 2;
    }
    Turns::choosePlatform();
    QApplication app(argc, argv);
    App::setPreferencesFolder(argv[1]);
    // The program's main window is up when its Library command comes: what
    // its making and first paint load (the window system, the style, the
    // fonts, the code of the kinds of controls it shares with the library
    // window) is loaded by then.
    MainWindow* mainWindow = startMainWindow([](const std::string&) {});
    {
        const Turns::WindowPaints mainPaints([mainWindow](const QWidget* w) { return w == mainWindow; });
        mainWindow->show();
        if (!Turns::untilLastPaintOnScreen(mainPaints)) {
            std::fprintf(stderr, "library_window_probe: the main window never painted\n");
            return 1;
        }
    }
    const Turns::WindowPaints paints([](const QWidget* w) { return qobject_cast<const LibraryWindow*>(w) != nullptr; });
    const double wall = wallMs();
    const double cpu = cpuMs();
    LibraryWindow* w = LibraryWindow::get();
    const bool onScreen = Turns::untilLastPaintOnScreen(paints);
    const double wallTook = wallMs() - wall;
    const double cpuTook = cpuMs() - cpu;
    const int rows = w->LbGrid->rowCount();
    bool full = true;
    for (int32_t n : Library::categorySizes()) full = full && n == Library::kItemsPerCategory;
    if (!onScreen || !full || rows != Library::kItemsPerCategory) {
        std::fprintf(stderr, "library_window_probe: %s\n",
                     !onScreen ? "the library window's paints did not reach the screen" : "the library is not full");
        return 1;
    }
    const QRect list(w->LbGrid->mapTo(w, QPoint(0, 0)), w->LbGrid->size());
    std::printf("wall_ms %.3f\ncpu_ms %.3f\nrows %d\n", wallTook, cpuTook, rows);
    std::printf("main_w %d\nmain_h %d\n", mainWindow->width(), mainWindow->height());
    std::printf("window_w %d\nwindow_h %d\nlist_x %d\nlist_y %d\nlist_w %d\nlist_h %d\n", w->width(), w->height(),
                list.x(), list.y(), list.width(), list.height());
    std::fflush(stdout);
    delete LibraryWindow::existing();
    return 0;
}
