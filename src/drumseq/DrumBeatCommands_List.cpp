// The drum beat window's list, clipboard, template and file bodies.
//
// The contextual commands act on the row the menu was opened on (the
// window's popProg), and only while the list shows the user bank.
#include "core/A____A.h"
#include "core/L_File_load.h"
#include "core/VTQ_FileM_Module.h"
#include "drumseq/LSeq.h"
#include "editor/Menus_Module.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"
#include "protocol/ZZZZZQt.h"
#include "templates/Templates_ModuleQt.h"

namespace Menus_Module {

namespace {

// The user row the contextual menu names, or -1 while the factory bank is
// shown (or there is no window).
int32_t contextRow() {
    const LSeq* w = LSeq::existing();
    if (!w || A____A::Cur_SBN != 0) return -1;
    return w->popProg >= 0 && w->popProg <= 99 ? w->popProg : -1;
}

}  // namespace

// A new record: the clipboard may be the edit-buffer record itself (after an
// answered Edit > Copy), which must not change.
void LmenuS_mnuPopCopy_Click() {
    const int32_t row = contextRow();
    if (row < 0) return;
    const SeqRef& rec = A____A::VORN_SEQ[0][row];
    if (!rec) return;
    auto copy = newSeq();
    copy->Data = rec->Data;
    copy->Name = rec->Name;
    copy->NX = rec->NX;
    A____A::COPY_SEQ = copy;
}

void LmenuS_mnuPopPaste_Click() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(A____A::COPY_SEQ)) return;
    const SeqRef clip = A____A::COPY_SEQ;  // held for the whole write
    ZZZZZ::Send_Write_Drum(clip->Data, row, clip->Name);
}

void LmenuS_mnuPopSend_Click() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(A____A::VORN_SEQ[0][row])) return;
    ZZZZZ::Send_Edit_Drum(A____A::VORN_SEQ[0][row]);
}

void LmenuS_mnuSCopy_Click() {
    A____A::COPY_SEQ_ON = true;
    VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::CopyDrum);
    Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditDrum, A____A::Cur_SEQ, 0);
}

void LmenuS_mnuSPaste_Click() {
    if (!isFull(A____A::COPY_SEQ)) return;
    ZZZZZ::Send_Edit_Drum(A____A::COPY_SEQ);
}

void LmenuS_mnuDBT_Click() { Templates_Module::SHOWTempl(1); }

void LmenuS_mnuLUD_Click() {
    VTQ_FileM_Module::Set_FileDial(13, "");
    L_File_load::Load_KuvoCube_All();
}

void LmenuS_mnuSUD_Click() {
    VTQ_FileM_Module::Set_FileDial(14, "");
    L_File_load::Save_KuvoCube_As();
}

}  // namespace Menus_Module
