#include "drumseq/LDrum_Seq.h"

#include "core/A____A.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace LDrum_Seq {

// Stand-in until the drum beat window is built: stores and sends, shows
// nothing.
void SENDVORNSEQ(int32_t i, int32_t v) {
    if (i < 0 || i > 63) return;
    A____A::GSVal[i] = v;
    if (!A____A::GONOT) VORN_MIDI_Module::Send_sysex(UnitMsg::DrumParamChange(i, v));
}

}  // namespace LDrum_Seq
