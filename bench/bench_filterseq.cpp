// One MIDI clock through the incoming-MIDI handler with both sequencer
// windows open, so that the clock draws on the filter window's pointer and
// then on the drum beat window's: the unit sends 48 clocks a second at 120
// beats per minute; goal under 0.1 ms each (the second figure adds the
// windows' repaint of the two strips).
#include "drumseq/LSeq.h"
#include "editor/L_Menu_Module.h"
#include "filterseq/SeqFlt.h"
#include "midi/Module2.h"
#include "protocol/Vorn_Functions.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void bothWindows(bool shown) {
    SeqFlt* filter = SeqFlt::get();
    LSeq* drum = LSeq::get();
    filter->setVisible(shown);
    drum->setVisible(shown);
    Module2::BarPosEN = true;
    Module2::BarPosON = true;
    L_Menu_Module::ParLedSeqOn = 1;
    QCoreApplication::processEvents();
}

void BM_OneClockOnBothPointers(benchmark::State& state) {
    bothWindows(false);
    const std::string clock(1, '\xF8');
    for (auto _ : state) Module2::SysexFilter(clock);
    state.counters["step"] = Module2::SongPos / 6;
}
BENCHMARK(BM_OneClockOnBothPointers);

void BM_OneClockOnBothPointersAndRepaint(benchmark::State& state) {
    bothWindows(true);
    const std::string clock(1, '\xF8');
    for (auto _ : state) {
        Module2::SysexFilter(clock);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneClockOnBothPointersAndRepaint);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Vorn_Functions::Fill_Labels();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete SeqFlt::existing();
    delete LSeq::existing();
    return 0;
}
