// The value texts of every preset parameter and global setting, and the
// one-line descriptions of the expression-pedal targets, amp models and FX
// types. Built once at start-up by LoadLabels, read only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Labels_Module {

inline constexpr int kValues = 257;   // columns of LBLS and LBLM: values 0 to 256
inline constexpr int kPresetRows = 64;
inline constexpr int kGlobalRows = 17;

// LBLS[r][v]: text of value v of preset parameter r (r = byte of the preset block).
extern std::array<std::array<std::string, kValues>, kPresetRows> LBLS;
// LBLM[r][v]: text of value v of global setting r (r = byte of the global block).
extern std::array<std::array<std::string, kValues>, kGlobalRows> LBLM;
// Lab_FXPd[i]: description of expression-pedal target i (value i of preset parameter 13).
extern std::array<std::string, kValues> Lab_FXPd;

// Fills LBLS, LBLM, Lab_FXPd, A____A::lab_AMd and A____A::lab_FXd. Runs once at
// start-up, right after Vorn_Functions::Fill_Labels; lab_FXd is wholly
// rewritten here, so its texts are this builder's whatever ran before.
void LoadLabels();

// Checked readers: the cell's text, or the empty text when r or v lies
// outside the table (values come from the unit, files and the user).
const std::string& LBLSText(int32_t r, int32_t v);
const std::string& LBLMText(int32_t r, int32_t v);
const std::string& FXPdText(int32_t i);

// Empties the three tables of this module (tests).
void reset();

}  // namespace Labels_Module
