// The drum beat window's list, clipboard, template and file bodies.
//
// The contextual commands act on the row the menu was opened on (the
// window's popupRow), and only while the list shows the user bank.
#include "core/Clipboards.h"
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/MainCommands.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"
#include "templates/Templates.h"

namespace MainCommands {

namespace {

// The user row the contextual menu names, or -1 while the factory bank is
// shown (or there is no window).
int32_t contextRow() {
    const DrumBeatWindow* w = DrumBeatWindow::existing();
    if (!w || Selection::shownDrumBeatBank() != 0) return -1;
    return w->popupRow >= 0 && w->popupRow <= 99 ? w->popupRow : -1;
}

}  // namespace

// A new record: the clipboard may be the edit-buffer record itself (after an
// answered Edit > Copy), which must not change.
void copyClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0) return;
    const DrumBeatRef& rec = UnitData::drumBeatBanks()[0][row];
    if (!rec) return;
    auto copy = newDrumBeatRecord();
    copy->Data = rec->Data;
    copy->Name = rec->Name;
    copy->SpareFlag = rec->SpareFlag;
    Clipboards::holdDrumBeat(copy);
}

void pasteOverClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(Clipboards::drumBeat())) return;
    const DrumBeatRef clip = Clipboards::drumBeat();  // held for the whole write
    UnitWrites::writeDrumBeat(clip->Data, row, clip->Name);
}

void sendClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(UnitData::drumBeatBanks()[0][row])) return;
    UnitWrites::sendEditDrumBeat(UnitData::drumBeatBanks()[0][row]);
}

void copyCurrentDrumBeat() {
    PendingRequests::requestDrumBeatCopy();
    UnitLink::awaitAnswer(UnitLink::EditCommand::CopyDrum);
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, Selection::currentDrumBeatNumber(), 0);
}

void pasteDrumBeat() {
    if (!isFull(Clipboards::drumBeat())) return;
    UnitWrites::sendEditDrumBeat(Clipboards::drumBeat());
}

void showDrumBeatTemplates() { Templates::showTemplateWindow(TemplateKind::DrumBeat); }

void loadUserDataFromDrumBeatWindow() {
    SectionFiles::openDataFile();
}

void saveUserDataAsFromDrumBeatWindow() {
    SectionFiles::saveDataFileAs();
}

}  // namespace MainCommands
