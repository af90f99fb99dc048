// The floor of the library window's first open, run by bench_library_window
// in a fresh process beside library_window_probe: the least a program must
// do for what the user waits for there, in the plainest fast way. A plain
// window of the main window's size is up and on the screen before, which
// loads the window system, the style and the fonts, as the program's main
// window does for it. Then, timed from the command: the library file read
// whole into memory (one buffer of its size), and a window of the library
// window's size shown, with a menu bar, the 32 category names and counts
// painted by one widget, and a list of the category's 5001 rows (number and
// name, each made only when drawn) at the list's place, until its last
// paint is on the screen (Turns::untilLastPaintOnScreen). The rows' names
// are made from their numbers: the least read of a file is a plain read,
// and nothing of what the program makes of the bytes is the floor's.
//   library_window_floor FILE MAIN_WxMAIN_H WINDOW_WxWINDOW_H LIST_X,LIST_Y,LIST_WxLIST_H
// Prints the time it took ("wall_ms") and the process's CPU time in it
// ("cpu_ms"). A failed read, or no paint within 10 s, makes it fail.
#include "least_read.h"
#include "probe_clocks.h"
#include "turns.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCategories = 32;
constexpr int kRows = 5001;

using probeclocks::cpuMs;
using probeclocks::wallMs;


// The rows of a category: number and name, made as a row is drawn.
class Rows : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return index.column() == 0 ? QString::number(index.row() + 1).rightJustified(3, QLatin1Char('0'))
                                   : QStringLiteral("PRESET %1").arg(index.row());
    }
};

// The category names and counts, painted in one go.
class Categories : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        for (int i = 0; i < kCategories; ++i) {
            const int top = 19 + 16 * i;
            g.drawText(QRect(16, top, 140, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Category %1").arg(i + 1));
            g.drawText(QRect(159, top, 42, 15), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("(%1)").arg(kRows));
        }
    }
};

bool parseSize(const char* text, QSize& size) {
    int w = 0, h = 0;
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
    size = QSize(w, h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QSize mainSize, windowSize;
    int lx = 0, ly = 0, lw = 0, lh = 0;
    if (argc != 5 || !parseSize(argv[2], mainSize) || !parseSize(argv[3], windowSize) ||
        std::sscanf(argv[4], "%d,%d,%dx%d", &lx, &ly, &lw, &lh) != 4) {
        std::fprintf(stderr, "usage: %s FILE MAIN_WxMAIN_H WINDOW_WxWINDOW_H LIST_X,LIST_Y,LIST_WxLIST_H\n", argv[0]);
        return 2;
    }
    Turns::choosePlatform();
    QApplication app(argc, argv);
    // The main window, up before the command.
    QMainWindow mainWindow;
    mainWindow.menuBar()->addMenu(QStringLiteral("File"));
    mainWindow.setCentralWidget(new Categories);
    mainWindow.resize(mainSize);
    {
        const Turns::WindowPaints mainPaints([&](const QWidget* w) { return w == &mainWindow; });
        mainWindow.show();
        if (!Turns::untilLastPaintOnScreen(mainPaints)) {
            std::fprintf(stderr, "library_window_floor: the main window never painted\n");
            return 1;
        }
    }
    QMainWindow* window = nullptr;
    const Turns::WindowPaints paints([&](const QWidget* w) { return w == window; });
    const double wall = wallMs();
    const double cpu = cpuMs();
    const std::string bytes = leastread::readWhole(argv[1]);
    window = new QMainWindow;
    window->menuBar()->addMenu(QStringLiteral("File"));
    window->menuBar()->addMenu(QStringLiteral("Edit"));
    auto* content = new Categories;
    window->setCentralWidget(content);
    window->resize(windowSize);
    window->layout()->activate();
    Rows rows;
    auto* list = new QTableView(content);
    list->setModel(&rows);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(16);
    list->setGeometry(QRect(QPoint(lx, ly) - content->mapTo(window, QPoint(0, 0)), QSize(lw, lh)));
    window->show();
    const bool onScreen = Turns::untilLastPaintOnScreen(paints);
    const double wallTook = wallMs() - wall;
    const double cpuTook = cpuMs() - cpu;
    if (bytes.empty() || !onScreen) {
        std::fprintf(stderr, "library_window_floor: %s\n", bytes.empty() ? "the file was not read" : "no paint");
        return 1;
    }
    std::printf("wall_ms %.3f\ncpu_ms %.3f\n", wallTook, cpuTook);
    std::fflush(stdout);
    delete window;
    return 0;
}
