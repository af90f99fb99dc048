// The drum beat window's list, clipboard, template and file bodies.
//
// The contextual commands act on the row the menu was opened on (the
// window's popupRow), and only while the list shows the user bank.
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/State.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/MainCommands.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"
#include "templates/TemplatesQt.h"

namespace MainCommands {

namespace {

// The user row the contextual menu names, or -1 while the factory bank is
// shown (or there is no window).
int32_t contextRow() {
    const DrumBeatWindow* w = DrumBeatWindow::existing();
    if (!w || State::shownDrumBeatBank != 0) return -1;
    return w->popupRow >= 0 && w->popupRow <= 99 ? w->popupRow : -1;
}

}  // namespace

// A new record: the clipboard may be the edit-buffer record itself (after an
// answered Edit > Copy), which must not change.
void copyClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0) return;
    const DrumBeatRef& rec = State::drumBeatBanks[0][row];
    if (!rec) return;
    auto copy = newDrumBeatRecord();
    copy->Data = rec->Data;
    copy->Name = rec->Name;
    copy->SpareFlag = rec->SpareFlag;
    State::drumBeatClipboard = copy;
}

void pasteOverClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(State::drumBeatClipboard)) return;
    const DrumBeatRef clip = State::drumBeatClipboard;  // held for the whole write
    UnitWrites::writeDrumBeat(clip->Data, row, clip->Name);
}

void sendClickedDrumBeat() {
    const int32_t row = contextRow();
    if (row < 0 || !isFull(State::drumBeatBanks[0][row])) return;
    UnitWrites::sendEditDrumBeat(State::drumBeatBanks[0][row]);
}

void copyCurrentDrumBeat() {
    PendingRequests::requestDrumBeatCopy();
    UnitLink::awaitAnswer(UnitLink::EditCommand::CopyDrum);
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, State::currentDrumBeatNumber, 0);
}

void pasteDrumBeat() {
    if (!isFull(State::drumBeatClipboard)) return;
    UnitWrites::sendEditDrumBeat(State::drumBeatClipboard);
}

void showDrumBeatTemplates() { Templates::showTemplateWindow(1); }

void loadUserDataFromDrumBeatWindow() {
    Files::prepareFileDialog(13, "");
    SectionFiles::openDataFile();
}

void saveUserDataAsFromDrumBeatWindow() {
    Files::prepareFileDialog(14, "");
    SectionFiles::saveDataFileAs();
}

}  // namespace MainCommands
