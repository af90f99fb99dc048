#include "core/Selection.h"

namespace Selection {

namespace {

int32_t g_currentPreset = 0;
int32_t g_shownPresetBank = 0;
int32_t g_currentDrumBeatNumber = 0;
int32_t g_shownDrumBeatBank = 0;
int32_t g_currentCategory = 0;

}  // namespace

int32_t currentPreset() { return g_currentPreset; }
int32_t shownPresetBank() { return g_shownPresetBank; }
void selectPreset(int32_t n) { g_currentPreset = n; }
void showPresetBank(int32_t bank) { g_shownPresetBank = bank; }

int32_t currentDrumBeatNumber() { return g_currentDrumBeatNumber; }
int32_t shownDrumBeatBank() { return g_shownDrumBeatBank; }
void selectDrumBeat(int32_t n) { g_currentDrumBeatNumber = n; }
void showDrumBeatBank(int32_t bank) { g_shownDrumBeatBank = bank; }

int32_t currentCategory() { return g_currentCategory; }
void selectCategory(int32_t cat) { g_currentCategory = cat; }

void reset() {
    g_currentPreset = g_shownPresetBank = g_currentDrumBeatNumber = g_shownDrumBeatBank = g_currentCategory = 0;
}

}  // namespace Selection
