// UnitCodes: the dump request and the unit's one-byte name character code
// (protocol/UnitCodes.cpp), and the small fixed name tables built at
// start-up (controls/ValueLabels_Fill.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace UnitCodes {

// Sends one dump request, cmd being its command byte (protocol/UnitMsg.h):
// 5 kRequestStoredPreset (a = the bank as UnitMsg::bankByte gives it, b = number), 6
// kRequestStoredDrum (drum beat a), 10 kRequestEditPreset, 12 kRequestEditDrum, 14
// kRequestGlobal. a and b are not used for 10, 12 and 14. Any other cmd sends
// nothing.
void requestDump(int32_t cmd, int32_t a, int32_t b);

// Name code: 0 blank, 1-10 "0"-"9", 11 "-", 12-37 "A"-"Z", then
// * + ( ) \ / ' < > ? _ [ ] as 38-50; 51-255 have no character.
// Text to codes, one byte per character; lower case gives the capital's code,
// anything else outside the code gives 0. Neither pads nor cuts.
std::string toNameCode(const std::string& text);
// The six characters coded in bytes 32 to 37 (UnitMsg::kNameAt) of an
// unpacked preset block;
// codes without a character (and missing bytes) give blanks.
std::string readPresetName(const std::string& block);
// Caption of an unpacked drum beat block: the sample codes of its four voices
// (values 4 to 7, sample = value div 10), the tempo (value 8) and " bpm".
std::string drumBeatCaption(const std::string& block);

// ---- The small fixed name tables ----
// The drum time bases, drum samples and their codes, the MIDI controller
// names and the controller target table. Built
// once at start-up by fillNameTables, just before ValueLabels::LoadLabels, and
// read only afterwards.

inline constexpr int kTargets = 24;  // controller targets in use

// targetLabels()[t]: label of controller target t.
const std::array<std::string, 41>& targetLabels();

// drumTimeBaseNames()[v]: name of drum time base v (0 to 4; the rest empty).
const std::array<std::string, 129>& drumTimeBaseNames();
// Per voice (kick, snare, hats, percussion) and sample 0 to 9: the sample's
// name as the drum beat window shows it, and its code as a drum beat's
// caption (drumBeatCaption) shows it; sample 0 is "-", 10 is empty.
using SampleTexts = std::array<std::array<std::string, 11>, 4>;
const SampleTexts& drumSampleNames();
const SampleTexts& drumSampleCodes();

// Fills drumTimeBaseNames, drumSampleNames, drumSampleCodes, ControllerMapTables::controllerNames,
// targetParameters, targetMinimums, targetMaximums and targetLabels; nothing
// else writes them.
void fillNameTables();

// Empties targetLabels and the drum name tables (tests); the other tables are
// emptied by ControllerMapTables::reset().
void reset();

}  // namespace UnitCodes
