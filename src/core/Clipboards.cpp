/*
 * Keeps four clipboards and a drag buffer in variables of this file, which the getters return by
 * const reference. The copy functions fill new records, while the hold functions keep the very
 * record they are given. Parameter entries are stored and found by the number of their template
 * kind.
 */
#include "core/Clipboards.h"

#include <array>

namespace Clipboards {

namespace {

PresetRef g_preset;
DrumBeatRef g_drumBeat;
std::vector<PresetRef> g_library;
std::vector<PresetRef> g_dragged;
// By template kind number; the groups use five of them.
std::array<std::string, kParameterEntries> g_parameters;

constexpr TemplateKind kGroups[] = {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb,
                                    TemplateKind::FilterSteps};

// A copy of a preset as the library files it: Data, Name and Category.
PresetRef libraryCopy(const PresetRef& item) {
    auto copy = newPresetRecord();
    copy->Data = item->Data;
    copy->Name = item->Name;
    copy->Category = item->Category;
    return copy;
}

}  // namespace

const PresetRef& preset() { return g_preset; }

void copyPreset(const PresetRef& prog) {
    auto copy = newPresetRecord();
    if (prog) {
        copy->Data = prog->Data;
        copy->Category = prog->Category;
        copy->Name = prog->Name;
    }
    g_preset = copy;
}

void holdPreset(PresetRef record) { g_preset = std::move(record); }

const DrumBeatRef& drumBeat() { return g_drumBeat; }

void holdDrumBeat(DrumBeatRef record) { g_drumBeat = std::move(record); }

const std::vector<PresetRef>& libraryPresets() { return g_library; }

void copyToLibraryClipboard(const std::vector<PresetRef>& items) {
    // items must not be the list that libraryPresets() returns: this would empty it before the
    // loop reads it.
    g_library.clear();
    for (const PresetRef& item : items) {
        // Of 10002 items the last is dropped: the size is 10001 by then.
        if (g_library.size() >= kLibraryEntries) break;
        g_library.push_back(libraryCopy(item));
    }
}

const std::vector<PresetRef>& draggedPresets() { return g_dragged; }

bool dragPreset(const PresetRef& item) {
    // Each call adds to what is there, so without clearDrag the presets of an earlier drag stay in
    // the buffer.
    if (!item || g_dragged.size() >= kDragEntries) return false;
    g_dragged.push_back(libraryCopy(item));
    return true;
}

void clearDrag() { g_dragged.clear(); }

bool isParameterGroup(TemplateKind kind) {
    for (TemplateKind g : kGroups)
        if (g == kind) return true;
    return false;
}

const std::string& parameters(TemplateKind group) {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return isParameterGroup(group) ? g_parameters[TemplateStore::numberOf(group)] : none;
}

void storeParameters(TemplateKind group, std::string entry) {
    // The index itself is not checked: the number of each kind in kGroups must stay below
    // kParameterEntries.
    if (isParameterGroup(group)) g_parameters[TemplateStore::numberOf(group)] = std::move(entry);
}

void reset() {
    g_preset.reset();
    g_drumBeat.reset();
    g_library.clear();
    g_dragged.clear();
    for (std::string& entry : g_parameters) entry.clear();
}

}  // namespace Clipboards
