#include "core/State.h"

namespace State {

Array<Array<PresetRef, 101>, 2> presetBanks;
Array<Array<DrumBeatRef, 101>, 2> drumBeatBanks;
PresetRef editBufferPreset;
DrumBeatRef editBufferDrumBeat;

Array<int32_t, 64> presetValues{};
Array<int32_t, 64> globalValues{};
Array<int32_t, 64> drumBeatValues{};
Array<int32_t, 11> drumSampleNumbers{};
Array<int32_t, 11> drumLevels{};
Array<Array<int32_t, 4>, 32> drumStepLevels{};
Array<int32_t, 32> drumStepColumnX{};
Array<int32_t, 4> drumLevelRowY{};
Array<int32_t, 4> drumLevelToRow{};

PresetRef presetClipboard;
DrumBeatRef drumBeatClipboard;
Array<PresetRef, 10001> libraryClipboard;
int32_t libraryClipboardCount = 0;
Array<PresetRef, 10001> draggedPresets;
int32_t draggedPresetCount = 0;
Array<std::string, 10> parameterClipboard;
int32_t parameterClipboardKind = 0;

int32_t currentPreset = 0;
int32_t shownPresetBank = 0;
int32_t currentDrumBeatNumber = 0;
int32_t shownDrumBeatBank = 0;
int32_t currentCategory = 0;
Array<std::string, 32> categoryLabels;
int32_t popupControlIndex = 0;
int32_t sampleMenuValue = 0;
int32_t lastSentValue = 0;
std::string renameKind;
int32_t renameNumber = 0;
int32_t renameBank = 0;

int32_t questionAnswer = 0;
int32_t filterSequencerOpen = 0;
int32_t drumBeatWindowOpen = 0;
bool learnMode = false;
bool popupShowsDescriptions = false;

Array<Array<std::string, 1001>, 10> templateEntries;
Array<int32_t, 10> templateEntryCounts{};
Array<int32_t, 10> templateEntryLengths{};
Array<std::string, 10> templateFilePaths;

Array<std::string, 129> effectTypeDescriptions;
Array<std::string, 129> ampModelDescriptions;
Array<std::string, 129> drumTimeBaseNames;
Array<Array<std::string, 11>, 4> drumSampleNames;
Array<Array<std::string, 11>, 4> drumSampleCodes;

Array<std::string, 101> settingsLines;
int32_t spareSetting = 0;
int32_t receiveAtStartup = 0;
int32_t delayBugFix = 0;
int32_t saveLibraryOnExit = 0;
int32_t saveTemplatesOnExit = 0;

namespace {
template <typename A> void clearAll(A& a) {
    for (auto& x : a) x = {};
}
}  // namespace

void reset() {
    for (auto& bank : presetBanks) clearAll(bank);
    for (auto& bank : drumBeatBanks) clearAll(bank);
    editBufferPreset.reset();
    editBufferDrumBeat.reset();
    clearAll(presetValues); clearAll(globalValues); clearAll(drumBeatValues);
    clearAll(drumSampleNumbers); clearAll(drumLevels);
    for (auto& row : drumStepLevels) clearAll(row);
    clearAll(drumStepColumnX); clearAll(drumLevelRowY); clearAll(drumLevelToRow);
    presetClipboard.reset(); drumBeatClipboard.reset();
    clearAll(libraryClipboard); libraryClipboardCount = 0;
    clearAll(draggedPresets); draggedPresetCount = 0;
    clearAll(parameterClipboard); parameterClipboardKind = 0;
    currentPreset = shownPresetBank = currentDrumBeatNumber = shownDrumBeatBank = currentCategory = 0;
    clearAll(categoryLabels);
    popupControlIndex = sampleMenuValue = lastSentValue = 0;
    renameKind.clear(); renameNumber = renameBank = 0;
    questionAnswer = filterSequencerOpen = drumBeatWindowOpen = 0;
    learnMode = popupShowsDescriptions = false;
    for (auto& kind : templateEntries) clearAll(kind);
    clearAll(templateEntryCounts); clearAll(templateEntryLengths); clearAll(templateFilePaths);
    clearAll(effectTypeDescriptions); clearAll(ampModelDescriptions); clearAll(drumTimeBaseNames);
    for (auto& v : drumSampleNames) clearAll(v);
    for (auto& v : drumSampleCodes) clearAll(v);
    clearAll(settingsLines);
    spareSetting = 0;
    receiveAtStartup = delayBugFix = saveLibraryOnExit = saveTemplatesOnExit = 0;
}

}  // namespace State
