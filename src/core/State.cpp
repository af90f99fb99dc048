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

bool echoGuard = false;
bool unitPortsFound = false;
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

std::string messageHeader;
std::string currentMessage;
int32_t transferKind = 0;
bool transferRunning = false;
int32_t transferSlot = 0;

int32_t unitInputRow = 0;
int32_t unitOutputRow = 0;
int32_t controllerInputRow = 0;
int32_t receiveInterval = 0;
int32_t receiveInterval2 = 0;
int32_t transmitInterval = 0;
int32_t transmitInterval2 = 0;
int32_t receiveInterval3 = 0;
int32_t transmitInterval3 = 0;
int32_t receiveInterval4 = 0;
int32_t transmitInterval4 = 0;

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
    echoGuard = unitPortsFound = false;
    pendingWriteKind = 0; pendingWriteData.clear();
    copyNextPreset = copyNextDrumBeat = addNextToLibrary = false;
    questionAnswer = filterSequencerOpen = drumBeatWindowOpen = 0;
    learnMode = popupShowsDescriptions = false;
    messageHeader.clear(); currentMessage.clear();
    transferKind = 0; transferRunning = false; transferSlot = 0;
    unitInputRow = unitOutputRow = controllerInputRow = 0;
    receiveInterval = receiveInterval2 = transmitInterval = transmitInterval2 = 0;
    receiveInterval3 = transmitInterval3 = receiveInterval4 = transmitInterval4 = 0;
}

}  // namespace State
