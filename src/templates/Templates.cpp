// Templates: the kinds; building, applying and previewing templates,
// and templates from the user bank; showing a kind's window, list editing and
// list display. The template files are in TemplateFiles.cpp.
#include "templates/Templates.h"

#include "controls/ValueLabels.h"
#include "core/CurrentValues.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"
#include "protocol/Packing.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"
#include "templates/TemplateViews.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace Templates {

// ---- The kinds ----

namespace {

constexpr int32_t kFxParams[] = {4, 5, 6, 7};
constexpr int32_t kAmpParams[] = {0, 1, 2, 3, 16};
constexpr int32_t kDelayParams[] = {8, 9, 10};
constexpr int32_t kReverbParams[] = {20, 21, 22};
constexpr auto kStepParams = [] {
    std::array<int32_t, 32> steps{};
    for (int32_t s = 0; s < 32; ++s) steps[static_cast<std::size_t>(s)] = 32 + s;
    return steps;
}();

using Files::FileDialog;

constexpr int32_t lengthOf(std::span<const int32_t> params) { return static_cast<int32_t>(params.size()); }

const KindRow kKinds[] = {
    {TemplateKind::Effect, kFxParams, lengthOf(kFxParams), "EffectTemplateWindow", "Effect Templates", "FTMP", "kcubfx.dat",
     FileDialog::LoadEffectTemplates, FileDialog::SaveEffectTemplates, ""},
    {TemplateKind::DrumBeat, {}, static_cast<int32_t>(kDrumPackedLen), "DrumBeatTemplateWindow", "Drum Beat Templates", "", "",
     FileDialog::LoadDrumBeatTemplates, FileDialog::SaveDrumBeatTemplates,
     "Drum Beat Templates are kept in memory only"},
    {TemplateKind::Amp, kAmpParams, lengthOf(kAmpParams), "AmpTemplateWindow", "Amp Templates", "ATMP", "kcubamp.dat",
     FileDialog::LoadAmpTemplates, FileDialog::SaveAmpTemplates, ""},
    {TemplateKind::Delay, kDelayParams, lengthOf(kDelayParams), "DelayTemplateWindow", "Delay Templates", "DTMP", "kcubdly.dat",
     FileDialog::LoadDelayTemplates, FileDialog::SaveDelayTemplates, ""},
    {TemplateKind::Reverb, kReverbParams, lengthOf(kReverbParams), "ReverbTemplateWindow", "Reverb Templates", "RTMP", "kcubrev.dat",
     FileDialog::LoadReverbTemplates, FileDialog::SaveReverbTemplates, ""},
    {TemplateKind::FilterSteps, kStepParams, lengthOf(kStepParams), "StepTemplateWindow", "Step Templates", "", "",
     FileDialog::LoadFilterStepTemplates, FileDialog::SaveFilterStepTemplates,
     "Step Templates are kept in memory only"},
};

// Per kind number, the length of an entry's data part (InitKinds).
std::array<int32_t, TemplateStore::kKindNumbers> g_dataLengths{};

// Slots 0 to count - 1 of a kind hold its entries.
int32_t countOf(TemplateKind kind) { return TemplateStore::entryCount(kind); }

const std::string& slot(TemplateKind kind, int32_t row) {
    return TemplateStore::entries(kind)[static_cast<std::size_t>(row)];
}

// A row that holds an entry of the kind.
bool holdsEntry(TemplateKind kind, int32_t row) { return row >= 0 && row < countOf(kind) && !slot(kind, row).empty(); }

// Column 0 of a row: its number from 1, at least three digits.
std::string rowNumber(int32_t row) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(row) + 1);
    return text;
}

// Everything of an entry after its data part.
std::string namePart(const KindRow& k, const std::string& entry) {
    const auto dataLen = static_cast<std::size_t>(k.dataLen);
    return entry.size() > dataLen ? entry.substr(dataLen) : std::string();
}

}  // namespace

