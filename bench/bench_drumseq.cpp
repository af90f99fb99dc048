// One MIDI clock through the incoming-MIDI handler with the drum beat window
// built and its pointer drawing: the unit sends 48 of them a second at 120
// beats per minute, between every other message. Goal: under 0.1 ms each.
// The second figure adds the window's repaint of the strip.
#include "drumseq/LSeq.h"
#include "editor/L_Menu_Module.h"
#include "midi/Module2.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

LSeq* drumWindow(bool shown) {
    LSeq* w = LSeq::get();
    if (shown) w->show();
    Module2::BarPosEN = true;
    Module2::BarPosON = true;
    L_Menu_Module::ParLedSeqOn = 1;
    QCoreApplication::processEvents();
    return w;
}

void BM_OneClock(benchmark::State& state) {
    drumWindow(false);
    const std::string clock(1, '\xF8');
    for (auto _ : state) Module2::SysexFilter(clock);
    state.counters["step"] = Module2::SongPos / 6;
}
BENCHMARK(BM_OneClock);

void BM_OneClockAndRepaint(benchmark::State& state) {
    drumWindow(true);
    const std::string clock(1, '\xF8');
    for (auto _ : state) {
        Module2::SysexFilter(clock);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneClockAndRepaint);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete LSeq::existing();
    return 0;
}
