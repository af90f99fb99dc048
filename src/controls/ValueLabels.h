// The value texts of every preset parameter and global setting, and the
// one-line descriptions of the expression-pedal targets, amp models and FX
// types. Built once at start-up by LoadLabels, read only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ValueLabels {

inline constexpr int kValues = 257;   // columns of presetValueTexts and globalValueTexts: values 0 to 256
inline constexpr int kPresetRows = 64;
inline constexpr int kGlobalRows = 17;

// One text per value 0 to 256, "" where a value has none.
using ValueTexts = std::array<std::string, kValues>;
// presetValueTexts()[r][v]: text of value v of preset parameter r (r = byte of the preset block).
const std::array<ValueTexts, kPresetRows>& presetValueTexts();
// globalValueTexts()[r][v]: text of value v of global setting r (r = byte of the global block).
const std::array<ValueTexts, kGlobalRows>& globalValueTexts();
// pedalTargetDescriptions()[i]: description of expression-pedal target i (value i of preset parameter 13).
const ValueTexts& pedalTargetDescriptions();

// One line of description per value of a preset parameter, "" where a value
// has none.
using Descriptions = std::array<std::string, 129>;
// ampModelDescriptions()[v]: description of amp model v (value v of preset parameter 0).
const Descriptions& ampModelDescriptions();
// effectTypeDescriptions()[v]: description of FX type v (value v of preset parameter 4).
const Descriptions& effectTypeDescriptions();

// Fills presetValueTexts, globalValueTexts, pedalTargetDescriptions, ampModelDescriptions and effectTypeDescriptions. Runs once at
// start-up, right after UnitCodes::fillNameTables; effectTypeDescriptions is wholly
// rewritten here, so its texts are this builder's whatever ran before. It is
// the only writer of these tables.
void LoadLabels();

// Checked readers: the cell's text, or the empty text when r or v lies
// outside the table (values come from the unit, files and the user).
const std::string& presetValueText(int32_t r, int32_t v);
const std::string& globalValueText(int32_t r, int32_t v);
const std::string& pedalTargetDescription(int32_t i);

// Empties the tables of this module (tests).
void reset();

}  // namespace ValueLabels
