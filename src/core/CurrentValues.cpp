/*
 * Keeps two arrays of 64 values, zero at the start, read by const reference and written through
 * one shared range check.
 */
#include "core/CurrentValues.h"

namespace CurrentValues {

namespace {

Values g_presetValues{};
Values g_globalValues{};

void set(Values& values, int32_t p, int32_t v) {
    // p = 63 is the last one stored; 64 or -1 is dropped silently.
    if (p >= 0 && std::size_t(p) < values.size()) values[std::size_t(p)] = v;
}

}  // namespace

const Values& presetValues() { return g_presetValues; }
const Values& globalValues() { return g_globalValues; }

void setPresetValue(int32_t p, int32_t v) { set(g_presetValues, p, v); }
void setGlobalValue(int32_t p, int32_t v) { set(g_globalValues, p, v); }

void reset() {
    g_presetValues.fill(0);
    g_globalValues.fill(0);
}

}  // namespace CurrentValues