const KindRow* FindKind(TemplateKind kind) {
    for (const KindRow& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

int32_t ValueMax(int32_t p) {
    switch (p) {
    case 0: return 39;    // amp model
    case 4: return 120;   // effect type
    case 5: return 114;   // speed
    case 6: return 198;   // depth
    case 8: return 118;   // delay time
    case 21: return 4;    // reverb time
    default: return 99;
    }
}

void InitKinds() {
    g_dataLengths.fill(0);
    for (const KindRow& k : kKinds) g_dataLengths[TemplateStore::numberOf(k.kind)] = k.dataLen;
}

const std::array<int32_t, TemplateStore::kKindNumbers>& entryDataLengths() { return g_dataLengths; }

void reset() {
    g_dataLengths.fill(0);
    forgetAutomaticFiles();
}

// ---- Building, applying, showing ----

namespace {

// The value held by character i of a template text.
int32_t valueAt(const std::string& t, std::size_t i) { return static_cast<unsigned char>(t[i]); }

// The pause after the value at position i of an effect, amp, delay or reverb
// template is sent, in ms: the unit needs time after a change of effect type
// most of all.
int gapAfter(TemplateKind kind, std::size_t i) {
    switch (kind) {
    case TemplateKind::Effect: return i == 0 ? 50 : 10;
    case TemplateKind::Amp: return i < 4 ? 5 : 0;  // none after the mid
    default: return 5;
    }
}

// A text that holds at least the kind's whole data part (the drum beat kind
// has its own rule: exactly one whole entry).
bool holdsData(const KindRow& k, const std::string& t) {
    return t.size() >= static_cast<std::size_t>(k.dataLen);
}

// One pass of applyTemplate; the second one repeats the first.
void applyPass(const KindRow& k, const std::string& t, bool repeat) {
    if (k.kind == TemplateKind::DrumBeat) {
        // sendEditDrumBeat sends whatever the echo guard is, so the drum beat leaves in
        // both passes; its echo names the current drum beat from its own data.
        if (t.size() != static_cast<std::size_t>(k.entryLen())) return;
        DrumBeatRef drumBeat = newDrumBeatRecord();
        drumBeat->Data = t.substr(0, kDrumPackedLen);
        drumBeat->Name = t.substr(kDrumPackedLen);
        UnitWrites::sendEditDrumBeat(drumBeat);
        return;
    }
    if (k.kind == TemplateKind::FilterSteps) {
        // The first pass sends under the caller's guard; the repeat stores
        // and shows them again under a guard of its own, sending nothing.
        std::optional<EchoGuard::Scope> repeating;
        if (repeat) repeating.emplace();
        for (std::size_t i = 0; i < k.params.size(); ++i) ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
        return;
    }
    // Shown first as a whole, then sent value by value, each with its pause.
    {
        const EchoGuard::Scope showing;
        for (std::size_t i = 0; i < k.params.size(); ++i) ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
    }
    for (std::size_t i = 0; i < k.params.size(); ++i) {
        ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
        Transport::gap(gapAfter(k.kind, i));
    }
    if (k.kind == TemplateKind::Delay) ParameterChange::setEffectSwitches();
}

// The name of a new template of kind k made from a preset named presetName
// whose data part is data: effect and amp templates carry the first 6
// characters, three blanks and the value text of the effect type (amp model);
// the others the whole name. Padded or cut to the name part's length.
std::string templateName(const KindRow& k, const std::string& presetName, const std::string& data) {
    std::string name = presetName;
    if ((k.kind == TemplateKind::Effect || k.kind == TemplateKind::Amp) && !data.empty())
        name = presetName.substr(0, 6) + "   " + ValueLabels::presetValueText(k.params[0], valueAt(data, 0));
    return Library::paddedName(name, kNameLen);
}

// The current drum beat as a packed record. Choosing a drum beat fetches it
// as a stored dump and edits change only the shown values, so the edit-buffer
// record may hold an older drum beat or none: the values the drum beat window
// shows are packed instead, once a drum beat has been shown (value 0, the
// command byte of the dump that carried it, is then set).
std::string currentDrumBeat() {
    const auto& values = DrumBeat::current().values;
    if (values[0] == 0) return UnitData::editBufferDrumBeat() ? UnitData::editBufferDrumBeat()->Data : std::string();
    std::string block(UnitMsg::kDrumBlockLen, '\0');
    block[0] = static_cast<char>(UnitMsg::kEditDrum);
    for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<char>(values[i]);
    return Packing::pack(block);
}

}  // namespace

std::string buildTemplate(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k) return {};
    if (kind == TemplateKind::DrumBeat) return currentDrumBeat();
    std::string data;
    for (int32_t p : k->params) data.push_back(static_cast<char>(CurrentValues::presetValues()[static_cast<std::size_t>(p)]));
    return data;
}

void applyTemplate(TemplateKind kind, const std::string& t) {
    if (t.empty()) return;
    const KindRow* k = FindKind(kind);
    if (k && kind != TemplateKind::DrumBeat && !holdsData(*k, t)) return;
    if (k) {
        applyPass(*k, t, false);
        applyPass(*k, t, true);
    }
    previewTemplate(kind, t);
}

void previewTemplate(TemplateKind kind, const std::string& t) {
    const KindRow* k = FindKind(kind);
    if (!k || kind == TemplateKind::DrumBeat || kind == TemplateKind::FilterSteps || t.empty() || !holdsData(*k, t)) return;
    TemplateView* window = TemplateViews::get(kind);
    for (std::size_t i = 0; i < k->params.size(); ++i) window->showPresetValue(k->params[i], valueAt(t, i));
}

void addCurrentTemplate(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k) return;
    const int32_t count = countOf(kind);
    // "Add Current" stops at 999 entries; past that only a file or the user
    // bank fill the list, and slot 1000 is the last there is.
    constexpr int32_t kAddCurrentStop = 999;
    if (count == kAddCurrentStop || count >= kMaxTemplates) return;
    const std::string data = buildTemplate(kind);
    // Without a whole drum beat the template would be a bare name that could
    // never be applied.
    if (kind == TemplateKind::DrumBeat && data.size() != kDrumPackedLen) return;
    TemplateStore::storeEntry(kind, count, data + templateName(*k, CurrentItemView::get()->shownPresetName(), data));
    showAddedTemplate(kind, count);
    TemplateStore::setEntryCount(kind, count + 1);
}

