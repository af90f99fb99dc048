// PendingRequests: the requests that wait for the unit's edit-buffer dump to
// answer them: Write (a preset or a drum beat, with the data its answer
// brought for the Write dialog), Copy Preset, the drum beat window's Copy and
// the library window's Add Current. The commands request; the receive
// dispatcher (UnitLink) serves each with the dump that answers it or lets it
// lapse (UnitLink::awaitAnswer); the Write dialog writes or drops the write.
// UI thread only.
#pragma once
#include <string>

// What the Write dialog writes once the answer has come.
enum class PendingWrite { None, Preset, DrumBeat };

namespace PendingRequests {

PendingWrite pendingWrite();
void requestWrite(PendingWrite kind);
// The write is done, cancelled or lapsed (PendingWrite::None); its data stays.
void dropWrite();
// The packed record the answer brought: 74 bytes of a preset, 51 of a drum beat.
const std::string& writeData();
void keepWriteData(const std::string& data);

bool presetCopyRequested();
void requestPresetCopy();
void dropPresetCopy();

bool drumBeatCopyRequested();
void requestDrumBeatCopy();
void dropDrumBeatCopy();

bool libraryAddRequested();
void requestLibraryAdd();
void dropLibraryAdd();

// Nothing requested, no data (tests).
void reset();

}  // namespace PendingRequests
