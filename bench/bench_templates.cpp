// The template list as a user waits for it, on a display, each beside its
// floor in turns:
// - opening the "Amp Templates" window with a full list: the window made,
//   its automatic template file (1001 amp templates, 55,096 bytes) read, the
//   list filled with its 1001 rows and the window shown, until it is on the
//   screen. The floor: a least program that reads the same file, fills a
//   plain table of the same two columns, font and row height with the same
//   rows in a window of the same size, and shows it.
// - loading a full template file into the shown window: the list emptied and
//   refilled with the file's 1001 rows, until on the screen. The floor: the
//   same file read, the plain table emptied and refilled.
// - templates from the user bank: 100 amp templates added to a list of 901
//   and the list refilled, until on the screen. The floor: the plain table
//   emptied and refilled with the same 1001 rows.
// Goal: each under 10 ms above its floor (the program's own share), so the
// window never visibly stalls.
// Then, on its own, saving a full template file (its wall time also holds
// the disk's sync of the new file).
#include "app/Wiring.h"
#include "controls/ListBox.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "main_window_start.h"
#include "protocol/Packing.h"
#include "templates/AmpTemplateWindow.h"
#include "templates/Templates.h"
#include "turns.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This run's preferences folder, ending in "/".
std::string g_folder;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A full list of amp templates in the store.
void fillAmp() {
    TemplateStore::reset();
    Templates::reset();
    Templates::InitKinds();
    for (int32_t i = 0; i < Templates::kMaxTemplates; ++i)
        TemplateStore::storeEntry(TemplateKind::Amp, i, std::string{char(i % 40), 50, 40, 60, 70} + Library::paddedName("Template " + std::to_string(i), 50));
    TemplateStore::setEntryCount(TemplateKind::Amp, Templates::kMaxTemplates);
}

// The program's start-up, as far as the template windows need it: the
// windows joined to the logic (the template logic fills the window's list
// through them), the main window made (a knob window copies its controls),
// not shown.
void startUp() {
    App::setPreferencesFolder(g_folder);
    startWindowsLogic();
    Wiring::connectWindows();
    MainWindow::get()->ReqTimer1->stop();
}

QString withoutTrailingBlanks(QString s) {
    while (s.endsWith(' ')) s.chop(1);
    return s;
}

// The rows of a template file as a least program reads them: the file's
// entries lie one after the other from `first` on, each its data, then its
// name.
struct FileRows {
    std::size_t first = 0;
    std::size_t entryLen = 0;
    std::size_t dataLen = 0;
    QStringList numbers;
    QStringList names;
    bool read(const std::string& path, int count) {
        const std::string bytes = readBytes(path);
        if (bytes.size() < first + entryLen * std::size_t(count)) return false;
        numbers.clear();
        names.clear();
        for (int i = 0; i < count; ++i) {
            numbers.push_back(QString::asprintf("%03d", i + 1));
            const char* name = bytes.data() + first + entryLen * std::size_t(i) + dataLen;
            names.push_back(withoutTrailingBlanks(QString::fromLatin1(name, qsizetype(entryLen - dataLen))));
        }
        return true;
    }
};

// How the program's list looks, for the floor to look the same: the window's
// size and place, the list's place, font, column widths and row height.
struct ListLook {
    QPoint windowPlace;
    QSize windowSize;
    QRect place;
    QFont font;
    int widths[2] = {};
    int rowHeight = 0;
    bool rowHeadings = false;
    bool columnHeadings = false;
    explicit ListLook(const ListBox* list)
        : windowPlace(list->window()->frameGeometry().topLeft()),
          windowSize(list->window()->size()),
          place(list->mapTo(list->window(), QPoint()), list->size()),
          font(list->font()),
          widths{list->columnWidth(0), list->columnWidth(1)},
          rowHeight(list->rowHeight(0)),
          rowHeadings(list->verticalHeader()->isVisible()),
          columnHeadings(list->horizontalHeader()->isVisible()) {}
};

