#include "editor/L_Menu_Module.h"

#include "core/Views.h"
#include "midi/Module2.h"
#include "protocol/VORN_MIDI_Module.h"

namespace L_Menu_Module {

int32_t ParLedSeqOn = 0;

namespace {
// MIDI real-time start and stop; the unit takes each as three bytes.
constexpr int32_t kMidiStart = 0xFA;
constexpr int32_t kMidiStop = 0xFC;
constexpr int32_t kSpaceKey = 32;
}  // namespace

void Menu_FUN(int32_t key, int32_t modifier, int32_t context) {
    if (key != kSpaceKey || modifier != 0 || context != 0) return;
    if (ParLedSeqOn == 0) {
        ParLedSeqOn = 1;
        VORN_MIDI_Module::SendCC(kMidiStart, 0, 0);
        Module2::restartCount();
        RunnerSView::open()->setVisible(true);
        DrumTransportView::get()->setSeqButPicture(0, "kc_butround_playon");
    } else {
        VORN_MIDI_Module::SendCC(kMidiStop, 0, 0);
        ParLedSeqOn = 0;
        RunnerSView::open()->setVisible(false);
        DrumTransportView::get()->setSeqButPicture(0, "kc_butround_play");
    }
}

void reset() { ParLedSeqOn = 0; }

}  // namespace L_Menu_Module
