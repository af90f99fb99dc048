/*
 * Keeps the run flag, the unit, the step pointer and the Start button in agreement when the editor
 * starts or stops the drum machine. A start or stop that came from the unit changes the flag
 * alone, through setRunning, so nothing is echoed back.
 */
#include "editor/DrumTransport.h"

#include "core/Views.h"
#include "midi/MidiInput.h"
#include "protocol/UnitLink.h"

namespace DrumTransport {

namespace {
// MIDI real-time start and stop; the unit takes each as three bytes.
constexpr int32_t kMidiStart = 0xFA;
constexpr int32_t kMidiStop = 0xFC;
constexpr int32_t kSpaceKey = 32;

bool g_running = false;
}  // namespace

bool isRunning() { return g_running; }

void setRunning(bool running) { g_running = running; }

void start() {
    g_running = true;
    UnitLink::sendShortMessage(kMidiStart, 0, 0);
    MidiInput::restartCount();
    DrumStepPointerView::open()->setVisible(true);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_playon");
}

void stop() {
    UnitLink::sendShortMessage(kMidiStop, 0, 0);
    g_running = false;
    DrumStepPointerView::open()->setVisible(false);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_play");
}

void startOrStop(int32_t key, int32_t modifier, int32_t context) {
    if (key != kSpaceKey || modifier != 0 || context != 0) return;
    // The flag also follows the unit, so after a start received from there the first toggle stops.
    if (g_running)
        stop();
    else
        start();
}

void reset() { g_running = false; }

}  // namespace DrumTransport
