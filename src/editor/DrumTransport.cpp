#include "editor/DrumTransport.h"

#include "core/Views.h"
#include "midi/MidiInput.h"
#include "protocol/UnitLink.h"

namespace DrumTransport {

int32_t drumRunState = 0;

namespace {
// MIDI real-time start and stop; the unit takes each as three bytes.
constexpr int32_t kMidiStart = 0xFA;
constexpr int32_t kMidiStop = 0xFC;
constexpr int32_t kSpaceKey = 32;
}  // namespace

void startOrStop(int32_t key, int32_t modifier, int32_t context) {
    if (key != kSpaceKey || modifier != 0 || context != 0) return;
    if (drumRunState == 0) {
        drumRunState = 1;
        UnitLink::sendShortMessage(kMidiStart, 0, 0);
        MidiInput::restartCount();
        DrumStepPointerView::open()->setVisible(true);
        DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_playon");
    } else {
        UnitLink::sendShortMessage(kMidiStop, 0, 0);
        drumRunState = 0;
        DrumStepPointerView::open()->setVisible(false);
        DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_play");
    }
}

void reset() { drumRunState = 0; }

}  // namespace DrumTransport
