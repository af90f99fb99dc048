// One knob change on the main window, as a user waits for it: from the wheel
// event delivered to the preset "Volume" knob (ParC 12) of the shown main
// window until the knob's new picture is on the screen. In between the knob
// steps, the value is stored and shown, the message is built, shown in hex on
// the status line and handed to the MIDI port layer (the loopback's "Kuvo
// Cube" destination counts the messages), and the window repaints. The wheel
// turns up and down in turn, so every event changes the value.
//
// Beside it, in turns, its floor: a least widget of the knob's size, in a
// window of its own, that shows the knob's two pictures in turn (taken from
// the knob itself) and repaints, until on the screen. Goal: under 0.2 ms per
// change above the floor.
#include "controls/Parameter.h"
#include "main_window_start.h"
#include "repaint_floor.h"
#include "turns.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

namespace {

long long g_messages = 0;

void turn(Parameter* knob, int angle) {
    const QPointF at(35, 30);
    QWheelEvent e(at, knob->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(knob, &e);
}

int measure() {
    MainWindow* main = startMainWindow([](const std::string&) { ++g_messages; });
    if (!Turns::showOnScreen(main, {0, 0})) {
        std::printf("the main window never painted\n");
        return 1;
    }
    Parameter* knob = main->ParC[12];

    // The knob's two pictures: as it is and one wheel step up.
    Turns::PaintWatch knobPaints(knob);
    const QImage down = knob->grab().toImage();
    turn(knob, 120);
    if (!Turns::untilOnScreen(knobPaints, knobPaints.paints())) {
        std::printf("the knob did not repaint after a turn\n");
        return 1;
    }
    const QImage up = knob->grab().toImage();
    turn(knob, -120);
    Turns::untilOnScreen(knobPaints, knobPaints.paints());
    if (up == down) {
        std::printf("a turn did not change the knob's picture\n");
        return 1;
    }

    QWidget floorWindow;
    floorWindow.setWindowTitle("floor");
    floorWindow.resize(knob->size());
    RepaintFloor::Dot floorKnob(&floorWindow, up, down);
    floorKnob.light(false);
    if (!Turns::showOnScreen(&floorWindow, {main->frameGeometry().right() + 20, 0})) {
        std::printf("the floor's window never painted\n");
        return 1;
    }
    Turns::PaintWatch floorPaints(&floorKnob);

    const long long messagesBefore = g_messages;
    long long turns = 0;
    int angle = 120;
    const bool done = Turns::compareInTurns(
        "one turn of the Volume knob (ParC 12) of the shown main window, from the wheel event until the knob's "
        "new picture is on the screen",
        {"a widget of the knob's size that shows the knob's other picture and repaints",
         [&] {
             const long long before = floorPaints.paints();
             floorKnob.light(!floorKnob.isLit());
             return Turns::untilOnScreen(floorPaints, before);
         }},
        {"the knob steps, the value is stored and sent, the window repaints",
         [&] {
             const long long before = knobPaints.paints();
             turn(knob, angle);
             angle = -angle;
             ++turns;
             return Turns::untilOnScreen(knobPaints, before);
         }},
        15, 50);
    if (!done) return 1;
    if (g_messages - messagesBefore != turns) {
        std::printf("FAILED: %lld turns sent %lld messages\n", turns, g_messages - messagesBefore);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Turns::choosePlatform();
    QApplication app(argc, argv);
    Turns::sayPlatform();
    const int rc = measure();
    delete MainWindow::existing();
    // The port layer's client goes before the loopback system it is a client
    // of (their statics would end the other way round).
    MidiPorts::reset();
    return rc;
}
