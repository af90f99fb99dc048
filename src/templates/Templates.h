// Templates: the template kinds, building, applying and previewing templates,
// editing and showing the lists of the template store, and the template files.
//
// The template store (core/TemplateStore.h) holds per template kind an ordered
// list of up to 1001 entries; only the operations here change it. An entry is
// the kind's data part (one byte per value of its group, or the packed drum
// beat) followed by the name padded or cut to 50 bytes. The kinds and every
// length come from one table (FindKind). Row r of a kind's window list shows
// entry r; the windows are reached through TemplateViews
// (templates/TemplateViews.h). Any value of TemplateKind that is not in the
// table leaves the store, the windows and the unit untouched.
#pragma once
#include "core/Files.h"
#include "core/TemplateStore.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Templates {

// ---- The kinds ----

// Entries per kind (slots 0 to 1000) and the length of an entry's name part.
constexpr int32_t kMaxTemplates = TemplateStore::kMaxTemplates;
constexpr int32_t kNameLen = 50;

// A kind's row of the table.
struct KindRow {
    TemplateKind kind;
    // The preset parameters of the data part, in order; empty for the drum
    // beat kind, whose data part is the packed drum beat as it is.
    std::span<const int32_t> params;
    int32_t dataLen;
    const char* window;    // the window's class
    const char* title;     // its title
    const char* key;       // section key of its template files; "" for none
    const char* autoFile;  // automatic template file in App::preferencesFolder(); "" for none
    Files::FileDialog loadDialog;  // the dialogs of Load and Save Template
    Files::FileDialog saveDialog;
    // Kinds without template files: the status text of Load and Save Template.
    const char* memoryOnly;

    int32_t entryLen() const { return dataLen + kNameLen; }
};

// The row of kind; nullptr for a value of TemplateKind that names no kind.
const KindRow* FindKind(TemplateKind kind);

// The highest value preset parameter p takes (the lowest is 0).
int32_t ValueMax(int32_t p);

// Fills the data lengths of entryDataLengths from the table. The start-up
// runs it before any window; nothing changes it afterwards.
void InitKinds();
// Per kind number (TemplateStore::numberOf) the length of an entry's data
// part; 0 for the numbers of no kind, and for every number before InitKinds.
const std::array<int32_t, TemplateStore::kKindNumbers>& entryDataLengths();

// Start values (tests): no data lengths, as before InitKinds, no damaged
// automatic file noted, no automatic file read. The store itself is
// TemplateStore's (TemplateStore::reset).
void reset();

// ---- Building, applying, showing ----

// The data part of a template of `kind` from the current preset, one
// character per value of its group in the table's order (the drum beat kind:
// the current drum beat's packed bytes, empty before any drum beat); a kind
// not in the table gives the empty text. Changes nothing.
std::string buildTemplate(TemplateKind kind);
// Applies template t of `kind` (an entry or a data part alone) to the current
// preset, the main window and the unit, then previews it (previewTemplate). Two
// passes, each showing the group under the echo guard (EchoGuard) and then sending it
// (unless the caller holds the guard), every value followed by its pause as a gap of
// the send queue (the UI never waits): effect 50, 10, 10, 10 ms; amp 5 ms after 0 to 3,
// none after 16; delay 5 ms each, then the switches' word (parameter 15); reverb 5 ms each.
// Filter steps are sent in the first pass only, unless the caller holds the guard. A drum
// beat template of exactly 101 characters becomes the current drum beat and
// goes out as a whole dump in both passes; any other length sends nothing.
// The echo guard ends as the caller had it. An empty t, or one shorter than the kind's data
// part, changes nothing at all.
void applyTemplate(TemplateKind kind, const std::string& t);
// Shows template t on the knobs of the kind's window (the knob windows'
// kinds: effect, amp, delay, reverb), making the window when it was never
// made; stores, shows elsewhere and sends nothing. The drum beat and filter
// step kinds, an empty t and one shorter than the data part do nothing.
void previewTemplate(TemplateKind kind, const std::string& t);
// "Add Current": appends a template of the current values to the kind's
// list, named after the current preset (CurPName): effect and amp the first 6
// characters, three blanks and the effect type's (amp model's) value text,
// the other kinds the whole name. Adds nothing at 999 entries (only a file or
// the user bank fill the list past that) nor at 1001, and no drum beat
// template while no whole drum beat is current.
void addCurrentTemplate(TemplateKind kind);
// "Load settings from the User Bank" of the knob windows (their kinds; the
// others do nothing): appends one template per user preset U-00 to U-99, in
// order, its data part taken from the preset and named by the rule of "Add
// Current" with the preset's own name; then refills the list once. A missing
// preset or one whose data is not a whole packed preset is skipped. Presets
// that no longer fit in the list are left out and the status line says how
// many were added.
void addUserBankTemplates(TemplateKind kind);
// Shows the template window of `kind`, making it on first use, after setting
// the kind it lists (TemplateView::setListedKind); a kind not in the table
// shows nothing.
void showTemplateWindow(TemplateKind kind);

// ---- List editing ----
// Rows count from 0; a window passes its list's selected row, -1 for none. A
// row that holds no entry changes nothing. None shows a message.

