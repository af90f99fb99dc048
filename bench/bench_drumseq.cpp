// The drum beat window's costs on the built window. Showing a full received
// drum beat: 4 thumbs with their digits, 4 sample names and the 128 step
// lights, each light shown or hidden and moved once; goal under 2 ms, so a
// drum beat dump arriving in the MIDI receive event never stalls the window
// (the third figure adds the repaint that follows, for reference). One MIDI
// clock through the incoming-MIDI handler with the pointer drawing: the unit
// sends 48 of them a second at 120 beats per minute; goal under 0.1 ms each
// (the second figure adds the window's repaint of the strip).
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "protocol/UnitCodes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Two beats that differ at every step and voice, so every light changes
// between runs.
std::string beat(int seed) {
    std::string b(44, '\0');
    b[0] = 13;
    b[3] = 2;
    for (int i = 4; i <= 7; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((seed * 31 + i * 17) % 100);
    b[8] = 120;
    for (int s = 0; s < 32; ++s) b[static_cast<std::size_t>(12 + s)] = static_cast<char>((seed * 97 + s * 37) & 0xFF);
    return b;
}

// visible: the window is shown; repaint: the event loop then paints what
// changed, as it does right after the receive event.
void showBeats(benchmark::State& state, bool visible, bool repaint) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->setVisible(visible);
    QCoreApplication::processEvents();
    const std::string beats[] = {beat(1), beat(2)};
    int n = 0;
    for (auto _ : state) {
        DrumBeat::showDrumBeat(beats[n]);
        if (repaint) QCoreApplication::processEvents();
        n ^= 1;
        benchmark::DoNotOptimize(DrumBeat::current().values.data());
    }
    if (EchoGuard::isSet()) state.SkipWithError("echo guard left set");
    w->hide();
}

void BM_ShowDrumBeatOnHiddenWindow(benchmark::State& state) { showBeats(state, false, false); }
BENCHMARK(BM_ShowDrumBeatOnHiddenWindow)->Unit(benchmark::kMicrosecond);

void BM_ShowDrumBeatOnShownWindow(benchmark::State& state) { showBeats(state, true, false); }
BENCHMARK(BM_ShowDrumBeatOnShownWindow)->Unit(benchmark::kMicrosecond);

void BM_ShowDrumBeatOnShownWindowWithRepaint(benchmark::State& state) { showBeats(state, true, true); }
BENCHMARK(BM_ShowDrumBeatOnShownWindowWithRepaint)->Unit(benchmark::kMicrosecond);

DrumBeatWindow* drumWindow(bool shown) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    if (shown) w->show();
    MidiInput::enablePointers();
    MidiInput::setClockSensing(true);
    DrumTransport::setRunning(true);
    QCoreApplication::processEvents();
    return w;
}

void BM_OneClock(benchmark::State& state) {
    drumWindow(false);
    const std::string clock(1, '\xF8');
    for (auto _ : state) MidiInput::receiveChunk(clock);
    state.counters["step"] = MidiInput::clockCount() / 6;
}
BENCHMARK(BM_OneClock);

void BM_OneClockAndRepaint(benchmark::State& state) {
    drumWindow(true);
    const std::string clock(1, '\xF8');
    for (auto _ : state) {
        MidiInput::receiveChunk(clock);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneClockAndRepaint);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UnitCodes::fillNameTables();
    // The window is built as the accessor builds it; the drum beat model
    // reaches it through its view.
    DrumBeatWindow::get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete DrumBeatWindow::existing();
    return 0;
}
