// Templates: the kinds; building, applying and previewing templates,
// and templates from the user bank; showing a kind's window, list editing and
// list display. The template files are in TemplateFiles.cpp.
#include "templates/TemplatesQt.h"

#include "controls/ValueLabels.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/State.h"
#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "midi/Transport.h"
#include "protocol/Packing.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"
#include "templates/TemplateViews.h"

#include <algorithm>
#include <array>
#include <cstdio>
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

constexpr int32_t lengthOf(std::span<const int32_t> params) { return static_cast<int32_t>(params.size()); }

const TemplateKind kKinds[] = {
    {0, kFxParams, lengthOf(kFxParams), "EffectTemplateWindow", "Effect Templates", "FTMP", "kcubfx.dat", 100, 200, ""},
    {1, {}, static_cast<int32_t>(kDrumPackedLen), "DrumBeatTemplateWindow", "Drum Beat Templates", "", "", 101, 201,
     "Drum Beat Templates are kept in memory only"},
    {2, kAmpParams, lengthOf(kAmpParams), "AmpTemplateWindow", "Amp Templates", "ATMP", "kcubamp.dat", 102, 202, ""},
    {3, kDelayParams, lengthOf(kDelayParams), "DelayTemplateWindow", "Delay Templates", "DTMP", "kcubdly.dat", 103, 203, ""},
    {4, kReverbParams, lengthOf(kReverbParams), "ReverbTemplateWindow", "Reverb Templates", "RTMP", "kcubrev.dat", 104, 204, ""},
    {9, kStepParams, lengthOf(kStepParams), "StepTemplateWindow", "Step Templates", "", "", 109, 209,
     "Step Templates are kept in memory only"},
};

// Slots 0 to count - 1 of a kind hold its entries.
int32_t countOf(int32_t kind) { return std::clamp(State::templateEntryCounts[static_cast<std::size_t>(kind)], 0, kMaxTemplates); }

std::string& slot(int32_t kind, int32_t row) {
    return State::templateEntries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(row)];
}

// A row that holds an entry of the kind.
bool holdsEntry(int32_t kind, int32_t row) { return row >= 0 && row < countOf(kind) && !slot(kind, row).empty(); }

// Column 0 of a row: its number from 1, at least three digits.
std::string rowNumber(int32_t row) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(row) + 1);
    return text;
}

// Everything of an entry after its data part.
std::string namePart(const TemplateKind& k, const std::string& entry) {
    const auto dataLen = static_cast<std::size_t>(k.dataLen);
    return entry.size() > dataLen ? entry.substr(dataLen) : std::string();
}

}  // namespace

const TemplateKind* FindKind(int32_t kind) {
    for (const TemplateKind& k : kKinds)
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
    for (std::size_t kind = 0; kind < State::templateEntryLengths.size(); ++kind) {
        const TemplateKind* k = FindKind(static_cast<int32_t>(kind));
        State::templateEntryLengths[kind] = k ? k->dataLen : 0;
    }
}

// ---- Building, applying, showing ----

