// The current values of the preset and of the global settings, as the unit
// last reported them or the program last set them. ParameterChange
// (protocol/ParameterChange.h) is the way to change one for everyone: it
// stores the value here, shows it and sends it; the setters here only store.
#pragma once
#include <array>
#include <cstdint>

namespace CurrentValues {

// Index = parameter number.
using Values = std::array<int32_t, 64>;

// The current preset; 32 to 63 are also the filter steps.
const Values& presetValues();
// The global settings 0 to 15.
const Values& globalValues();

// Parameter p (0 to 63) := v; any other p changes nothing.
void setPresetValue(int32_t p, int32_t v);
void setGlobalValue(int32_t p, int32_t v);

// Every value 0 (tests).
void reset();

}  // namespace CurrentValues
