// Brings the MIDI clock count to a value as the unit's clock does: the count
// starts from 0 again, then that many clocks come. The pointers are held
// meanwhile, so none of these clocks draws a step.
#pragma once
#include "midi/MidiInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

// count: 0 to 192, the counts a running clock goes through.
inline void bringClockCountTo(int32_t count) {
    const MidiInput::PointerHold quiet;
    MidiInput::restartCount();
    MidiInput::receiveChunk(std::string(static_cast<std::size_t>(count), '\xF8'));
}
