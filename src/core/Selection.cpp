/*
 * Keeps the selected numbers and shown banks in five file-level values behind plain getters and
 * setters. The setters store what they are given with no range check, so callers must pass a
 * number that the list or bank holds. Nothing here tells a window of a change.
 */
#include "core/Selection.h"

namespace Selection {

namespace {

int32_t g_currentPreset = 0;
Bank g_shownPresetBank = Bank::User;
int32_t g_currentDrumBeatNumber = 0;
Bank g_shownDrumBeatBank = Bank::User;
int32_t g_currentCategory = 0;

}  // namespace

int32_t currentPreset() { return g_currentPreset; }
Bank shownPresetBank() { return g_shownPresetBank; }
void selectPreset(int32_t n) { g_currentPreset = n; }
void showPresetBank(Bank bank) { g_shownPresetBank = bank; }

int32_t currentDrumBeatNumber() { return g_currentDrumBeatNumber; }
Bank shownDrumBeatBank() { return g_shownDrumBeatBank; }
void selectDrumBeat(int32_t n) { g_currentDrumBeatNumber = n; }
void showDrumBeatBank(Bank bank) { g_shownDrumBeatBank = bank; }

int32_t currentCategory() { return g_currentCategory; }
void selectCategory(int32_t cat) { g_currentCategory = cat; }

void reset() {
    g_currentPreset = g_currentDrumBeatNumber = g_currentCategory = 0;
    g_shownPresetBank = g_shownDrumBeatBank = Bank::User;
}

}  // namespace Selection
