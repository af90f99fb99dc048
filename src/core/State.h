// State, the shared state of the program.
// Banks, edit buffers, current values, clipboards, selections, flags,
// transfer state and the values of the settings file.
// Every module reads and writes it directly, on the UI thread only.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace State {

template <typename T, std::size_t N> using Array = std::array<T, N>;

// Current values (index = parameter number).

// Current selections and names.


// Puts every property back to its start value (no records, empty strings, zeros).
void reset();

}  // namespace State
