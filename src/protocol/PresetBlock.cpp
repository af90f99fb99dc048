#include "protocol/LProg_Module.h"

#include "core/A____A.h"
#include "core/Views.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace LProg_Module {

void SendLMP(int32_t kind, int32_t p, int32_t v) { VORN_MIDI_Module::Send_sysex(UnitMsg::ParamChange(kind, p, v)); }

void DISPLAY_PST(const std::string& block) {
    if (block.size() != UnitMsg::kPresetBlockLen) return;
    A____A::GONOT = true;
    // Effect type (4) before its knobs (5 to 7): they get range and label row first.
    for (int i = 0; i <= 22; ++i) Cube_Param_Module::SENDVORNPAR(i, static_cast<unsigned char>(block[i]));
    for (std::size_t i = 23; i < UnitMsg::kPresetBlockLen; ++i) A____A::GPVal[i] = static_cast<unsigned char>(block[i]);
    // The filter sequencer's bars show the preset's steps (32 to 63).
    for (std::size_t s = 0; s < UnitMsg::kFilterSteps; ++s)
        FilterStepsView::get()->stepStored(int32_t(s), A____A::GPVal[UnitMsg::kFilterStepsAt + s]);
    A____A::GONOT = false;
}

std::string Collect_PST() {
    if (A____A::GPVal[14] < 30) A____A::GPVal[14] = 30;
    std::string out(UnitMsg::kPresetBlockLen, '\0');
    for (std::size_t i = 0; i < UnitMsg::kPresetBlockLen; ++i) out[i] = static_cast<char>(static_cast<uint8_t>(A____A::GPVal[i]));
    return out;
}

}  // namespace LProg_Module