// The template windows' commands. The push buttons of a list window are
// numbered by the command they issue (commandNumbered).
enum class TemplateCommand : int32_t {
    LoadTemplate = 0,
    SaveTemplate = 1,
    ClearAll = 2,
    MoveUp = 3,
    MoveDown = 4,
    DeleteSelected = 5,
    AddCurrent = 6,
};
// The command numbered n; a number that names no command gives a value that
// runTemplateCommand ignores.
constexpr TemplateCommand commandNumbered(int32_t n) { return static_cast<TemplateCommand>(n); }
// Runs command on the kind's list (row: the selected row); a value that
// names no command does nothing.
void runTemplateCommand(TemplateKind kind, TemplateCommand command, int32_t row);
// Gives the entry in row the name (padded or cut to 50) and shows it.
void renameTemplate(TemplateKind kind, int32_t row, const std::string& name);
// Exchange the entry in row with the one above (below), show both rows and
// select the moved entry in code, which runs the window's row selection.
void moveTemplateUp(TemplateKind kind, int32_t row);
void moveTemplateDown(TemplateKind kind, int32_t row);
// Removes the entry in row; later entries move up; the list is refilled with
// no row selected.
void deleteTemplate(TemplateKind kind, int32_t row);
// Removes every entry of the kind; the list is emptied.
void clearTemplates(TemplateKind kind);

// ---- List display ----
// None selects a row or runs the window's row selection.

// Refills the kind's list from the store: column 0 the number from 1 ("001",
// "042", "1000"), column 1 the name part as stored.
void showAllTemplates(TemplateKind kind);
// Rewrites both cells of an existing row; a row the list does not have is
// left alone.
void showTemplateRow(TemplateKind kind, int32_t row);
// Appends the row of entry index, just stored at the end of the kind's list;
// only when the list holds exactly index rows.
void showAddedTemplate(TemplateKind kind, int32_t index);

// ---- Template files ----
// The knob windows' kinds (effect, amp, delay, reverb) have files: one
// section of whole entries.

// Replaces the kind's list by the entries of the file at path and refills the
// window's list; false, with nothing changed, when the file is missing,
// unreadable or empty, or holds no section of the kind or no whole entry in
// it. Only whole entries are stored; what follows the last one is no
// template. A section cut short before its closing tag, or whose body is not
// a whole number of entries, is damaged: its whole entries load while they
// are in step, and a message says the file could not be read in full and how
// many templates were loaded (where they fall out of step: see
// templates/TemplateSteps.h). Values are held to their parameter's range.
// Of more than 1001 entries the first 1001 load and the status line says
// so.
bool loadTemplateFile(TemplateKind kind, const std::string& path);
// Writes the kind's list as a template file at path (atomic replace); false
// when the kind has no files or the file could not be written. written, when
// given, says what the new file is (AtomicFile::saveFile).
bool saveTemplateFile(TemplateKind kind, const std::string& path, Files::FileState* written = nullptr,
                      const Files::BeforeReplacing& beforeReplacing = {});
// The open (save) dialog, then loadTemplateFile (saveTemplateFile); the chosen path becomes
// the kind's TemplateStore::filePath when that succeeds, else the status line
// says "File not loaded: " ("File not saved: ") and the path. Saving a kind
// with no entries opens no dialog. The drum beat and filter step kinds open
// none either: the status line says their templates are kept in memory only.
void loadTemplateFileAs(TemplateKind kind);
void saveTemplateFileAs(TemplateKind kind);

// A knob window's automatic template file, App::preferencesFolder() + its name.
// Both do nothing without a preferences folder or for a kind without such a file.
// Opening: loads it. A file that cannot be read, holds no section of the kind,
// a damaged section (see loadTemplateFile) or more than 1001 entries is kept
// aside (Files::AutomaticFile::keepDamagedAside: a copy, the file staying
// where the next start reads it until the list is saved there; moved aside
// when it cannot be read at all; the whole entries of a damaged section and
// the first 1001 of an over-full one still load) and the user told once,
// with the number of templates read from a damaged section; one that could
// not be kept aside is never saved over. Memory that runs out while the file
// is read or taken apart leaves it as it is, never saved over in this run,
// and the user is told that (Files::shortOfMemoryNotice).
void loadAutomaticTemplates(TemplateKind kind);
// Closing at quit: writes the file once loadAutomaticTemplates has run for
// the kind in this run (a window that never opened leaves its file alone),
// when the preference SaveTemplatesOnExit is above 0 or the file read was
// kept aside: the list that holds what was read from it then takes its place
// whatever the preference says. Written through Files::AutomaticFile::save:
// a file that changed on disk since it was read is kept aside first; when
// the write that was to take a damaged file's place fails, that file stays
// where the next start reads it, the quit's notice says so, and no later
// call writes over it. False when a write was due and failed or was refused.
bool saveAutomaticTemplates(TemplateKind kind);
// Forgets for every kind that its automatic file was read, kept aside, or
// must not be written, in this run (reset).
void forgetAutomaticFiles();

}  // namespace Templates
