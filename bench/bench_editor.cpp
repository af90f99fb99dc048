// One knob change on the main window, from the wheel event delivered to the
// preset "Volume" knob (ParC 12) of a real window on the offscreen platform to
// the message handed to the MIDI port layer: the knob steps and redraws, the
// value is stored and shown, the message is built, shown in hex on the status
// line and sent. The loopback's "Kuvo Cube" destination counts the messages.
// The wheel turns up and down in turn, so every event changes the value.
// Goal: under 0.2 ms per change.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "controls/Parameter.h"
#include "controls/Pictures.h"
#include "controls/ControlFaces.h"
#include "controls/ValueLabels.h"
#include "editor/MainWindow.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/UnitMsg.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The program's start-up, as far as the main window needs it, with the
// loopback MIDI system in place of a real one.
struct Rig {
    int argc = 1;
    char arg0[16] = "bench_editor";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    long long messages = 0;
    MainWindow* main = nullptr;

    Rig() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        Pictures::setSource(nullptr);
        ValueLabels::LoadLabels();
        ControlFaces::loadKnobFrames();
        ControlFaces::loadLedFaces();
        UnitMsg::setMessageHeader();
        Wiring::connectLogic();
        MidiPorts::clientFactory = MidiLoopback::newClient;
        MidiLoopback::addDevice("Kuvo Cube", [this](const std::string& m) {
            benchmark::DoNotOptimize(m.data());
            ++messages;
        });
        MidiSetupWindow::get();
        main = MainWindow::get();
        main->ReqTimer1->stop();
        QApplication::processEvents();
        messages = 0;
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_KnobWheelToPort(benchmark::State& state) {
    Rig& r = rig();
    Parameter* knob = r.main->ParC[12];
    const QPointF at(35, 30);
    const QPointF global = knob->mapToGlobal(at);
    const long long before = r.messages;
    int angle = 120;
    long long changes = 0;
    for (auto _ : state) {
        QWheelEvent e(at, global, QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &e);
        angle = -angle;
        ++changes;
        // Now and then the window gets to paint, as it would between turns.
        if ((changes & 255) == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    if (r.messages - before != changes) state.SkipWithError("a change did not reach the port");
    state.counters["messages"] = static_cast<double>(r.messages - before);
}
BENCHMARK(BM_KnobWheelToPort)->Unit(benchmark::kMicrosecond);

}  // namespace
