// State, the shared state of the program; its pictures are in controls/StatePictures.h.
// Banks, edit buffers, current values, clipboards, selections, flags,
// transfer state, the template store, the value-label tables and the values of
// the settings file. Every module reads and writes it directly, on the UI
// thread only.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace State {

template <typename T, std::size_t N> using Array = std::array<T, N>;

// Banks: [0] user, [1] factory; slots 0 to 99, slot 100 holds no record.
extern Array<Array<PresetRef, 101>, 2> presetBanks;
extern Array<Array<DrumBeatRef, 101>, 2> drumBeatBanks;

// Edit-buffer records.
extern PresetRef editBufferPreset;
extern DrumBeatRef editBufferDrumBeat;

// Current values (index = parameter number).
extern Array<int32_t, 64> presetValues;   // current preset; 32 to 63 are also the filter steps
extern Array<int32_t, 64> globalValues;   // global settings 0 to 15

// Current selections and names.
extern int32_t currentPreset;
extern int32_t shownPresetBank;
extern int32_t currentDrumBeatNumber;
extern int32_t shownDrumBeatBank;
extern int32_t currentCategory;
extern Array<std::string, 32> categoryLabels;

// Flags and one-shot requests.
extern bool echoGuard;
extern bool unitPortsFound;
extern int32_t pendingWriteKind;
extern std::string pendingWriteData;
extern bool copyNextPreset;
extern bool copyNextDrumBeat;
extern bool addNextToLibrary;

// Transfer state and messages.
extern std::string messageHeader;
extern std::string currentMessage;
extern int32_t transferKind;
extern bool transferRunning;
extern int32_t transferSlot;

// Template store: (kind, entry); kinds 0 effect, 1 drum beat, 2 amp, 3 delay,
// 4 reverb, 9 filter steps.
extern Array<Array<std::string, 1001>, 10> templateEntries;
extern Array<int32_t, 10> templateEntryCounts;
extern Array<int32_t, 10> templateEntryLengths;
extern Array<std::string, 10> templateFilePaths;

// Value-label tables filled at start-up.
extern Array<std::string, 129> effectTypeDescriptions;
extern Array<std::string, 129> ampModelDescriptions;
extern Array<std::string, 129> drumTimeBaseNames;
extern Array<Array<std::string, 11>, 4> drumSampleNames;
extern Array<Array<std::string, 11>, 4> drumSampleCodes;

// Values of the settings file.
extern Array<std::string, 101> settingsLines;
extern int32_t unitInputRow;
extern int32_t unitOutputRow;
extern int32_t controllerInputRow;
extern int32_t spareSetting;
extern int32_t receiveInterval;
extern int32_t receiveInterval2;
extern int32_t transmitInterval;
extern int32_t transmitInterval2;
extern int32_t receiveInterval3;
extern int32_t transmitInterval3;
extern int32_t receiveInterval4;
extern int32_t transmitInterval4;
extern int32_t receiveAtStartup;
extern int32_t delayBugFix;
extern int32_t saveLibraryOnExit;
extern int32_t saveTemplatesOnExit;

// Puts every property back to its start value (no records, empty strings, zeros).
void reset();

}  // namespace State
