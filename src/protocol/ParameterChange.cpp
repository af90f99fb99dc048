/*
 * Each change takes the same path: an index check, the store in CurrentValues, the update of the
 * main window, and last the send, which a set echo guard holds back. Both senders therefore keep
 * table and window current even when nothing goes out. setEffectSwitches enters this path with a
 * value built from the window, showGlobalSettings with the bytes of a block while it holds the
 * guard. The range of parameter 11 is the one piece of state kept here.
 */
#include "protocol/ParameterChange.h"

#include "core/CurrentValues.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "protocol/PresetBlock.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

namespace ParameterChange {

namespace {

// Kept between calls because drumSend must turn off the LED that the previous value lit.
int32_t g_sendToEffectRange = 0;

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Effect type v decides which of the knobs 5 to 7 are shown, and as what.
void effectKnobs(PresetControlsView* w, int32_t v) {
    // Knob 5: hidden, "Freq." or "Speed".
    if (in(v, 55, 74) || in(v, 95, 114) || v == 119) {
        w->setPresetControlVisible(5, false);
        w->setEffectKnobCaptionVisible(5, false);
    } else {
        // Type 119 lies in 115 to 120 but has already been hidden above. Type 21 gives "Freq."
        // with 0 to 99 and row 1; type 46 falls between two ranges and gives "Speed" with 0 to 114
        // and row 5.
        const bool freq = in(v, 21, 45) || in(v, 47, 53) || in(v, 75, 94) || in(v, 115, 120);
        w->showEffectKnobCaption(5, freq ? "Freq." : "Speed");
        w->setPresetValueRange(5, 0, freq ? 99 : 114);
        w->setPresetValueLabelRow(5, freq ? 1 : 5);
        w->setPresetControlVisible(5, true);
        w->setEffectKnobCaptionVisible(5, true);
    }
    // Knob 6: hidden, "FX Key" or "Depth".
    if (v == 47 || v == 48) {
        w->setPresetControlVisible(6, false);
        w->setEffectKnobCaptionVisible(6, false);
    } else {
        // These are also types that hide knob 5; 55 to 74 hide it too but keep "Depth" here.
        const bool key = in(v, 95, 114) || v == 119;
        w->showEffectKnobCaption(6, key ? "FX Key" : "Depth");
        w->setPresetValueRange(6, 0, key ? 99 : 198);
        w->setPresetValueLabelRow(6, key ? 1 : 6);
        w->setPresetControlVisible(6, true);
        w->setEffectKnobCaptionVisible(6, true);
    }
    // Knob 7: its caption stays as it is.
    w->setPresetControlVisible(7, !(in(v, 0, 6) || v == 19 || v == 20 || v == 46 || in(v, 55, 74)));
}

// Parameter 11: the knob's range and the lit LED follow the range of v; a
// value outside the three ranges keeps both.
void drumSend(PresetControlsView* w, int32_t v) {
    // The old LED goes off before the range changes, since its index is lost afterwards. With 150
    // after 20, LED 0 goes off, the range becomes 100 to 199 and LED 1 comes on.
    w->showDrumSendLed(g_sendToEffectRange, false);
    if (in(v, 0, 99)) {
        g_sendToEffectRange = 0;
        w->setPresetValueRange(11, 0, 99);
    } else if (in(v, 100, 199)) {
        g_sendToEffectRange = 1;
        w->setPresetValueRange(11, 100, 199);
    } else if (in(v, 200, 249)) {
        g_sendToEffectRange = 2;
        w->setPresetValueRange(11, 200, 249);
    }
    w->showPresetValue(11, v);
    w->showDrumSendLed(g_sendToEffectRange, true);
}

}  // namespace

int32_t sendToEffectRange() { return g_sendToEffectRange; }

void sendPresetParameter(int32_t p, int32_t v) {
    if (!in(p, 0, 63)) return;
    CurrentValues::setPresetValue(p, v);
    PresetControlsView* w = PresetControlsView::get();
    switch (p) {
        case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10:
        case 12: case 13: case 14: case 16: case 17: case 19: case 20: case 21: case 22:
            w->showPresetValue(p, v);
            break;
        case 4:
            w->showPresetValue(4, v);
            effectKnobs(w, v);
            break;
        case 11:
            drumSend(w, v);
            break;
        case 15:
            // Bit i is switch i, so 5 turns on switches 0 and 2; higher bits are stored but not
            // shown.
            for (int i = 0; i < 4; ++i) w->showSectionSwitch(i, (v >> i) & 1);
            break;
        default:
            break;  // 18, 23 to 31: stored only
    }
    // 32 to 63, the filter steps: the filter sequencer's bars follow them.
    constexpr auto firstStep = static_cast<int32_t>(UnitMsg::kFilterStepsAt);
    // Steps count from 0, so parameter 40 is step 8.
    if (p >= firstStep) FilterStepsView::get()->stepStored(p - firstStep, v);
    // Tested only after storing and showing, so a guarded call differs from a normal one in the
    // sending alone.
    if (EchoGuard::isSet()) return;
    if (p == 17)
        sendDrumBeatSelect(v);
    else
        PresetBlock::sendParameterChange(UnitMsg::ParameterChangeKind::Preset, p, v);
}

void sendGlobalSetting(int32_t p, int32_t v) {
    if (!in(p, 0, 63)) return;
    CurrentValues::setGlobalValue(p, v);
    PresetControlsView* w = PresetControlsView::get();
    if (in(p, 2, 12)) w->showGlobalValue(p, v);
    if (p == 9) w->setPresetControlStyle(17, v == 0 ? 22 : 2);
    if (!EchoGuard::isSet()) PresetBlock::sendParameterChange(UnitMsg::ParameterChangeKind::Global, p, v);
}

void setEffectSwitches() {
    const PresetControlsView* w = PresetControlsView::get();
    int32_t word = 0;
    // The reverse of case 15: switches 0 and 3 on give 1 + 8 = 9.
    for (int i = 0; i < 4; ++i) word += (w->sectionSwitchState(i) ? 1 : 0) << i;
    sendPresetParameter(15, word);
}

void showGlobalSettings(const std::string& block) {
    // Held until the function returns, so it covers every call in the loop. A block shorter than
    // 13 bytes sets just the settings it has.
    const EchoGuard::Scope showing;
    for (std::size_t i = 0; i <= 12 && i < block.size(); ++i)
        sendGlobalSetting(static_cast<int32_t>(i), static_cast<unsigned char>(block[i]));
}

// Has no guard test of its own: sendPresetParameter makes it before calling, and a direct caller
// must decide for itself.
void sendDrumBeatSelect(int32_t n) { UnitLink::sendSysex(UnitMsg::SelectDrum(n)); }

void reset() { g_sendToEffectRange = 0; }

}  // namespace ParameterChange
