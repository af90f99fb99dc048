// The current preset as a 64-byte block, and the preset/global parameter sender.
#pragma once
#include "protocol/UnitMsg.h"

#include <cstdint>
#include <string>

namespace PresetBlock {

// Sends the parameter change header 01 02 kind p (v mod 16) (v div 16) F7.
void sendParameterChange(UnitMsg::ParameterChangeKind kind, int32_t p, int32_t v);

// Shows an unpacked 64-byte preset block: parameters 0 to 22 through the
// setters with the echo guard set (nothing is sent), 23 to 63 only stored.
// Ends with the guard as it was. A block of another length is ignored.
void showPreset(const std::string& block);

// The current preset as 64 bytes (byte i = CurrentValues::presetValues()[i]); a drum tempo
// below 30 is first raised to 30 in the table.
std::string collectPreset();

}  // namespace PresetBlock