namespace {

constexpr int32_t kEffectKind = 0;
constexpr int32_t kDrumKind = 1;
constexpr int32_t kAmpKind = 2;
constexpr int32_t kDelayKind = 3;
constexpr int32_t kStepKind = 9;

// The value held by character i of a template text.
int32_t valueAt(const std::string& t, std::size_t i) { return static_cast<unsigned char>(t[i]); }

// The pause after the value at position i of an effect, amp, delay or reverb
// template is sent, in ms: the unit needs time after a change of effect type
// most of all.
int gapAfter(int32_t kind, std::size_t i) {
    switch (kind) {
    case kEffectKind: return i == 0 ? 50 : 10;
    case kAmpKind: return i < 4 ? 5 : 0;  // none after the mid
    default: return 5;
    }
}

// A text that holds at least the kind's whole data part (kind 1 has its own
// rule: exactly one whole entry).
bool holdsData(const TemplateKind& k, const std::string& t) {
    return t.size() >= static_cast<std::size_t>(k.dataLen);
}

// One pass of applyTemplate.
void applyPass(const TemplateKind& k, const std::string& t) {
    if (k.kind == kDrumKind) {
        // sendEditDrumBeat sends whatever echoGuard is, so the drum beat leaves in
        // both passes; its echo names the current drum beat from its own data.
        if (t.size() != static_cast<std::size_t>(k.entryLen())) return;
        DrumBeatRef drumBeat = newDrumBeatRecord();
        drumBeat->Data = t.substr(0, kDrumPackedLen);
        drumBeat->Name = t.substr(kDrumPackedLen);
        UnitWrites::sendEditDrumBeat(drumBeat);
        return;
    }
    if (k.kind == kStepKind) {
        // Under the caller's guard: only the first pass sends.
        for (std::size_t i = 0; i < k.params.size(); ++i) ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
        return;
    }
    State::echoGuard = true;
    for (std::size_t i = 0; i < k.params.size(); ++i) ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
    State::echoGuard = false;
    for (std::size_t i = 0; i < k.params.size(); ++i) {
        ParameterChange::sendPresetParameter(k.params[i], valueAt(t, i));
        Transport::gap(gapAfter(k.kind, i));
    }
    if (k.kind == kDelayKind) ParameterChange::setEffectSwitches();
}

// The name of a new template of kind k made from a preset named presetName
// whose data part is data: effect and amp templates carry the first 6
// characters, three blanks and the value text of the effect type (amp model);
// the others the whole name. Padded or cut to the name part's length.
std::string templateName(const TemplateKind& k, const std::string& presetName, const std::string& data) {
    std::string name = presetName;
    if ((k.kind == kEffectKind || k.kind == kAmpKind) && !data.empty())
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
    if (values[0] == 0) return State::editBufferDrumBeat ? State::editBufferDrumBeat->Data : std::string();
    std::string block(UnitMsg::kDrumBlockLen, '\0');
    block[0] = static_cast<char>(UnitMsg::kEditDrum);
    for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<char>(values[i]);
    return Packing::pack(block);
}

}  // namespace

std::string buildTemplate(int32_t kind) {
    const TemplateKind* k = FindKind(kind);
    if (!k) return {};
    if (kind == kDrumKind) return currentDrumBeat();
    std::string data;
    for (int32_t p : k->params) data.push_back(static_cast<char>(State::presetValues[static_cast<std::size_t>(p)]));
    return data;
}

void applyTemplate(int32_t kind, const std::string& t) {
    if (t.empty()) return;
    const TemplateKind* k = FindKind(kind);
    if (k && kind != kDrumKind && !holdsData(*k, t)) return;
    for (int pass = 0; pass < 2; ++pass) {
        if (k) applyPass(*k, t);
        State::echoGuard = true;
    }
    State::echoGuard = false;
    previewTemplate(kind, t);
}

void previewTemplate(int32_t kind, const std::string& t) {
    const TemplateKind* k = FindKind(kind);
    if (!k || kind == kDrumKind || kind == kStepKind || t.empty() || !holdsData(*k, t)) return;
    TemplateView* window = TemplateViews::get(kind);
    for (std::size_t i = 0; i < k->params.size(); ++i) window->setParCValue(k->params[i], valueAt(t, i));
}

void addCurrentTemplate(int32_t kind) {
    const TemplateKind* k = FindKind(kind);
    if (!k) return;
    const int32_t count = countOf(kind);
    // "Add Current" stops at 999 entries; past that only a file or the user
    // bank fill the list, and slot 1000 is the last there is.
    constexpr int32_t kAddCurrentStop = 999;
    if (count == kAddCurrentStop || count >= kMaxTemplates) return;
    const std::string data = buildTemplate(kind);
    // Without a whole drum beat the template would be a bare name that could
    // never be applied.
    if (kind == kDrumKind && data.size() != kDrumPackedLen) return;
    slot(kind, count) = data + templateName(*k, CurrentItemView::get()->CurPNameText(), data);
    showAddedTemplate(kind, count);
    State::templateEntryCounts[static_cast<std::size_t>(kind)] = count + 1;
}

