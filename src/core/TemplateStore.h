// TemplateStore, the templates of every kind and, per kind, the template file
// that its Load and Save Template last used (kept in the settings file). The
// template logic (templates/Templates.h) fills and edits the lists through
// the operations below; the section files and the settings read them here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The kinds of template. A kind's number is where its tables are kept: the
// store and the template windows keep one table per number 0 to 9, of which
// 5 to 8 belong to no kind.
enum class TemplateKind : int32_t {
    Effect = 0,
    DrumBeat = 1,
    Amp = 2,
    Delay = 3,
    Reverb = 4,
    FilterSteps = 9,
};

namespace TemplateStore {

// Tables per kind number, 0 to 9.
inline constexpr std::size_t kKindNumbers = 10;
// Entries per kind: slots 0 to 1000.
inline constexpr int32_t kMaxTemplates = 1001;
using Entries = std::array<std::string, kMaxTemplates>;

// The number of kind, the index of its tables: kKindNumbers (no table) for a
// value that names no number 0 to 9.
std::size_t numberOf(TemplateKind kind);
// The kind numbered n (the parameter groups of the main window and the filter
// sequencer are numbered so). A number that names no kind gives a value of no
// kind, which every operation of the store and of the templates ignores.
constexpr TemplateKind kindNumbered(int32_t n) { return static_cast<TemplateKind>(n); }

// ---- Reading ----
// An entry is the kind's data part followed by its name (templates/Templates.h).
// The kind's slots; slots 0 to entryCount - 1 hold its list. A value that
// names no number 0 to 9 has empty slots and a count of 0.
const Entries& entries(TemplateKind kind);
// How many slots hold the kind's list, 0 to kMaxTemplates.
int32_t entryCount(TemplateKind kind);
// The path of the template file that Load or Save Template last used for the
// kind ("" for none).
const std::string& filePath(TemplateKind kind);

// ---- Changing ----
// Each ignores a value that names no number 0 to 9 and a slot outside 0 to
// kMaxTemplates - 1.
// Puts entry into slot row.
void storeEntry(TemplateKind kind, int32_t row, std::string entry);
// Sets how many slots hold the list, held to 0 to kMaxTemplates; the slots
// keep what they hold.
void setEntryCount(TemplateKind kind, int32_t count);
// Exchanges the entries of slots a and b.
void swapEntries(TemplateKind kind, int32_t a, int32_t b);
// Takes the entry of slot row out of the list: the entries after it, up to
// the count, move up one slot, the last of them is emptied and the count is
// one less. A row outside the list changes nothing.
void removeEntry(TemplateKind kind, int32_t row);
// Empties every slot of the kind; the count is 0.
void clearEntries(TemplateKind kind);
// Keeps path as the kind's template file.
void rememberFilePath(TemplateKind kind, std::string path);

// Start values (tests): every slot empty, every count 0, no file paths.
void reset();

}  // namespace TemplateStore
