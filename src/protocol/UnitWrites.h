// ZZZZZ's sends to the unit; its file writes are in core/ZZZZZ.h.
// Whole presets and drum beats from the program to the unit: into its edit
// buffer (shown at once as if the unit had reported it) and into its user
// memory (select the slot, then send the dump).
#pragma once
#include "core/Records.h"

#include <cstdint>
#include <string>

namespace ZZZZZ {

// New edit-buffer record from prog, preset dump 0B to the unit, then the same
// message through the edit-buffer preset parser.
void Send_Edit_Preset(const ProgRef& prog);
// New edit-buffer record from seq, drum beat dump 0D to the unit, then the
// same message through the receive dispatcher.
void Send_Edit_Drum(const SeqRef& seq);
// Puts name (6 characters, name code) into the preset, stores it with the
// whole name in user preset n, selects user preset n on the unit and, 0.4 s
// later, sends the dump 02. Data that is not 74 bytes is not written.
void Send_Write_Preset(const std::string& data, int32_t n, const std::string& name);
// Stores the 51-byte record with name in user drum beat n, selects drum beat
// n on the unit and sends the dump 03 at once. A record that is not 51 bytes
// is not written.
void Send_Write_Drum(const std::string& data, int32_t n, const std::string& name);
// Carries out the pending write of A____A::WRTYPE (2 preset, 3 drum beat)
// with A____A::WriteStr into user slot n, then clears WRTYPE.
void WRITE_TO_VORN(int32_t n, const std::string& name);

}  // namespace ZZZZZ
