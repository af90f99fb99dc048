// One filter step as the preset holds it: preset parameter 32 + s, a level 0
// to 99, plus 128 while the step's envelope trigger (its flag) is on.
//
// A received preset may hold any byte in a step. Its level is read as the
// value less 128 when the value is 128 or more, then at most 99; its flag is
// on when the value is above 99. Every value written back is level + 128 x
// flag, so no step is ever stored or sent below 0, between 100 and 127 or
// above 227.
#pragma once
#include "protocol/UnitMsg.h"

#include <cstdint>

namespace FilterStep {

// Step s (0 to 31) is preset parameter kFirstParam + s.
constexpr int32_t kFirstParam = int32_t(UnitMsg::kFilterStepsAt);
constexpr int32_t kSteps = int32_t(UnitMsg::kFilterSteps);
constexpr int32_t kMaxLevel = 99;

// The level 0 to 99 of a stored value.
int32_t level(int32_t value);
// Whether the step's envelope trigger is on.
bool flagOn(int32_t value);
// The value that stores `newLevel` (kept within 0 to 99) and keeps the flag
// of `value`.
int32_t withLevel(int32_t value, int32_t newLevel);
// The value with the same level and the flag turned over.
int32_t flipped(int32_t value);

}  // namespace FilterStep