// The floor's window: a plain table of two columns that looks as the list
// does, in a window of the same size.
struct FloorList {
    QWidget window;
    QTableWidget* table;
    explicit FloorList(const ListLook& look) : table(new QTableWidget(0, 2, &window)) {
        window.setWindowTitle("floor");
        window.resize(look.windowSize);
        table->setGeometry(look.place);
        table->setFont(look.font);
        table->setColumnWidth(0, look.widths[0]);
        table->setColumnWidth(1, look.widths[1]);
        table->verticalHeader()->setDefaultSectionSize(look.rowHeight);
        table->verticalHeader()->setVisible(look.rowHeadings);
        table->horizontalHeader()->setVisible(look.columnHeadings);
    }
    void fill(const QStringList& numbers, const QStringList& names) {
        table->setRowCount(0);
        table->setRowCount(int(numbers.size()));
        for (int i = 0; i < numbers.size(); ++i) {
            table->setItem(i, 0, new QTableWidgetItem(numbers[i]));
            table->setItem(i, 1, new QTableWidgetItem(names[i]));
        }
    }
};

// Whether the floor's table shows what the program's list shows.
bool sameRows(const QTableWidget* floor, const ListBox* list) {
    if (floor->rowCount() != list->rowCount()) return false;
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (!floor->item(r, c) || floor->item(r, c)->text() != list->Cell(r, c)) return false;
    return true;
}

bool failed(const char* what) {
    std::printf("FAILED: %s\n", what);
    std::fflush(stdout);
    return false;
}

// Runs the event loop until what waits is done: a window just deleted leaves
// nothing to paint.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The file's rows where the file holds the store's entries one after the
// other (the floor reads them there).
bool locateEntries(const std::string& file, FileRows& rows) {
    const Templates::KindRow* k = Templates::FindKind(TemplateKind::Amp);
    const std::string bytes = readBytes(file);
    rows.first = bytes.find(TemplateStore::entries(TemplateKind::Amp)[0]);
    rows.entryLen = std::size_t(k->entryLen());
    rows.dataLen = std::size_t(k->dataLen);
    return rows.first != std::string::npos && rows.read(file, Templates::kMaxTemplates);
}

// Opening the window: each side makes its window anew, after both sides'
// windows of the run before are gone.
bool opening(const std::string& file, FileRows& rows) {
    std::unique_ptr<FloorList> floor;
    const auto clearScreen = [&] {
        floor.reset();
        delete AmpTemplateWindow::existing();
        settle();
    };
    AmpTemplateWindow* w = AmpTemplateWindow::get();
    {
        Turns::PaintWatch watch(w);
        if (!Turns::untilOnScreen(watch)) return failed("the Amp Templates window never painted");
    }
    if (w->rowCount() != Templates::kMaxTemplates) return failed("the window's list does not hold the file's rows");
    const ListLook look(w->LbGrid);
    floor = std::make_unique<FloorList>(look);
    if (!rows.read(file, Templates::kMaxTemplates)) return failed("the floor could not read the file");
    floor->fill(rows.numbers, rows.names);
    if (!sameRows(floor->table, w->LbGrid)) return failed("the floor's rows differ from the window's");

    const bool done = Turns::compareInTurns(
        "opening the Amp Templates window with 1001 templates in its automatic file, until it is on the screen",
        {"a window of the same size made, the same file read, a plain table filled with the same rows and shown",
         [&] {
             floor = std::make_unique<FloorList>(look);
             if (!rows.read(file, Templates::kMaxTemplates)) return false;
             floor->fill(rows.numbers, rows.names);
             return Turns::showOnScreen(&floor->window, look.windowPlace);
         },
         clearScreen},
        {"AmpTemplateWindow::get: the window made, its file read, its list filled, the window shown",
         [&] {
             AmpTemplateWindow* opened = AmpTemplateWindow::get();
             Turns::PaintWatch watch(opened);
             return Turns::untilOnScreen(watch) && opened->rowCount() == Templates::kMaxTemplates;
         },
         clearScreen},
        15, 1);
    clearScreen();
    return done;
}

// Refilling the list of the shown window (refill) beside a plain table shown
// beside it, emptied and refilled with the rows that floorRows gives.
bool refilling(const char* title, const char* floorWhat, const char* programWhat,
               const std::function<bool(QStringList&, QStringList&)>& floorRows,
               const std::function<void()>& refill) {
    AmpTemplateWindow* w = AmpTemplateWindow::get();
    Turns::PaintWatch listPaints(w);
    if (!Turns::untilOnScreen(listPaints)) return failed("the Amp Templates window never painted");
    refill();
    Turns::untilOnScreen(listPaints, listPaints.paints());
    ListLook look(w->LbGrid);
    look.windowPlace = {w->frameGeometry().right() + 20, w->frameGeometry().top()};
    FloorList floor(look);
    QStringList numbers, names;
    if (!floorRows(numbers, names)) return failed("the floor could not read its rows");
    floor.fill(numbers, names);
    if (!sameRows(floor.table, w->LbGrid)) return failed("the floor's rows differ from the window's");
    if (!Turns::showOnScreen(&floor.window, look.windowPlace)) return failed("the floor's window never painted");
    Turns::PaintWatch floorPaints(&floor.window);
    const bool done = Turns::compareInTurns(
        title,
        {floorWhat,
         [&] {
             const long long before = floorPaints.paints();
             if (!floorRows(numbers, names)) return false;
             floor.fill(numbers, names);
             return Turns::untilOnScreen(floorPaints, before);
         }},
        {programWhat,
         [&] {
             const long long before = listPaints.paints();
             refill();
             return Turns::untilOnScreen(listPaints, before) && w->rowCount() == Templates::kMaxTemplates;
         }},
        15, 5);
    delete w;
    settle();
    return done;
}

