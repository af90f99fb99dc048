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

void writePreset(const std::string& data, int32_t n, const std::string& name) {
    if (!slotOk(n)) return;
    if (data.size() != kPresetPackedLen) {
        StatusView::get()->setStatus("U-" + twoDigits(n) + " not written: its preset data is damaged");
        return;
    }
    std::string block = Packing::unpack(data);
    block.replace(UnitMsg::kNameAt, UnitMsg::kNameLen,
                  UnitCodes::toNameCode(Library::paddedName(name, UnitMsg::kNameLen)));

    UnitData::updatePreset(Bank::User, n, Packing::pack(block), name);
    const PresetRef& slot = UnitData::presetBanks()[Bank::User][std::size_t(n)];
    PresetListView* list = PresetListView::get();
    if (Selection::shownPresetBank() == Bank::User && !list->showsLibraryCategory()) list->showListedName(n, name);
    Selection::selectPreset(n);

    UnitLink::selectPreset(Bank::User, n);
    Transport::gap(400);
    UnitLink::sendSysex(UnitMsg::PresetDump(UnitMsg::kStoredPreset, slot->Data));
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
