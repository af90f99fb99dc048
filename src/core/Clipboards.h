// Clipboards: what Copy leaves for Paste in each window, and what a drag in
// the library window carries. Each holds records of its own (copies), except
// where a caller hands over a record to be held as it is.
#pragma once
#include "core/Records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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
// labels and of the filter sequencer window act on. Each group's value is the
// number of its template kind (0 effect, 2 amp, 3 delay, 4 reverb, 9 filter
// steps), under which its templates are kept.
enum class ParameterGroup : int32_t { Effect = 0, Amp = 2, Delay = 3, Reverb = 4, FilterSteps = 9 };
// The group of template kind number kind; none for a kind that is no group.
std::optional<ParameterGroup> parameterGroupOfKind(int32_t kind);
// The template kind number of group.
int32_t templateKindOf(ParameterGroup group);

// The entries are kept by template kind number, 0 to kParameterEntries - 1.
inline constexpr std::size_t kParameterEntries = 10;
// The group's entry: its values as a template entry, empty until copied.
const std::string& parameters(ParameterGroup group);
void storeParameters(ParameterGroup group, std::string entry);

// Back to the start: every clipboard and the drag buffer empty.
void reset();

}  // namespace Clipboards
