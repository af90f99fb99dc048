// Vorn_Functions: the dump request and the unit's one-byte name character code
// (protocol/Vorn_Functions.cpp), and the small fixed name tables built at
// start-up (controls/Fill_Labels.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace Vorn_Functions {

// Sends one dump request, cmd being its command byte (protocol/UnitMsg.h):
// 5 kReqStoredPreset (a = bank 1 user / 0 factory, b = number), 6
// kReqStoredDrum (drum beat a), 10 kReqEditPreset, 12 kReqEditDrum, 14
// kReqGlobal. a and b are not used for 10, 12 and 14. Any other cmd sends
// nothing.
void Dump_Reqest(int32_t cmd, int32_t a, int32_t b);

// Name code: 0 blank, 1-10 "0"-"9", 11 "-", 12-37 "A"-"Z", then
// * + ( ) \ / ' < > ? _ [ ] as 38-50; 51-255 have no character.
// Text to codes, one byte per character; lower case gives the capital's code,
// anything else outside the code gives 0. Neither pads nor cuts.
std::string KCRename(const std::string& text);
// The six characters coded in bytes 32 to 37 (UnitMsg::kNameAt) of an
// unpacked preset block;
// codes without a character (and missing bytes) give blanks.
std::string GetPrgName(const std::string& block);
// Caption of an unpacked drum beat block: the sample codes of its four voices
// (values 4 to 7, sample = value div 10), the tempo (value 8) and " bpm".
std::string GetSeqName(const std::string& block);

// ---- The small fixed name tables ----
// The drum time bases, drum samples and their codes, step level rows (in
// A____A), the MIDI controller names and the controller target table. Built
// once at start-up by Fill_Labels, just before Labels_Module::LoadLabels, and
// read only afterwards.

inline constexpr int kTargets = 24;  // controller targets in use

// SndLab[t]: label of controller target t.
extern std::array<std::string, 41> SndLab;

// Fills A____A::lab_TB, lab_SAM, lab_SAMS, SeqMap, CNtMapModule::CCCol,
// SP_Inx, SP_Min, SP_Max and SndLab.
void Fill_Labels();

// Empties SndLab (tests); the other tables are emptied by A____A::reset() and
// CNtMapModule::reset().
void reset();

}  // namespace Vorn_Functions
