/*
 * Holds one percentage per slot in a single array, which callers read by reference and change
 * through choose().
 */
#include "editor/WindowOpacity.h"

namespace WindowOpacity {

namespace {
Chosen g_chosen{};
}

const Chosen& chosen() { return g_chosen; }

void choose(int32_t slot, int32_t percent) {
    if (slot >= 0 && slot < kSlots) g_chosen[static_cast<std::size_t>(slot)] = percent;
}

void reset() { g_chosen.fill(0); }

}  // namespace WindowOpacity
