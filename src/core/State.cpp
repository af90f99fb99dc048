#include "core/State.h"

namespace State {

Array<Array<PresetRef, 101>, 2> presetBanks;
Array<Array<DrumBeatRef, 101>, 2> drumBeatBanks;
PresetRef editBufferPreset;
DrumBeatRef editBufferDrumBeat;

Array<int32_t, 64> presetValues{};
Array<int32_t, 64> globalValues{};

int32_t currentPreset = 0;
int32_t shownPresetBank = 0;
int32_t currentDrumBeatNumber = 0;
int32_t shownDrumBeatBank = 0;
int32_t currentCategory = 0;
Array<std::string, 32> categoryLabels;

bool echoGuard = false;
bool unitPortsFound = false;
int32_t pendingWriteKind = 0;
std::string pendingWriteData;
bool copyNextPreset = false;
bool copyNextDrumBeat = false;
bool addNextToLibrary = false;

std::string messageHeader;
std::string currentMessage;
int32_t transferKind = 0;
bool transferRunning = false;
int32_t transferSlot = 0;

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
int32_t unitInputRow = 0;
int32_t unitOutputRow = 0;
int32_t controllerInputRow = 0;
int32_t spareSetting = 0;
int32_t receiveInterval = 0;
int32_t receiveInterval2 = 0;
int32_t transmitInterval = 0;
int32_t transmitInterval2 = 0;
int32_t receiveInterval3 = 0;
int32_t transmitInterval3 = 0;
int32_t receiveInterval4 = 0;
int32_t transmitInterval4 = 0;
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
    clearAll(presetValues); clearAll(globalValues);
    currentPreset = shownPresetBank = currentDrumBeatNumber = shownDrumBeatBank = currentCategory = 0;
    clearAll(categoryLabels);
    echoGuard = unitPortsFound = false;
    pendingWriteKind = 0; pendingWriteData.clear();
    copyNextPreset = copyNextDrumBeat = addNextToLibrary = false;
    messageHeader.clear(); currentMessage.clear();
    transferKind = 0; transferRunning = false; transferSlot = 0;
    for (auto& kind : templateEntries) clearAll(kind);
    clearAll(templateEntryCounts); clearAll(templateEntryLengths); clearAll(templateFilePaths);
    clearAll(effectTypeDescriptions); clearAll(ampModelDescriptions); clearAll(drumTimeBaseNames);
    for (auto& v : drumSampleNames) clearAll(v);
    for (auto& v : drumSampleCodes) clearAll(v);
    clearAll(settingsLines);
    unitInputRow = unitOutputRow = controllerInputRow = spareSetting = 0;
    receiveInterval = receiveInterval2 = transmitInterval = transmitInterval2 = 0;
    receiveInterval3 = transmitInterval3 = receiveInterval4 = transmitInterval4 = 0;
    receiveAtStartup = delayBugFix = saveLibraryOnExit = saveTemplatesOnExit = 0;
}

}  // namespace State
