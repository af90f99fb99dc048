// Clipboards: what Copy leaves for Paste in each window, and what a drag in
// the library window carries. Each holds records of its own (copies), except
// where a caller hands over a record to be held as it is.
#pragma once
#include "core/Records.h"
#include "core/TemplateStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Clipboards {

// ---- The preset clipboard: the main window's Copy Preset and its user-bank pop-up ----

// The preset held; none until the start-up or a copy gives it one.
const PresetRef& preset();
// Holds an independent copy of prog (its Data, Category and Name); an absent
// prog gives an empty record.
void copyPreset(const PresetRef& prog);
// Holds record itself, not a copy (nullptr: none).
void holdPreset(PresetRef record);

// ---- The drum beat clipboard: the drum beat window's Copy and its list pop-up ----

const DrumBeatRef& drumBeat();
// Holds record itself, not a copy: an answered Edit > Copy holds the
// edit-buffer record (nullptr: none).
void holdDrumBeat(DrumBeatRef record);

// ---- The library clipboard: the library window's Copy and Cut, for Paste ----

// It holds at most this many presets.
inline constexpr std::size_t kLibraryEntries = 10001;
// The presets held, in the order they were copied.
const std::vector<PresetRef>& libraryPresets();
// Holds copies of the first kLibraryEntries of items (Data, Name and
// Category each) instead of what it held.
void copyToLibraryClipboard(const std::vector<PresetRef>& items);

// ---- The drag buffer: the presets a drag in the library window carries ----

inline constexpr std::size_t kDragEntries = 10001;
const std::vector<PresetRef>& draggedPresets();
// Appends a copy of item (Data, Name and Category). False, changing nothing,
// for an absent item or a full buffer (kDragEntries).
bool dragPreset(const PresetRef& item);
// Empties the drag buffer.
void clearDrag();

// ---- The parameter clipboard: one entry per parameter group ----

// The groups of parameters that Copy and Paste of the main window's "Edit"
// labels and of the filter sequencer window act on. A group is named by the
// template kind whose templates hold its values: effect, amp, delay, reverb
// and filter steps are groups; the drum beat kind is none.
bool isParameterGroup(TemplateKind kind);

// The entries are kept by template kind number, 0 to kParameterEntries - 1.
inline constexpr std::size_t kParameterEntries = 10;
// The group's entry: its values as a template entry, empty until copied (and
// always for a kind that is no group).
const std::string& parameters(TemplateKind group);
// The group's entry := entry; nothing for a kind that is no group.
void storeParameters(TemplateKind group, std::string entry);

// Back to the start: every clipboard and the drag buffer empty.
void reset();

}  // namespace Clipboards
