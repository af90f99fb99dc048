// What is selected: the current preset and drum beat, the bank each list
// shows, and the library category shown. The windows that select, and the
// writes that make a slot current, change it through the operations here;
// everyone reads it here.
#pragma once
#include "core/UnitData.h"

#include <cstdint>

namespace Selection {

// The unit's current preset, 0 to 99, and the bank the main window's list
// shows.
int32_t currentPreset();
Bank shownPresetBank();
void selectPreset(int32_t n);
void showPresetBank(Bank bank);

// The current drum beat, 0 to 99, and the bank the drum beat window's list
// shows.
int32_t currentDrumBeatNumber();
Bank shownDrumBeatBank();
void selectDrumBeat(int32_t n);
void showDrumBeatBank(Bank bank);

// The library category shown, 0 to 31.
int32_t currentCategory();
void selectCategory(int32_t cat);

// Every number 0, both lists on the user bank (tests).
void reset();

}  // namespace Selection
