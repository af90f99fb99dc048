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

std::string buildGroupTemplate(int32_t kind) { return Templates::buildTemplate(TemplateStore::kindNumbered(kind)); }
void applyGroupTemplate(int32_t kind, const std::string& t) { Templates::applyTemplate(TemplateStore::kindNumbered(kind), t); }

}  // namespace

std::string (*templateBuilder)(int32_t kind) = buildGroupTemplate;
void (*templateApplier)(int32_t kind, const std::string& t) = applyGroupTemplate;

namespace {

// The user preset the user-bank pop-up was opened on; null while the main
// window does not show the user bank, has no such row or does not exist.
const PresetRef* popPreset() {
    if (Selection::shownPresetBank() != 0) return nullptr;
    const MainWindow* w = MainWindow::existing();
    if (!w || w->popupBank != 0 || w->popupRow < 0 || w->popupRow > 99) return nullptr;
    return &UnitData::presetBanks()[0][std::size_t(w->popupRow)];
}

}  // namespace

// ---- The current preset ----

void requestCurrentPreset() { UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0); }

void sendCurrentPreset() {
    PresetRef preset = newPresetRecord();
    preset->Data = Packing::pack(PresetBlock::collectPreset());
    UnitData::setEditBufferPreset(preset);
    UnitWrites::sendEditPreset(preset);
}

void copyCurrentPreset() {
    PendingRequests::requestPresetCopy();
    UnitLink::awaitAnswer(UnitLink::EditCommand::CopyPreset);
    UnitCodes::requestDump(UnitMsg::kRequestEditPreset, Selection::currentPreset(), 0);
}

void pastePreset() {
    if (isFull(Clipboards::preset())) UnitWrites::sendEditPreset(Clipboards::preset());
}

// ---- The user-bank pop-up ----

void copyClickedPreset() {
    if (const PresetRef* p = popPreset()) Clipboards::copyPreset(*p);
}

void pasteOverClickedPreset() {
    const PresetRef clip = Clipboards::preset();
    if (!isFull(clip) || !popPreset()) return;
    UnitWrites::writePreset(clip->Data, MainWindow::existing()->popupRow, clip->Name);
}

void sendClickedPreset() {
    const PresetRef* p = popPreset();
    if (p && isFull(*p)) UnitWrites::sendEditPreset(*p);
}

// ---- Parameter groups ----

void copyGroup(Clipboards::ParameterGroup group) {
    Clipboards::storeParameters(group, templateBuilder(Clipboards::templateKindOf(group)));
}

void pasteGroup(Clipboards::ParameterGroup group) {
    const std::string entry = Clipboards::parameters(group);
    if (!entry.empty()) templateApplier(Clipboards::templateKindOf(group), entry);
}

void showGroupTemplates(Clipboards::ParameterGroup group) {
    Templates::showTemplateWindow(TemplateStore::kindNumbered(Clipboards::templateKindOf(group)));
}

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
    SectionFiles::openDataFile();
}

void saveUserDataAs() {
    SectionFiles::saveDataFileAs();
}

void showMidiSetup() { WindowAccess::bringToFront(MidiSetupWindow::get()); }

}  // namespace MainCommands
