// Showing a full category (5001 presets) in the library window's list:
// Library::showCategory rebuilds the real list of a real window,
// offscreen, and the event loop then lays it out once. Goal: under 50 ms.
#include "controls/ListBox.h"
#include "core/Library.h"
#include "library/LibraryWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void fillCategory(int cat) {
    using namespace Library;
    for (int i = 0; i < kItemsPerCategory; ++i) {
        auto p = newPresetRecord();
        p->Data = std::string(74, static_cast<char>(i & 0x7f));
        p->Name = paddedName("PRESET " + std::to_string(i), 50);
        addToCategoryQuietly(p, cat);
    }
}

void BM_DisplayFullCategoryInTheWindow(benchmark::State& state) {
    Library::reset();
    fillCategory(5);
    LibraryWindow* w = LibraryWindow::get();
    QApplication::processEvents();
    for (auto _ : state) {
        Library::showCategory(5);
        QApplication::processEvents();
    }
    if (w->LbGrid->rowCount() != Library::kItemsPerCategory) state.SkipWithError("rows missing");
    state.counters["rows"] = Library::kItemsPerCategory;
}
BENCHMARK(BM_DisplayFullCategoryInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete LibraryWindow::existing();
    return 0;
}
