// The main window's command bodies.
#include "editor/MainCommands.h"

#include "controls/Pictures.h"
#include "core/BankTransfer.h"
#include "core/Files.h"
#include "core/Clipboards.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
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
#include "templates/Templates.h"

namespace MainCommands {

namespace {

// These two wrappers have exactly the signatures of the function pointers below and serve as their
// starting values.
std::string buildGroupTemplate(TemplateKind kind) { return Templates::buildTemplate(kind); }
void applyGroupTemplate(TemplateKind kind, const std::string& t) { Templates::applyTemplate(kind, t); }

}  // namespace

// copyGroup and pasteGroup call through these pointers without a null test, so a replacement must
// be a real function and must stay valid until the pointer is set back.
std::string (*templateBuilder)(TemplateKind kind) = buildGroupTemplate;
void (*templateApplier)(TemplateKind kind, const std::string& t) = applyGroupTemplate;

namespace {

// The preset in slot row of bank, the row the user-bank pop-up was opened on;
// null for another bank, while the main window does not show the user bank
// or does not exist, and for a row outside 0 to 99.
const PresetRef* popPreset(Bank bank, int32_t row) {
    if (bank != Bank::User || Selection::shownPresetBank() != bank) return nullptr;
    // The row test must come before the indexing below: a row of -1 turned into std::size_t would
    // become a huge index.
    if (!MainWindow::existing() || row < 0 || row > 99) return nullptr;
    // Points at the slot itself, so callers use it at once and do not keep it.
    return &UnitData::presetBanks()[bank][std::size_t(row)];
}

}  // namespace

// ---- The current preset ----

void requestCurrentPreset() { UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0); }

void sendCurrentPreset() {
    // A fresh record is filled, so the one that was the edit-buffer preset until now keeps its
    // data.
    PresetRef preset = newPresetRecord();
    preset->Data = Packing::pack(PresetBlock::collectPreset());
    // The record stored here and the one sent next are the same, so the program's idea of the edit
    // buffer matches what goes out.
    UnitData::setEditBufferPreset(preset);
    UnitWrites::sendEditPreset(preset);
}

// Only starts the copy: the clipboard is not yet filled on return. Both notes about the expected
// answer are made before the request goes out, so that the dump is recognised as a copy when it
// arrives.
void copyCurrentPreset() {
    PendingRequests::requestPresetCopy();
    UnitLink::awaitAnswer(UnitLink::EditCommand::CopyPreset);
    UnitCodes::requestDump(UnitMsg::kRequestEditPreset, Selection::currentPreset(), 0);
}

void pastePreset() {
    if (isFull(Clipboards::preset())) UnitWrites::sendEditPreset(Clipboards::preset());
}

// ---- The user-bank pop-up ----

void copyClickedPreset(Bank bank, int32_t row) {
    if (const PresetRef* p = popPreset(bank, row)) Clipboards::copyPreset(*p);
}

// Both conditions are checked before anything is written. popPreset serves purely as a test here,
// since the slot's old content is not needed, and row then becomes the number written to: row 5
// goes to user preset 5.
void pasteOverClickedPreset(Bank bank, int32_t row) {
    const PresetRef clip = Clipboards::preset();
    if (!isFull(clip) || !popPreset(bank, row)) return;
    UnitWrites::writePreset(clip->Data, row, clip->Name);
}

void sendClickedPreset(Bank bank, int32_t row) {
    const PresetRef* p = popPreset(bank, row);
    // The null test must stay on the left, because isFull receives the dereferenced pointer.
    if (p && isFull(*p)) UnitWrites::sendEditPreset(*p);
}

// ---- Parameter groups ----

void copyGroup(TemplateKind group) {
    if (Clipboards::isParameterGroup(group)) Clipboards::storeParameters(group, templateBuilder(group));
}

// Unlike copyGroup, this does not test the kind. It relies on the entry being empty for a kind
// that is no group, and the applier is never handed an empty text.
void pasteGroup(TemplateKind group) {
    const std::string entry = Clipboards::parameters(group);
    if (!entry.empty()) templateApplier(group, entry);
}

void showGroupTemplates(TemplateKind group) {
    if (Clipboards::isParameterGroup(group)) Templates::showTemplateWindow(group);
}

void setFilterTool(int32_t mode) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    if (!w || !w->SFC) return;
    // Clearing the cursor first lets one path serve all the tools: going from 1 to 2 drops the
    // drawing cursor here, the test for 1 fails, and Mode becomes 2.
    w->SFC->unsetCursor();
    if (mode == 1) w->SFC->setCursor(Pictures::resizeCursor());
    w->SFC->Mode = mode;
}

// The three tool commands ignore group, so their callers may pass any kind.
void runGroupCommand(GroupCommand command, TemplateKind group) {
    switch (command) {
    case GroupCommand::Copy: copyGroup(group); break;
    case GroupCommand::Paste: pasteGroup(group); break;
    case GroupCommand::ShowTemplates: showGroupTemplates(group); break;
    case GroupCommand::SliderTool: setFilterTool(0); break;
    case GroupCommand::DrawTool: setFilterTool(1); break;
    case GroupCommand::LineTool: setFilterTool(2); break;
    }
}

// ---- Bank transfers ----

void receiveUserData() {
    // The kind is set before the window is fetched, so it is in place when the window comes to the
    // front. Both receive commands use the same window and differ only in this kind.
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
    SectionFiles::openDataFile();
}

void saveUserDataAs() {
    SectionFiles::saveDataFileAs();
}

void showMidiSetup() { WindowAccess::bringToFront(MidiSetupWindow::get()); }

}  // namespace MainCommands
