// UnitWrites: whole presets and drum beats from the program to the unit: into its edit
// buffer (shown at once as if the unit had reported it) and into its user
// memory (select the slot, then send the dump).
#pragma once
#include "core/Records.h"

#include <cstdint>
#include <string>

namespace UnitWrites {

// New edit-buffer record from prog, preset dump 0B to the unit, then the same
// message through the edit-buffer preset parser.
void sendEditPreset(const PresetRef& prog);
// New edit-buffer record from seq, drum beat dump 0D to the unit, then the
// same message through the receive dispatcher.
void sendEditDrumBeat(const DrumBeatRef& seq);
// Puts name (6 characters, name code) into the preset, stores it with the
// whole name in user preset n, selects user preset n on the unit and, 0.4 s
// later, sends the dump 02. Data that is not 74 bytes is not written.
void writePreset(const std::string& data, int32_t n, const std::string& name);
// The same for a write whose select has gone before and is known to have come
// (a transfer's round trip led with it and has its reply): the preset is
// stored as writePreset stores it, and the dump 02 goes 0.4 s from now.
void writeSelectedPreset(const std::string& data, int32_t n, const std::string& name);
// Stores the 51-byte record with name in user drum beat n, selects drum beat
// n on the unit and sends the dump 03 at once. A record that is not 51 bytes
// is not written.
void writeDrumBeat(const std::string& data, int32_t n, const std::string& name);
// Carries out the pending write (PendingRequests::pendingWrite: a preset or a
// drum beat) with PendingRequests::writeData into user slot n, then drops it.
void writePendingItem(int32_t n, const std::string& name);

}  // namespace UnitWrites
