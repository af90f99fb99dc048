/*
 * Passes kind, number and value unchanged to the UnitMsg builder and sends the result through
 * VORN_MIDI_Module.
 */
#include "protocol/LProg_Module.h"

#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace LProg_Module {

void SendLMP(int32_t kind, int32_t p, int32_t v) { VORN_MIDI_Module::Send_sysex(UnitMsg::ParamChange(kind, p, v)); }

}  // namespace LProg_Module
