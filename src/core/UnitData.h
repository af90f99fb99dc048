// The unit's data as the program keeps it: the preset and drum beat banks
// and the records of the unit's two edit buffers. The data file, a bank
// receive, a write, a rename and a paste change them through the operations
// here; everyone reads them here.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace UnitData {

// Banks: [0] user, [1] factory; slots 0 to 99, slot 100 holds no record.
using PresetBanks = std::array<std::array<PresetRef, 101>, 2>;
using DrumBeatBanks = std::array<std::array<DrumBeatRef, 101>, 2>;

const PresetBanks& presetBanks();
const DrumBeatBanks& drumBeatBanks();

// The records last sent to or received from the unit's edit buffers; none
// before the start-up makes them.
const PresetRef& editBufferPreset();
const DrumBeatRef& editBufferDrumBeat();

// Each operation below acts on slot `slot` of bank `bank` and does nothing
// for a bank outside 0 to 1 or a slot outside 0 to 100.

// The slot holds record (none for an empty pointer).
void storePreset(int32_t bank, int32_t slot, PresetRef record);
// The slot's record, made when there is none, takes data and name in place:
// whoever shares the record sees them too.
void updatePreset(int32_t bank, int32_t slot, std::string_view data, std::string_view name);
// The slot's record, made when there is none, takes name in place.
void renamePreset(int32_t bank, int32_t slot, std::string_view name);

// The same for the drum beat banks.
void storeDrumBeat(int32_t bank, int32_t slot, DrumBeatRef record);
void updateDrumBeat(int32_t bank, int32_t slot, std::string_view data, std::string_view name);
void renameDrumBeat(int32_t bank, int32_t slot, std::string_view name);

// The edit buffer now holds record.
void setEditBufferPreset(PresetRef record);
void setEditBufferDrumBeat(DrumBeatRef record);

// No records in any slot or edit buffer (tests).
void reset();

}  // namespace UnitData
