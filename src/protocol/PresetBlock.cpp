/*
 * Converts between a 64-byte block and the table of current values, in both directions. Showing
 * goes through ParameterChange for the parameters that have controls, under the echo guard;
 * collecting reads the table, not the window.
 */
#include "protocol/PresetBlock.h"

#include "core/CurrentValues.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

namespace PresetBlock {

void sendParameterChange(UnitMsg::ParameterChangeKind kind, int32_t p, int32_t v) { UnitLink::sendSysex(UnitMsg::ParameterChangeMessage(kind, p, v)); }

void showPreset(const std::string& block) {
    if (block.size() != UnitMsg::kPresetBlockLen) return;
    const EchoGuard::Scope showing;
    // Effect type (4) before its knobs (5 to 7): they get range and label row first.
    for (int i = 0; i <= 22; ++i) ParameterChange::sendPresetParameter(i, static_cast<unsigned char>(block[i]));
    // Stored directly, without the setters; the loop below then brings the filter bars up to date
    // from the table.
    for (std::size_t i = 23; i < UnitMsg::kPresetBlockLen; ++i)
        CurrentValues::setPresetValue(static_cast<int32_t>(i), static_cast<unsigned char>(block[i]));
    // The filter sequencer's bars show the preset's steps (32 to 63).
    for (std::size_t s = 0; s < UnitMsg::kFilterSteps; ++s)
        FilterStepsView::get()->stepStored(int32_t(s), CurrentValues::presetValues()[UnitMsg::kFilterStepsAt + s]);
}

std::string collectPreset() {
    // Corrects the table as well as the block: a tempo of 12 becomes 30 in both, though nothing is
    // shown or sent here.
    if (CurrentValues::presetValues()[14] < 30) CurrentValues::setPresetValue(14, 30);
    std::string out(UnitMsg::kPresetBlockLen, '\0');
    // Keeps the low eight bits of each value.
    for (std::size_t i = 0; i < UnitMsg::kPresetBlockLen; ++i) out[i] = static_cast<char>(static_cast<uint8_t>(CurrentValues::presetValues()[i]));
    return out;
}

}  // namespace PresetBlock
