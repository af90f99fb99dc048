// What is selected: the current preset and drum beat, the bank each list
// shows, and the library category shown. The windows that select, and the
// writes that make a slot current, change it through the operations here;
// everyone reads it here.
#pragma once
#include <cstdint>

namespace Selection {

// The unit's current preset, 0 to 99, and the bank the main window's list
// shows: 0 user, 1 factory.
int32_t currentPreset();
int32_t shownPresetBank();
void selectPreset(int32_t n);
void showPresetBank(int32_t bank);

// The current drum beat, 0 to 99, and the bank the drum beat window's list
// shows: 0 user, 1 factory.
int32_t currentDrumBeatNumber();
int32_t shownDrumBeatBank();
void selectDrumBeat(int32_t n);
void showDrumBeatBank(int32_t bank);

// The library category shown, 0 to 31.
int32_t currentCategory();
void selectCategory(int32_t cat);

// Everything 0 (tests).
void reset();

}  // namespace Selection