void addUserBankTemplates(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k || kind == TemplateKind::DrumBeat || kind == TemplateKind::FilterSteps) return;
    constexpr int32_t kUserPresets = 100;
    int32_t added = 0;
    bool full = false;
    for (int32_t i = 0; i < kUserPresets; ++i) {
        const PresetRef& preset = UnitData::presetBanks()[Bank::User][static_cast<std::size_t>(i)];
        if (!isFull(preset)) continue;
        const std::string block = Packing::unpack(preset->Data);
        if (block.size() != UnitMsg::kPresetBlockLen) continue;
        const int32_t count = countOf(kind);
        if (count >= kMaxTemplates) {
            full = true;
            continue;
        }
        std::string data;
        for (int32_t p : k->params) data.push_back(block[static_cast<std::size_t>(p)]);
        TemplateStore::storeEntry(kind, count, data + templateName(*k, preset->Name, data));
        TemplateStore::setEntryCount(kind, count + 1);
        ++added;
    }
    if (full)
        StatusView::get()->setStatus("Template list full: " + std::to_string(added) + " of " +
                                     std::to_string(kUserPresets) + " user presets added");
    showAllTemplates(kind);
}

void showTemplateWindow(TemplateKind kind) {
    if (!FindKind(kind)) return;
    TemplateView* window = TemplateViews::get(kind);
    window->setListedKind(kind);
    window->show();
}

// ---- List editing ----

void runTemplateCommand(TemplateKind kind, TemplateCommand command, int32_t row) {
    switch (command) {
    case TemplateCommand::LoadTemplate: loadTemplateFileAs(kind); break;
    case TemplateCommand::SaveTemplate: saveTemplateFileAs(kind); break;
    case TemplateCommand::ClearAll: clearTemplates(kind); break;
    case TemplateCommand::MoveUp: moveTemplateUp(kind, row); break;
    case TemplateCommand::MoveDown: moveTemplateDown(kind, row); break;
    case TemplateCommand::DeleteSelected: deleteTemplate(kind, row); break;
    case TemplateCommand::AddCurrent: addCurrentTemplate(kind); break;
    default: break;
    }
}

void renameTemplate(TemplateKind kind, int32_t row, const std::string& name) {
    const KindRow* k = FindKind(kind);
    if (!k || !holdsEntry(kind, row)) return;
    const std::string& entry = slot(kind, row);
    TemplateStore::storeEntry(kind, row, entry.substr(0, static_cast<std::size_t>(k->dataLen)) + Library::paddedName(name, kNameLen));
    showTemplateRow(kind, row);
}

void moveTemplateUp(TemplateKind kind, int32_t row) {
    if (!FindKind(kind) || row <= 0 || row >= countOf(kind)) return;
    TemplateStore::swapEntries(kind, row - 1, row);
    showTemplateRow(kind, row);
    showTemplateRow(kind, row - 1);
    // The selection follows the moved entry.
    TemplateViews::get(kind)->selectRow(row - 1);
}

void moveTemplateDown(TemplateKind kind, int32_t row) {
    if (!FindKind(kind) || row < 0 || row >= countOf(kind) - 1) return;
    TemplateStore::swapEntries(kind, row, row + 1);
    showTemplateRow(kind, row);
    showTemplateRow(kind, row + 1);
    TemplateViews::get(kind)->selectRow(row + 1);
}

void deleteTemplate(TemplateKind kind, int32_t row) {
    const int32_t count = FindKind(kind) ? countOf(kind) : 0;
    if (row < 0 || row >= count) return;
    TemplateStore::removeEntry(kind, row);
    showAllTemplates(kind);
}

void clearTemplates(TemplateKind kind) {
    if (!FindKind(kind)) return;
    TemplateStore::clearEntries(kind);
    showAllTemplates(kind);
}

// ---- List display ----

void showAllTemplates(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k) return;
    TemplateView* list = TemplateViews::get(kind);
    list->removeAllRows();
    for (int32_t i = 0; i < countOf(kind); ++i) {
        list->addRow(rowNumber(i));
        list->setCell(i, 1, namePart(*k, slot(kind, i)));
    }
}

void showTemplateRow(TemplateKind kind, int32_t row) {
    const KindRow* k = FindKind(kind);
    if (!k || row < 0 || row >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    if (row >= list->rowCount()) return;
    list->setCell(row, 0, rowNumber(row));
    list->setCell(row, 1, namePart(*k, slot(kind, row)));
}

void showAddedTemplate(TemplateKind kind, int32_t index) {
    const KindRow* k = FindKind(kind);
    if (!k || index < 0 || index >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    if (list->rowCount() != index) return;
    list->addRow(rowNumber(index));
    list->setCell(index, 1, namePart(*k, slot(kind, index)));
}

}  // namespace Templates
