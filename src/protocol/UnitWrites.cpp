#include "protocol/UnitWrites.h"

#include "core/Library.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "midi/Transport.h"
#include "protocol/Packing.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

namespace UnitWrites {

namespace {
bool slotOk(int32_t n) { return n >= 0 && n <= 99; }

std::string twoDigits(int32_t n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

void sendEditPreset(const PresetRef& prog) {
    auto ped = newPresetRecord();
    if (prog) {
        ped->Data = prog->Data;
        ped->Name = prog->Name;
    }
    UnitData::setEditBufferPreset(ped);
    const std::string dump = UnitMsg::PresetDump(UnitMsg::kEditPreset, ped->Data);
    UnitLink::sendSysex(dump);
    UnitLink::handleEditPresetDump(dump);
}

void sendEditDrumBeat(const DrumBeatRef& seq) {
    auto sed = newDrumBeatRecord();
    if (seq) {
        sed->Data = seq->Data;
        sed->Name = seq->Name;
    }
    UnitData::setEditBufferDrumBeat(sed);
    const std::string dump = UnitMsg::DrumDump(UnitMsg::kEditDrum, sed->Data);
    UnitLink::sendSysex(dump);
    UnitLink::handleMessage(dump);
}

namespace {
// Stores the preset to be written into user slot n and shows it there; false
// (said on the status line) when its data cannot be written.
bool storeWrittenPreset(const std::string& data, int32_t n, const std::string& name) {
    if (!slotOk(n)) return false;
    if (data.size() != kPresetPackedLen) {
        StatusView::get()->setStatus("U-" + twoDigits(n) + " not written: its preset data is damaged");
        return false;
    }
    std::string block = Packing::unpack(data);
    block.replace(UnitMsg::kNameAt, UnitMsg::kNameLen,
                  UnitCodes::toNameCode(Library::paddedName(name, UnitMsg::kNameLen)));

    UnitData::updatePreset(Bank::User, n, Packing::pack(block), name);
    PresetListView* list = PresetListView::get();
    if (Selection::shownPresetBank() == Bank::User && !list->showsLibraryCategory()) list->showListedName(n, name);
    Selection::selectPreset(n);
    return true;
}

// The unit takes a preset dump only 0.4 s after the select of its slot.
constexpr int kAfterSelectMs = 400;
}  // namespace

void writePreset(const std::string& data, int32_t n, const std::string& name) {
    if (!storeWrittenPreset(data, n, name)) return;
    UnitLink::selectPreset(Bank::User, n);
    Transport::gap(kAfterSelectMs);
    UnitLink::sendSysex(UnitMsg::PresetDump(UnitMsg::kStoredPreset, UnitData::presetBanks()[Bank::User][std::size_t(n)]->Data));
}

void writeSelectedPreset(const std::string& data, int32_t n, const std::string& name) {
    if (!storeWrittenPreset(data, n, name)) return;
    // Counted from now: the select left before the identity reply that lets
    // this write go came, whatever the queue and the MIDI client made of it.
    Transport::gap(kAfterSelectMs);
    UnitLink::sendSysex(UnitMsg::PresetDump(UnitMsg::kStoredPreset, UnitData::presetBanks()[Bank::User][std::size_t(n)]->Data));
}

void writeDrumBeat(const std::string& data, int32_t n, const std::string& name) {
    if (!slotOk(n)) return;
    if (data.size() != kDrumPackedLen) {
        StatusView::get()->setStatus("Drum beat " + twoDigits(n) + " not written: its data is damaged");
        return;
    }
    UnitData::updateDrumBeat(Bank::User, n, data, name);
    if (Selection::shownDrumBeatBank() == Bank::User) DrumBeatDisplay::get()->showListedName(n, name);
    Selection::selectDrumBeat(n);

    UnitLink::selectDrumBeat(n);
    UnitLink::sendSysex(UnitMsg::DrumDump(UnitMsg::kStoredDrum, data));
}

void writePendingItem(int32_t n, const std::string& name) {
    // The write functions store the data into the slot themselves, and only
    // when it is whole.
    if (PendingRequests::pendingWrite() == PendingWrite::Preset)
        writePreset(PendingRequests::writeData(), n, name);
    else if (PendingRequests::pendingWrite() == PendingWrite::DrumBeat)
        writeDrumBeat(PendingRequests::writeData(), n, name);
    PendingRequests::dropWrite();
}

}  // namespace UnitWrites
