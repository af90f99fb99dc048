// The drum beat window's list, clipboard, template and file bodies.
//
// The contextual commands act on the row the menu was opened on (the
// window's popupBank and popupRow, passed to them), and only while the list
// shows the user bank.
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

// The user row the contextual menu names, or -1 for another bank, while the
// factory bank is shown, without a window or for a row outside 0 to 99.
int32_t contextRow(Bank bank, int32_t row) {
    if (bank != Bank::User || Selection::shownDrumBeatBank() != bank || !DrumBeatWindow::existing()) return -1;
    return row >= 0 && row <= 99 ? row : -1;
}

}  // namespace

// A new record: the clipboard may be the edit-buffer record itself (after an
// answered Edit > Copy), which must not change.
void copyClickedDrumBeat(Bank bank, int32_t clickedRow) {
    const int32_t row = contextRow(bank, clickedRow);
    if (row < 0) return;
    const DrumBeatRef& rec = UnitData::drumBeatBanks()[Bank::User][row];
    if (!rec) return;
    auto copy = newDrumBeatRecord();
    copy->Data = rec->Data;
    copy->Name = rec->Name;
    copy->SpareFlag = rec->SpareFlag;
    Clipboards::holdDrumBeat(copy);
}

void pasteOverClickedDrumBeat(Bank bank, int32_t clickedRow) {
    const int32_t row = contextRow(bank, clickedRow);
    if (row < 0 || !isFull(Clipboards::drumBeat())) return;
    const DrumBeatRef clip = Clipboards::drumBeat();  // held for the whole write
    UnitWrites::writeDrumBeat(clip->Data, row, clip->Name);
}

void sendClickedDrumBeat(Bank bank, int32_t clickedRow) {
    const int32_t row = contextRow(bank, clickedRow);
    if (row < 0 || !isFull(UnitData::drumBeatBanks()[Bank::User][row])) return;
    UnitWrites::sendEditDrumBeat(UnitData::drumBeatBanks()[Bank::User][row]);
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