void addUserBankTemplates(int32_t kind) {
    const TemplateKind* k = FindKind(kind);
    if (!k || kind == kDrumKind || kind == kStepKind) return;
    constexpr int32_t kUserPresets = 100;
    int32_t added = 0;
    bool full = false;
    for (int32_t i = 0; i < kUserPresets; ++i) {
        const PresetRef& preset = State::presetBanks[0][static_cast<std::size_t>(i)];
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
        slot(kind, count) = data + templateName(*k, preset->Name, data);
        State::templateEntryCounts[static_cast<std::size_t>(kind)] = count + 1;
        ++added;
    }
    if (full)
        StatusView::get()->setStatus("Template list full: " + std::to_string(added) + " of " +
                                     std::to_string(kUserPresets) + " user presets added");
    showAllTemplates(kind);
}

void showTemplateWindow(int32_t kind) {
    if (!FindKind(kind)) return;
    TemplateView* window = TemplateViews::get(kind);
    window->setListedKind(kind);
    window->show();
}

// ---- List editing ----

void runTemplateCommand(int32_t kind, int32_t command, int32_t row) {
    switch (command) {
    case 0: loadTemplateFileAs(kind); break;
    case 1: saveTemplateFileAs(kind); break;
    case 2: clearTemplates(kind); break;
    case 3: moveTemplateUp(kind, row); break;
    case 4: moveTemplateDown(kind, row); break;
    case 5: deleteTemplate(kind, row); break;
    case 6: addCurrentTemplate(kind); break;
    default: break;
    }
}

void renameTemplate(int32_t kind, int32_t row, const std::string& name) {
    const TemplateKind* k = FindKind(kind);
    if (!k || !holdsEntry(kind, row)) return;
    std::string& entry = slot(kind, row);
    entry = entry.substr(0, static_cast<std::size_t>(k->dataLen)) + Library::paddedName(name, kNameLen);
    showTemplateRow(kind, row);
}

void moveTemplateUp(int32_t kind, int32_t row) {
    if (!FindKind(kind) || row <= 0 || row >= countOf(kind)) return;
    std::swap(slot(kind, row - 1), slot(kind, row));
    showTemplateRow(kind, row);
    showTemplateRow(kind, row - 1);
    // The selection follows the moved entry.
    TemplateViews::get(kind)->selectRow(row - 1);
}

void moveTemplateDown(int32_t kind, int32_t row) {
    if (!FindKind(kind) || row < 0 || row >= countOf(kind) - 1) return;
    std::swap(slot(kind, row), slot(kind, row + 1));
    showTemplateRow(kind, row);
    showTemplateRow(kind, row + 1);
    TemplateViews::get(kind)->selectRow(row + 1);
}

void deleteTemplate(int32_t kind, int32_t row) {
    const int32_t count = FindKind(kind) ? countOf(kind) : 0;
    if (row < 0 || row >= count) return;
    for (int32_t i = row; i < count - 1; ++i) slot(kind, i) = std::move(slot(kind, i + 1));
    slot(kind, count - 1).clear();
    State::templateEntryCounts[static_cast<std::size_t>(kind)] = count - 1;
    showAllTemplates(kind);
}

void clearTemplates(int32_t kind) {
    if (!FindKind(kind)) return;
    for (std::string& entry : State::templateEntries[static_cast<std::size_t>(kind)]) entry.clear();
    State::templateEntryCounts[static_cast<std::size_t>(kind)] = 0;
    showAllTemplates(kind);
}

// ---- List display ----

void showAllTemplates(int32_t kind) {
    const TemplateKind* k = FindKind(kind);
    if (!k) return;
    TemplateView* list = TemplateViews::get(kind);
    list->removeAllRows();
    for (int32_t i = 0; i < countOf(kind); ++i) {
        list->addRow(rowNumber(i));
        list->setCell(i, 1, namePart(*k, slot(kind, i)));
    }
}

void showTemplateRow(int32_t kind, int32_t row) {
    const TemplateKind* k = FindKind(kind);
    if (!k || row < 0 || row >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    if (row >= list->rowCount()) return;
    list->setCell(row, 0, rowNumber(row));
    list->setCell(row, 1, namePart(*k, slot(kind, row)));
}

void showAddedTemplate(int32_t kind, int32_t index) {
    const TemplateKind* k = FindKind(kind);
    if (!k || index < 0 || index >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    if (list->rowCount() != index) return;
    list->addRow(rowNumber(index));
    list->setCell(index, 1, namePart(*k, slot(kind, index)));
}

}  // namespace Templates
