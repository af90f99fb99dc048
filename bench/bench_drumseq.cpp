// The drum beat window's costs as a user waits for them, on the shown window,
// each beside its floor in turns:
// - a received drum beat shown: 4 thumbs with their digits, 4 sample names
//   and the 128 step lights, all drawn by the window's voice panel, until
//   the window's new picture is on the screen. Goal: within 1.5 x the floor
//   (medians), so a drum beat dump arriving in the MIDI receive event never
//   stalls the window. The floor: a widget of the window's size that shows
//   the window's picture of the other beat (taken from the window itself),
//   repainting only the part where the two pictures differ.
// - one step of the MIDI clock (six clocks through the incoming-MIDI
//   handler) with the running pointer, until the step's dots are on the
//   screen. The unit sends 48 clocks a second at 120 beats per minute; goal:
//   under 0.6 ms a step above the floor. The floor: kcube-repaint-floor's step
//   strip (bench/repaint_floor.h), whose dots move as the pointer's do.
#include "controls/StepPointer.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "protocol/UnitCodes.h"
#include "repaint_floor.h"
#include "turns.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace {

// Two beats that differ at every step and voice, so every light changes
// between them.
std::string beat(int seed) {
    std::string b(44, '\0');
    b[0] = 13;
    b[3] = 2;
    for (int i = 4; i <= 7; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((seed * 31 + i * 17) % 100);
    b[8] = 120;
    for (int s = 0; s < 32; ++s) b[static_cast<std::size_t>(12 + s)] = static_cast<char>((seed * 97 + s * 37) & 0xFF);
    return b;
}

// The smallest rectangle that holds every pixel where a and b differ.
QRect differingPart(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    QRect part;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row)) part |= QRect(col, row, 1, 1);
    return part;
}

// The floor's windows lie below the program's.
QPoint floorPlace(const QWidget* program) { return {0, program->frameGeometry().bottom() + 20}; }

bool showBeats(DrumBeatWindow* w) {
    const std::string beats[] = {beat(1), beat(2)};
    Turns::PaintWatch windowPaints(w);
    DrumBeat::showDrumBeat(beats[0]);
    if (!Turns::untilOnScreen(windowPaints, windowPaints.paints())) {
        std::printf("FAILED: the window did not repaint after a beat\n");
        return false;
    }
    const QImage first = w->grab().toImage();
    DrumBeat::showDrumBeat(beats[1]);
    Turns::untilOnScreen(windowPaints, windowPaints.paints());
    const QImage second = w->grab().toImage();
    const QRect part = differingPart(first, second);
    if (part.isEmpty()) {
        std::printf("FAILED: the two beats look the same\n");
        return false;
    }

    QWidget floorWindow;
    floorWindow.setWindowTitle("floor");
    floorWindow.resize(first.size());
    RepaintFloor::Dot floorPicture(&floorWindow, first, second);
    floorPicture.light(false);
    if (!Turns::showOnScreen(&floorWindow, floorPlace(w))) {
        std::printf("FAILED: the floor's window never painted\n");
        return false;
    }
    Turns::PaintWatch floorPaints(&floorPicture);
    int n = 0;
    const bool done = Turns::compareInTurns(
        "a received drum beat shown on the shown drum beat window, until its new picture is on the screen",
        {"a widget of the window's size that shows the window's other picture, repainting where they differ",
         [&] {
             const long long before = floorPaints.paints();
             floorPicture.light(!floorPicture.isLit(), part);
             return Turns::untilOnScreen(floorPaints, before);
         }},
        {"DrumBeat::showDrumBeat of the beat, then the window's repaint",
         [&] {
             const long long before = windowPaints.paints();
             DrumBeat::showDrumBeat(beats[n]);
             n ^= 1;
             return Turns::untilOnScreen(windowPaints, before);
         }},
        15, 20);
    if (EchoGuard::isSet()) {
        std::printf("FAILED: echo guard left set\n");
        return false;
    }
    return done;
}

bool clockSteps(DrumBeatWindow* w) {
    MidiInput::enablePointers();
    MidiInput::setClockSensing(true);
    DrumTransport::setRunning(true);
    QCoreApplication::processEvents();
    Turns::PaintWatch pointerPaints(w->RunnerS);
    const std::string clock(1, '\xF8');
    const auto step = [&] {
        const long long before = pointerPaints.paints();
        for (int i = 0; i < 6; ++i) MidiInput::receiveChunk(clock);
        return Turns::untilOnScreen(pointerPaints, before);
    };
    // Two steps first: the pointer's dots exist and both show.
    if (!step() || !step()) {
        std::printf("FAILED: the pointer did not draw a step\n");
        return false;
    }

    RepaintFloor::Window floor(QRect(QPoint(), w->size()), RepaintFloor::kDrumStrip, RepaintFloor::kDrumDot);
    floor.window.setWindowTitle("floor");
    int floorStep = 0;
    floor.moveStep(-1, floorStep);
    if (!Turns::showOnScreen(&floor.window, floorPlace(w))) {
        std::printf("FAILED: the floor's window never painted\n");
        return false;
    }
    Turns::PaintWatch floorPaints(&floor.window);
    return Turns::compareInTurns(
        "one step of the MIDI clock (six clocks) on the shown drum beat window, until the pointer's dots are on "
        "the screen",
        {"a strip of 32 dot widgets: the step's dot lit, the one before put out",
         [&] {
             const long long before = floorPaints.paints();
             const int next = (floorStep + 1) % 32;
             floor.moveStep(floorStep, next);
             floorStep = next;
             return Turns::untilOnScreen(floorPaints, before);
         }},
        {"MidiInput::receiveChunk of six clocks, then the pointer's repaint", step}, 15, 32);
}

}  // namespace

int main(int argc, char** argv) {
    Turns::choosePlatform();
    QApplication app(argc, argv);
    Turns::sayPlatform();
    UnitCodes::fillNameTables();
    // The window is built as the accessor builds it; the drum beat model
    // reaches it through its view.
    DrumBeatWindow* w = DrumBeatWindow::get();
    int rc = 1;
    if (!Turns::showOnScreen(w, {0, 0})) std::printf("FAILED: the drum beat window never painted\n");
    else rc = showBeats(w) && clockSteps(w) ? 0 : 1;
    delete DrumBeatWindow::existing();
    return rc;
}
