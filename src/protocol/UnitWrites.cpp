#include "protocol/ZZZZZQt.h"

#include "core/A____A.h"
#include "core/Views.h"
#include "core/Vorn_Lib_Module.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_Code_Module.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

namespace ZZZZZ {

namespace {
bool slotOk(int32_t n) { return n >= 0 && n <= 99; }

std::string twoDigits(int32_t n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

void Send_Edit_Preset(const ProgRef& prog) {
    auto ped = newProg();
    if (prog) {
        ped->Data = prog->Data;
        ped->Name = prog->Name;
    }
    A____A::VORN_PED = ped;
    A____A::minm = UnitMsg::PresetDump(UnitMsg::kEditPreset, ped->Data);
    VORN_MIDI_Module::Send_sysex(A____A::minm);
    VORN_MIDI_Module::Preset_Dump_Edit(A____A::minm);
}

void Send_Edit_Drum(const SeqRef& seq) {
    auto sed = newSeq();
    if (seq) {
        sed->Data = seq->Data;
        sed->Name = seq->Name;
    }
    A____A::VORN_SED = sed;
    A____A::minm = UnitMsg::DrumDump(UnitMsg::kEditDrum, sed->Data);
    VORN_MIDI_Module::Send_sysex(A____A::minm);
    VORN_MIDI_Module::MidiExclRec();
}

void Send_Write_Preset(const std::string& data, int32_t n, const std::string& name) {
    if (!slotOk(n)) return;
    if (data.size() != kPresetPackedLen) {
        StatusView::get()->setStatus("U-" + twoDigits(n) + " not written: its preset data is damaged");
        return;
    }
    std::string block = VORN_Code_Module::UnPackVorn(data);
    block.replace(UnitMsg::kNameAt, UnitMsg::kNameLen,
                  Vorn_Functions::KCRename(Vorn_Lib_Module::NameStr(name, UnitMsg::kNameLen)));

    ProgRef& slot = A____A::VORN_PRG[0][n];
    if (!slot) slot = newProg();
    slot->Data = VORN_Code_Module::PackVorn(block);
    slot->Name = name;
    PresetListView* list = PresetListView::get();
    if (A____A::Cur_PBN == 0 && !list->catTextVisible()) list->setPrGridName(n, name);
    A____A::Cur_PST = n;

    VORN_MIDI_Module::Select_User_Preset(UnitMsg::kBankUser, n);
    Transport::gap(400);
    VORN_MIDI_Module::Send_sysex(UnitMsg::PresetDump(UnitMsg::kStoredPreset, slot->Data));
}

void Send_Write_Drum(const std::string& data, int32_t n, const std::string& name) {
    if (!slotOk(n)) return;
    if (data.size() != kDrumPackedLen) {
        StatusView::get()->setStatus("Drum beat " + twoDigits(n) + " not written: its data is damaged");
        return;
    }
    SeqRef& slot = A____A::VORN_SEQ[0][n];
    if (!slot) slot = newSeq();
    slot->Data = data;
    slot->Name = name;
    if (A____A::Cur_SBN == 0) SeqView::get()->setPrGridName(n, name);
    A____A::Cur_SEQ = n;

    VORN_MIDI_Module::Select_User_Drum(n);
    VORN_MIDI_Module::Send_sysex(UnitMsg::DrumDump(UnitMsg::kStoredDrum, data));
}

void WRITE_TO_VORN(int32_t n, const std::string& name) {
    // The write functions store the data into the slot themselves, and only
    // when it is whole.
    if (A____A::WRTYPE == 2)
        Send_Write_Preset(A____A::WriteStr, n, name);
    else if (A____A::WRTYPE == 3)
        Send_Write_Drum(A____A::WriteStr, n, name);
    A____A::WRTYPE = 0;
}

}  // namespace ZZZZZ
