// LDrum_Seq: the current drum beat's values as the editors change them.
#pragma once
#include <cstdint>

namespace LDrum_Seq {

// Stores v as value i (0 to 43) of the current drum beat (A____A::GSVal),
// shows it in the drum beat window and, unless A____A::GONOT is set, sends
// the unit one drum parameter change.
void SENDVORNSEQ(int32_t i, int32_t v);

}  // namespace LDrum_Seq
