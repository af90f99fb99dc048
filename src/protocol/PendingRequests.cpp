/*
 * Keeps one pending write kind, one data record and three independent flags between the request
 * and its answer. Reading a request does not clear it, so whoever serves it must also drop it.
 */
#include "protocol/PendingRequests.h"

namespace PendingRequests {

namespace {
PendingWrite g_write = PendingWrite::None;
std::string g_writeData;
bool g_presetCopy = false;
bool g_drumBeatCopy = false;
bool g_libraryAdd = false;
}  // namespace

PendingWrite pendingWrite() { return g_write; }
// There is one slot: a second request replaces the kind of the first.
void requestWrite(PendingWrite kind) { g_write = kind; }
void dropWrite() { g_write = PendingWrite::None; }
// Returns a reference to the stored string, so a later keepWriteData or reset changes what the
// caller sees.
const std::string& writeData() { return g_writeData; }
void keepWriteData(const std::string& data) { g_writeData = data; }

bool presetCopyRequested() { return g_presetCopy; }
void requestPresetCopy() { g_presetCopy = true; }
void dropPresetCopy() { g_presetCopy = false; }

bool drumBeatCopyRequested() { return g_drumBeatCopy; }
void requestDrumBeatCopy() { g_drumBeatCopy = true; }
void dropDrumBeatCopy() { g_drumBeatCopy = false; }

bool libraryAddRequested() { return g_libraryAdd; }
void requestLibraryAdd() { g_libraryAdd = true; }
void dropLibraryAdd() { g_libraryAdd = false; }

void reset() {
    g_write = PendingWrite::None;
    g_writeData.clear();
    g_presetCopy = g_drumBeatCopy = g_libraryAdd = false;
}

}  // namespace PendingRequests
