#include "core/State.h"

namespace State {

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

int32_t popupControlIndex = 0;
int32_t sampleMenuValue = 0;
int32_t lastSentValue = 0;
std::string renameKind;
int32_t renameNumber = 0;
int32_t renameBank = 0;

int32_t pendingWriteKind = 0;
std::string pendingWriteData;
bool copyNextPreset = false;
bool copyNextDrumBeat = false;
bool addNextToLibrary = false;
int32_t questionAnswer = 0;
int32_t filterSequencerOpen = 0;
int32_t drumBeatWindowOpen = 0;
bool learnMode = false;
bool popupShowsDescriptions = false;


namespace {
template <typename A> void clearAll(A& a) {
    for (auto& x : a) x = {};
}
}  // namespace

void reset() {
    clearAll(drumBeatValues);
    clearAll(drumSampleNumbers); clearAll(drumLevels);
    for (auto& row : drumStepLevels) clearAll(row);
    clearAll(drumStepColumnX); clearAll(drumLevelRowY); clearAll(drumLevelToRow);
    presetClipboard.reset(); drumBeatClipboard.reset();
    clearAll(libraryClipboard); libraryClipboardCount = 0;
    clearAll(draggedPresets); draggedPresetCount = 0;
    clearAll(parameterClipboard); parameterClipboardKind = 0;
    popupControlIndex = sampleMenuValue = lastSentValue = 0;
    renameKind.clear(); renameNumber = renameBank = 0;
    pendingWriteKind = 0; pendingWriteData.clear();
    copyNextPreset = copyNextDrumBeat = addNextToLibrary = false;
    questionAnswer = filterSequencerOpen = drumBeatWindowOpen = 0;
    learnMode = popupShowsDescriptions = false;
}

}  // namespace State
