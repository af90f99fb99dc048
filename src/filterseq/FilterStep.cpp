/*
 * Takes a step value apart into level and flag and builds new values from those two parts.
 */
#include "filterseq/FilterStep.h"

#include <algorithm>

namespace FilterStep {

namespace {
constexpr int32_t kFlag = 128;
int32_t clampLevel(int32_t v) { return std::clamp(v, int32_t{0}, kMaxLevel); }
}  // namespace

int32_t level(int32_t value) { return clampLevel(value >= kFlag ? value - kFlag : value); }

// Compared with 99, not 128, so 110 counts as on: withLevel(110, 50) gives 178.
bool flagOn(int32_t value) { return value > kMaxLevel; }

int32_t withLevel(int32_t value, int32_t newLevel) { return clampLevel(newLevel) + (flagOn(value) ? kFlag : 0); }

int32_t flipped(int32_t value) { return level(value) + (flagOn(value) ? 0 : kFlag); }

}  // namespace FilterStep