// 100 full user presets whose amp models (values 0 to 39) all have their
// text.
void fillUserBank() {
    for (int i = 0; i < 100; ++i) {
        std::string block(64, '\0');
        for (int p = 0; p < 64; ++p) block[static_cast<std::size_t>(p)] = static_cast<char>((i + p) % 40);
        auto prog = newPresetRecord();
        prog->Data = Packing::pack(block);
        prog->Name = "PRE-" + std::to_string(i);
        UnitData::storePreset(Bank::User, i, prog);
    }
}

int measure() {
    startUp();
    fillAmp();
    const std::string file = App::preferencesFolder() + Templates::FindKind(TemplateKind::Amp)->autoFile;
    if (!Templates::saveTemplateFile(TemplateKind::Amp, file)) {
        failed("could not write the file");
        return 1;
    }
    std::printf("the template file: %s bytes\n", std::to_string(fs::file_size(file)).c_str());
    FileRows rows;
    if (!locateEntries(file, rows)) {
        failed("the file does not hold the entries one after the other");
        return 1;
    }
    if (!opening(file, rows)) return 1;

    const auto fileRows = [&](QStringList& numbers, QStringList& names) {
        if (!rows.read(file, Templates::kMaxTemplates)) return false;
        numbers = rows.numbers;
        names = rows.names;
        return true;
    };
    if (!refilling("loading a full template file (1001 templates) into the shown Amp Templates window, until it is on "
                   "the screen",
                   "the same file read, the plain table beside it emptied and refilled with the same rows",
                   "Templates::loadTemplateFile: the file read, the list emptied and refilled",
                   fileRows, [&] { Templates::loadTemplateFile(TemplateKind::Amp, file); }))
        return 1;

    fillUserBank();
    fillAmp();
    QStringList bankNumbers, bankNames;
    const auto bankRows = [&](QStringList& numbers, QStringList& names) {
        numbers = bankNumbers;
        names = bankNames;
        return true;
    };
    const auto addBank = [] {
        TemplateStore::setEntryCount(TemplateKind::Amp, 901);  // the import fills slots 901 to 1000 again
        Templates::addUserBankTemplates(TemplateKind::Amp);
    };
    {
        // The rows the import shows, for the floor to show the same.
        AmpTemplateWindow* w = AmpTemplateWindow::get();
        addBank();
        for (int r = 0; r < w->rowCount(); ++r) {
            bankNumbers.push_back(w->LbGrid->Cell(r, 0));
            bankNames.push_back(w->LbGrid->Cell(r, 1));
        }
    }
    if (!refilling("100 user presets added as amp templates to a list of 901 in the shown Amp Templates window, "
                   "until it is on the screen",
                   "the plain table beside it emptied and refilled with the same 1001 rows",
                   "Templates::addUserBankTemplates: 100 templates made, the list emptied and refilled", bankRows,
                   addBank))
        return 1;
    return 0;
}

void BM_SaveFullTemplateFile(benchmark::State& state) {
    fillAmp();
    const std::string path = g_folder + "saved.dat";
    for (auto _ : state)
        if (!Templates::saveTemplateFile(TemplateKind::Amp, path)) state.SkipWithError("could not write the file");
    fs::remove(path);
}
BENCHMARK(BM_SaveFullTemplateFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Turns::choosePlatform();
    QApplication app(argc, argv);
    Turns::sayPlatform();
    const fs::path folder = fs::temp_directory_path() / ("kcube-bench-templates-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    g_folder = folder.string() + "/";
    int rc = measure();
    if (rc == 0) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    delete AmpTemplateWindow::existing();
    delete MainWindow::existing();
    fs::remove_all(folder);
    return rc;
}
