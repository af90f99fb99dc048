// One MIDI clock through the incoming-MIDI handler with both sequencer
// windows open, so that the clock draws on the filter window's pointer and
// then on the drum beat window's: the unit sends 48 clocks a second at 120
// beats per minute; goal under 0.1 ms each (the second figure adds the
// windows' repaint of the two strips).
//
// What a clock costs on screen, with both windows shown and a third window in
// front (so both pointers move), each clock taking the program's path: the
// receiving side's hold (midi/ClockHold.h), the hand-over to the incoming-MIDI
// handler when the hold lets it go, the event loop's repaint. Over whole steps
// of six clocks, per clock: the hand-overs (each wakes the program's thread),
// the paint events of every widget of the two windows and the pixels they
// cover, and the bar editor's redraws of its bars; then the share of a core
// that 96 clocks a second (240 beats per minute) take. Goal: one hand-over
// a step; a clock that keeps the step repaints nothing, one that moves it
// repaints only the two dots of each strip (nothing under them) and no
// bar. Run it with QT_QPA_PLATFORM=xcb on an X display to include the
// platform's share.
//
// The step editing: one position of a rotate drag stores and sends all 32
// steps and repaints the bars that changed, one slider drag point stores,
// sends and repaints one bar; goal under 1 ms each, so that the knob and the
// bar keep up with the pointer.
#include "controls/Shapes.h"
#include "core/CurrentValues.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterSequencerWindow.h"
#include "midi/ClockHold.h"
#include "midi/MidiInput.h"
#include "protocol/UnitCodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

void bothWindows(bool shown) {
    FilterSequencerWindow* filter = FilterSequencerWindow::get();
    DrumBeatWindow* drum = DrumBeatWindow::get();
    filter->setVisible(shown);
    drum->setVisible(shown);
    MidiInput::enablePointers();
    MidiInput::setClockSensing(true);
    DrumTransport::setRunning(true);
    QCoreApplication::processEvents();
}

void BM_OneClockOnBothPointers(benchmark::State& state) {
    bothWindows(false);
    const std::string clock(1, '\xF8');
    for (auto _ : state) MidiInput::receiveChunk(clock);
    state.counters["step"] = MidiInput::clockCount() / 6;
}
BENCHMARK(BM_OneClockOnBothPointers);

void BM_OneClockOnBothPointersAndRepaint(benchmark::State& state) {
    bothWindows(true);
    const std::string clock(1, '\xF8');
    for (auto _ : state) {
        MidiInput::receiveChunk(clock);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OneClockOnBothPointersAndRepaint);

// Counts the paint events that reach the widgets it watches, and their area.
class PaintCounter : public QObject {
public:
    void watch(QWidget* window) {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    long long events = 0;
    long long pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++events;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += r.width() * r.height();
        }
        return false;
    }
};

void BM_WhatAClockRepaints(benchmark::State& state) {
    bothWindows(true);
    QWidget front;
    front.resize(100, 100);
    front.show();
    // The platform makes it the active window in an event of its own.
    front.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != &front && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (QApplication::activeWindow() != &front) {
        state.SkipWithError("the window in front did not become active");
        bothWindows(false);
        return;
    }
    PaintCounter count;
    count.watch(FilterSequencerWindow::get());
    count.watch(DrumBeatWindow::get());
    long long barRedraws = 0;
    const auto link = QObject::connect(FilterSequencerWindow::get()->SFC, &Canvas::Paint, [&] { ++barRedraws; });
    const std::string clock(1, '\xF8');
    MidiInput::restartCount();
    ClockHold hold;
    long long clocks = 0;
    long long handOvers = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) {
            const std::string bytes = hold.arrive(clock);
            if (bytes.empty()) continue;
            ++handOvers;
            MidiInput::receiveChunk(bytes);
            hold.handled(MidiInput::clocksBeforeNextStep());
            QCoreApplication::processEvents();
        }
        clocks += 6;
    }
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    QObject::disconnect(link);
    const double n = double(clocks);
    state.counters["handovers_per_clock"] = double(handOvers) / n;
    state.counters["paints_per_clock"] = double(count.events) / n;
    state.counters["px_per_clock"] = double(count.pixels) / n;
    state.counters["bar_redraws_per_clock"] = double(barRedraws) / n;
    state.counters["core_pct_at_240bpm"] = 100.0 * 96.0 * cpuSeconds / n;
    bothWindows(false);
}
BENCHMARK(BM_WhatAClockRepaints)->MeasureProcessCPUTime();

// A filter window whose steps are 0 to 31.
FilterSequencerWindow* stepsWindow() {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    for (int s = 0; s < 32; ++s) CurrentValues::setPresetValue(32 + s, s);
    w->loadSteps();
    return w;
}

void BM_OneRotatePosition(benchmark::State& state) {
    FilterSequencerWindow* w = stepsWindow();
    const int press = w->RHSV->x() + 2 - w->Rectangle1->x();
    if (!w->Rectangle1_MouseDown(press, 2)) state.SkipWithError("the press missed the knob");
    const int at3 = w->Gen[3]->x() + 6 - w->Rectangle1->x();
    const int at4 = w->Gen[4]->x() + 6 - w->Rectangle1->x();
    bool odd = false;
    for (auto _ : state) {
        w->Rectangle1_MouseDrag(odd ? at3 : at4, 3);
        odd = !odd;
    }
}
BENCHMARK(BM_OneRotatePosition);

void BM_OneSliderDragPoint(benchmark::State& state) {
    FilterSequencerWindow* w = stepsWindow();
    FilterBarEditor* c = w->SFC;
    c->Mode = 0;
    const int x = c->barLeft[9] + 5;
    c->Event_MouseDown(x, 60);
    int y = 20;
    for (auto _ : state) {
        c->Event_MouseDrag(x, y);
        y = y == 100 ? 20 : y + 1;
    }
}
BENCHMARK(BM_OneSliderDragPoint);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UnitCodes::fillNameTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete FilterSequencerWindow::existing();
    delete DrumBeatWindow::existing();
    return 0;
}
