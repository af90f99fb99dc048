// The main window's command bodies.
#include "editor/MainCommands.h"

#include "controls/Pictures.h"
#include "core/BankTransfer.h"
#include "core/Files.h"
#include "core/PresetClipboard.h"
#include "core/SectionFiles.h"
#include "core/State.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "editor/MainWindow.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterSequencerWindow.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/Packing.h"
#include "protocol/PendingRequests.h"
#include "protocol/PresetBlock.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"
#include "templates/TemplatesQt.h"

namespace MainCommands {

std::string (*templateBuilder)(int32_t kind) = Templates::buildTemplate;
void (*templateApplier)(int32_t kind, const std::string& t) = Templates::applyTemplate;

namespace {

// The user preset the user-bank pop-up was opened on; null while the main
// window does not show the user bank, has no such row or does not exist.
PresetRef* popPreset() {
    if (State::shownPresetBank != 0) return nullptr;
    const MainWindow* w = MainWindow::existing();
    if (!w || w->popupBank != 0 || w->popupRow < 0 || w->popupRow > 99) return nullptr;
    return &State::presetBanks[0][std::size_t(w->popupRow)];
}

// The group of the open group pop-up, when it names a clipboard entry.
bool groupOk(int32_t kind) { return kind >= 0 && kind < int32_t(State::parameterClipboard.size()); }

}  // namespace

// ---- The current preset ----

void requestCurrentPreset() { UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0); }

void sendCurrentPreset() {
    PresetRef preset = newPresetRecord();
    preset->Data = Packing::pack(PresetBlock::collectPreset());
    State::editBufferPreset = preset;
    UnitWrites::sendEditPreset(preset);
}

void copyCurrentPreset() {
    PendingRequests::requestPresetCopy();
    UnitLink::awaitAnswer(UnitLink::EditCommand::CopyPreset);
    UnitCodes::requestDump(UnitMsg::kRequestEditPreset, State::currentPreset, 0);
}

void pastePreset() {
    if (isFull(State::presetClipboard)) UnitWrites::sendEditPreset(State::presetClipboard);
}

// ---- The user-bank pop-up ----

void copyClickedPreset() {
    if (PresetRef* p = popPreset()) PresetClipboard::copyPreset(*p);
}

void pasteOverClickedPreset() {
    const PresetRef clip = State::presetClipboard;
    if (!isFull(clip) || !popPreset()) return;
    UnitWrites::writePreset(clip->Data, MainWindow::existing()->popupRow, clip->Name);
}

void sendClickedPreset() {
    PresetRef* p = popPreset();
    if (p && isFull(*p)) UnitWrites::sendEditPreset(*p);
}

// ---- Parameter groups ----

void copyGroup() {
    const int32_t kind = State::parameterClipboardKind;
    if (groupOk(kind)) State::parameterClipboard[std::size_t(kind)] = templateBuilder(kind);
}

void pasteGroup() {
    const int32_t kind = State::parameterClipboardKind;
    if (!groupOk(kind)) return;
    const std::string entry = State::parameterClipboard[std::size_t(kind)];
    if (!entry.empty()) templateApplier(kind, entry);
}

void showGroupTemplates() { Templates::showTemplateWindow(State::parameterClipboardKind); }

void setFilterTool(int32_t mode) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    if (!w || !w->SFC) return;
    w->SFC->unsetCursor();
    if (mode == 1) w->SFC->setCursor(Pictures::resizeCursor());
    w->SFC->Mode = mode;
}

// ---- Bank transfers ----

void receiveUserData() {
    BankTransfer::choose(TransferKind::UserPresets);
    WindowAccess::bringToFront(ReceiveWindow::get());
}

void receiveFactoryData() {
    BankTransfer::choose(TransferKind::FactoryPresets);
    WindowAccess::bringToFront(ReceiveWindow::get());
}

void transmitUserPresets() {
    BankTransfer::choose(TransferKind::UserPresets);
    WindowAccess::bringToFront(TransmitWindow::get());
}

// The Transmit window's Start writes the 100 user presets whatever kind it was
// opened for: opened for drum beats it would overwrite the unit's presets.
void transmitUserDrumBeats() {
    StatusView::get()->setStatus("Drum beats are not transmitted: only the user presets can be transmitted");
}

// ---- Files and set-up ----

void loadUserData() {
    Files::prepareFileDialog(13, "");
    SectionFiles::openDataFile();
}

void saveUserDataAs() {
    Files::prepareFileDialog(14, "");
    SectionFiles::saveDataFileAs();
}

void showMidiSetup() { WindowAccess::bringToFront(MidiSetupWindow::get()); }

}  // namespace MainCommands
