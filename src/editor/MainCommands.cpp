// The main window's command bodies.
#include "editor/Menus_Module.h"

#include "controls/Pictures.h"
#include "core/A____A.h"
#include "core/L_File_load.h"
#include "core/Module1.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "editor/LMain.h"
#include "filterseq/SeqFiltCont.h"
#include "filterseq/SeqFlt.h"
#include "midi/MIDI_IO_OSX.h"
#include "protocol/LProg_Module.h"
#include "protocol/M_REC.h"
#include "protocol/M_TRN.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_Code_Module.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"
#include "protocol/ZZZZZQt.h"
#include "templates/Templates_ModuleQt.h"

namespace Menus_Module {

std::string (*createTempl)(int32_t kind) = Templates_Module::CREATETempl;
void (*sendTempl)(int32_t kind, const std::string& t) = Templates_Module::SENDTempl;

namespace {

// The user preset the user-bank pop-up was opened on; null while the main
// window does not show the user bank, has no such row or does not exist.
ProgRef* popPreset() {
    if (A____A::Cur_PBN != 0) return nullptr;
    const LMain* w = LMain::existing();
    if (!w || w->popBank != 0 || w->popProg < 0 || w->popProg > 99) return nullptr;
    return &A____A::VORN_PRG[0][std::size_t(w->popProg)];
}

// The group of the open group pop-up, when it names a clipboard entry.
bool groupOk(int32_t kind) { return kind >= 0 && kind < int32_t(A____A::COPYPAR.size()); }

}  // namespace

// ---- The current preset ----

void Lmenu_mnuRecC_Click() { Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditPreset, 0, 0); }

void Lmenu_mnuTrnC_Click() {
    ProgRef ped = newProg();
    ped->Data = VORN_Code_Module::PackVorn(LProg_Module::Collect_PST());
    A____A::VORN_PED = ped;
    ZZZZZ::Send_Edit_Preset(ped);
}

void Lmenu_mnuCopy_Click() {
    A____A::COPY_PRG_ON = true;
    VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::CopyPreset);
    Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditPreset, A____A::Cur_PST, 0);
}

void Lmenu_mnuPaste_Click() {
    if (isFull(A____A::COPY_PRG)) ZZZZZ::Send_Edit_Preset(A____A::COPY_PRG);
}

// ---- The user-bank pop-up ----

void Lmenu_mnuPopCopy_Click() {
    if (ProgRef* p = popPreset()) Module1::copy_program_from(*p);
}

void Lmenu_mnuPopPaste_Click() {
    const ProgRef clip = A____A::COPY_PRG;
    if (!isFull(clip) || !popPreset()) return;
    ZZZZZ::Send_Write_Preset(clip->Data, LMain::existing()->popProg, clip->Name);
}

void Lmenu_mnuPopSend_Click() {
    ProgRef* p = popPreset();
    if (p && isFull(*p)) ZZZZZ::Send_Edit_Preset(*p);
}

// ---- Parameter groups ----

void Lmenu_mnuCopyPar_Click() {
    const int32_t kind = A____A::COPYPARTYPE;
    if (groupOk(kind)) A____A::COPYPAR[std::size_t(kind)] = createTempl(kind);
}

void Lmenu_mnuPastePar_Click() {
    const int32_t kind = A____A::COPYPARTYPE;
    if (!groupOk(kind)) return;
    const std::string entry = A____A::COPYPAR[std::size_t(kind)];
    if (!entry.empty()) sendTempl(kind, entry);
}

void Lmenu_mnuTempl_Click() { Templates_Module::SHOWTempl(A____A::COPYPARTYPE); }

void Lmenu_mnuFD_Click(int32_t mode) {
    SeqFlt* w = SeqFlt::get();
    if (!w || !w->SFC) return;
    w->SFC->unsetCursor();
    if (mode == 1) w->SFC->setCursor(Pictures::rs());
    w->SFC->Mode = mode;
}

// ---- Bank transfers ----

void Lmenu_mnuRUD_Click() {
    A____A::Receive_TYPE = 1;
    WindowAccess::bringToFront(M_REC::get());
}

void Lmenu_mnuRFD_Click() {
    A____A::Receive_TYPE = 3;
    WindowAccess::bringToFront(M_REC::get());
}

void Lmenu_mnuTUDP_Click() {
    A____A::Receive_TYPE = 1;
    WindowAccess::bringToFront(M_TRN::get());
}

// The Transmit window's Start writes the 100 user presets whatever kind it was
// opened for: opened for drum beats it would overwrite the unit's presets.
void Lmenu_mnuTUDD_Click() {
    StatusView::get()->setStatus("Drum beats are not transmitted: only the user presets can be transmitted");
}

// ---- Files and set-up ----

void Lmenu_mnuLUD_Click() {
    VTQ_FileM_Module::Set_FileDial(13, "");
    L_File_load::Load_KuvoCube_All();
}

void Lmenu_mnuSUD_Click() {
    VTQ_FileM_Module::Set_FileDial(14, "");
    L_File_load::Save_KuvoCube_As();
}

void Lmenu_mnuMS_Click() { WindowAccess::bringToFront(MIDI_IO_OSX::get()); }

}  // namespace Menus_Module
