// The protocol's part of Vorn_Functions: the dump request and the unit's
// one-byte name character code.
#pragma once
#include <cstdint>
#include <string>

namespace Vorn_Functions {

// Sends one dump request: cmd 5 (stored preset, a = bank 1 user / 0 factory,
// b = number), 6 (stored drum beat a), 10 (edit-buffer preset), 12 (edit-buffer
// drum beat), 14 (global settings). a and b are not used for 10, 12 and 14.
// Any other cmd sends nothing.
void Dump_Reqest(int32_t cmd, int32_t a, int32_t b);

// Name code: 0 blank, 1-10 "0"-"9", 11 "-", 12-37 "A"-"Z", then
// * + ( ) \ / ' < > ? _ [ ] as 38-50; 51-255 have no character.
// Text to codes, one byte per character; lower case gives the capital's code,
// anything else outside the code gives 0. Neither pads nor cuts.
std::string KCRename(const std::string& text);
// The six characters coded in bytes 32 to 37 of an unpacked preset block;
// codes without a character (and missing bytes) give blanks.
std::string GetPrgName(const std::string& block);
// Caption of an unpacked drum beat block: the sample codes of its four voices
// (values 4 to 7, sample = value div 10), the tempo (value 8) and " bpm".
std::string GetSeqName(const std::string& block);

}  // namespace Vorn_Functions
