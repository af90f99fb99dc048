// The window opacity chosen with the transparency pop-up
// (editor/TransparencyPopup.h), per window slot, for the rest of the run. It
// outlives the pop-up, so a new pop-up takes the values over; it is kept in no
// file.
#pragma once
#include <array>
#include <cstdint>

namespace WindowOpacity {

// Window slots 0 to 10; slot 5 is the main window.
constexpr int kSlots = 11;
using Chosen = std::array<int32_t, kSlots>;

// The opacity in percent (10 to 100) last chosen per slot in this run; 0:
// none chosen.
const Chosen& chosen();
// Slot slot's opacity is now percent. A slot outside 0 to 10 does nothing.
void choose(int32_t slot, int32_t percent);

// Every slot back to none chosen (tests).
void reset();

}  // namespace WindowOpacity
