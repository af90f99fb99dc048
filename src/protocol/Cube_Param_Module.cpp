/*
 * Builds the drum select message with UnitMsg and hands it to VORN_MIDI_Module for sending.
 */
#include "protocol/Cube_Param_Module.h"

#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace Cube_Param_Module {

void SENDSEQSELECT(int32_t n) { VORN_MIDI_Module::Send_sysex(UnitMsg::SelectDrum(n)); }

}  // namespace Cube_Param_Module
