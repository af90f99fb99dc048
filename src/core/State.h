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
extern int32_t popupControlIndex;
extern int32_t sampleMenuValue;
extern int32_t lastSentValue;
extern std::string renameKind;
extern int32_t renameNumber;
extern int32_t renameBank;

// Flags and one-shot requests.
extern int32_t questionAnswer;
extern int32_t filterSequencerOpen;
extern int32_t drumBeatWindowOpen;
extern bool learnMode;
extern bool popupShowsDescriptions;


// Puts every property back to its start value (no records, empty strings, zeros).
void reset();

}  // namespace State
