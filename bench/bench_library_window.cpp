// Showing a full category (5001 presets) in the library window's list:
// Vorn_Lib_Module::Libra_DisplayCat rebuilds the real list of a real window,
// offscreen, and the event loop then lays it out once. Goal: under 50 ms.
#include "controls/ListBox.h"
#include "core/Vorn_Lib_Module.h"
#include "library/Lbank.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void fillCategory(int cat) {
    using namespace Vorn_Lib_Module;
    for (int i = 0; i < kItemsPerCategory; ++i) {
        auto p = newProg();
        p->Data = std::string(74, static_cast<char>(i & 0x7f));
        p->Name = NameStr("PRESET " + std::to_string(i), 50);
        AddPresetToLibLg(p, cat);
    }
}

void BM_DisplayFullCategoryInTheWindow(benchmark::State& state) {
    Vorn_Lib_Module::reset();
    fillCategory(5);
    Lbank* w = Lbank::get();
    QApplication::processEvents();
    for (auto _ : state) {
        Vorn_Lib_Module::Libra_DisplayCat(5);
        QApplication::processEvents();
    }
    if (w->LbGrid->rowCount() != Vorn_Lib_Module::kItemsPerCategory) state.SkipWithError("rows missing");
    state.counters["rows"] = Vorn_Lib_Module::kItemsPerCategory;
}
BENCHMARK(BM_DisplayFullCategoryInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Lbank::existing();
    return 0;
}
