// Library; the question box and New Library are in library/LibraryQt.h.
// The preset library store: 32 categories of up to 5001 presets each, the
// operations on it, the library files (".kcl" and the automatic library file
// "kcubplib.dat") and the library save command. What the store shows goes to
// the library window through LibraryView (core/Views.h); messages the user
// must acknowledge and the status line go to the main window (StatusView).
// The store is this module's own: everything that files, removes, renames or
// empties items goes through the operations below, and others read it through
// categoryItems() and categorySizes(). A category outside 0 to 31, or an item
// index not below its category's size, makes every operation do nothing.
#pragma once
#include "core/Files.h"
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Library {

constexpr int kCategories = 32;
constexpr int kItemsPerCategory = 5001;
// Height of one list row, of the list's heading, and the list's tallest height.
constexpr int kRowHeight = 16;
constexpr int kListExtra = 18;
constexpr int kListMaxHeight = 486;

using CategoryItems = std::array<std::array<PresetRef, kItemsPerCategory>, kCategories>;
using CategorySizes = std::array<int32_t, kCategories>;

// [category][item]: item i of category c is valid for i below
// categorySizes()[c]; the places behind the last item hold no record.
const CategoryItems& categoryItems();
// Items held per category, 0 to 5001.
const CategorySizes& categorySizes();

// s with blanks appended up to n bytes, then cut to its first n bytes.
std::string paddedName(const std::string& s, int32_t n);

// ---- The store ----

// Files a copy of item (its Data and Name, Category = cat) at the end of category
// cat, then shows it: the whole category again when cat is the current one
// (Selection::currentCategory()), else only cat's count label. Nothing is filed or shown
// for an absent item, Data that is not exactly 74 bytes, or a full category.
// True when the item was filed. A caller that files several presets counts
// those refused by a full category and tells the user once (tellCategoryFull).
bool addToCategory(const PresetRef& item, int32_t cat);
// The same filing without showing anything. A caller that removes the source
// afterwards (the move) must keep every item for which this gave false.
bool addToCategoryQuietly(const PresetRef& item, int32_t cat);
// Files record itself, as it is (no copy; its Category is left as it is), at
// the end of category cat, showing nothing: the section reader files each
// record it reads so. False, with nothing filed, for no record, a category
// outside 0 to 31 or a full one.
bool fileRecord(PresetRef record, int32_t cat);
// When no category holds an item, items, whose category c holds sizes[c]
// records (0 to 5001) in its first places and none behind them, becomes the
// store in one step, showing nothing; items is then empty. False, with
// nothing filed, when the store holds any item: the caller files them one
// by one.
bool takeOverCategories(std::unique_ptr<CategoryItems>& items, const CategorySizes& sizes);
// Whether category cat holds 5001 items and takes no more.
bool isCategoryFull(int32_t cat);
// "The category <name> is full (5001 presets); <notAdded> not added.", shown
// once as a message the user must acknowledge.
void tellCategoryFull(int32_t cat, int32_t notAdded);

// Removes item index of category cat; the items behind it move down one
// place. removeFromCategory then shows it as addToCategory does; removeFromCategoryQuietly
// (for loops that show the category once at their end) shows nothing.
void removeFromCategory(int32_t index, int32_t cat);
void removeFromCategoryQuietly(int32_t index, int32_t cat);

// Item index of category cat takes data and name in place: whoever shares
// the record sees them too. Shows nothing. The Rename dialog renames a
// library item so.
void updateItem(int32_t cat, int32_t index, std::string_view data, std::string_view name);

// Empties every category (their records are let go), showing nothing; what
// is selected and the automatic file's state stay. New Library and reset use
// it.
void emptyCategories();

// True when any category holds an item; else says "Nothing in the Library!"
// and gives false.
bool checkNotEmpty();

// Makes cat the current category and shows it: category labels (the current
// one bold, size 13), the arrow beside it, the list rebuilt with one row per
// item, its count label, and the list's height: 16 per row + 18 while that is
// below 486 pixels, else 486 with a vertical scroll bar.
void showCategory(int32_t cat);
// Tells the main window's library view that category cat changed (-1: any
// category). Everything here that shows a change tells it too; a caller that
// changes a category and shows only its count label tells it itself.
void tellCategoryChanged(int32_t cat);
// Writes the count labels of all 32 categories.
void showCategoryCounts();
// The count label of category cat: "-" when empty, else "(" + count + ")".
std::string countLabel(int32_t cat);

// ---- Library files ----

// The automatic library file: App::preferencesFolder() + "kcubplib.dat".
std::string automaticLibraryPath();

// Writes the whole library to path (replacing any file there). A failed write
// says "File not saved: " + path on the status line and gives false.
bool saveLibraryTo(const std::string& path);
// The save dialog for a library file (Files::FileDialog::SaveLibrary), then
// saveLibraryTo. True when the library was written.
bool saveLibraryAs();
// The library save command: nothing when the library is empty (the user is
// told), else the save dialog for a library file and the write. True when the
// library was written. The library window's Save and New Library use it.
bool saveLibrary();

// Reads the library file at path into the library in pieces of
// kLibraryReadPiece bytes, never holding it whole. True when it held a
// library section that ends in its closing tag on a record boundary with no
// two records in a row without a category, as every saved library does:
// every record then went where
// SectionFiles::loadLibraryText puts it (skipped: those without a place), and
// a library text counts as read this run (SectionFiles::libraryTextLoaded()).
// False, with nothing filed, for anything else (no such file, not a regular
// file, too large, a read error, no memory left for what it reads, a missing
// or damaged section; reading stops at records out of step): the file is
// then read whole. The two file loads below read this way first.
// seen, when given, is told what the file held (Files::FileState) when it
// returns true.
bool readLibraryInPieces(const std::string& path, int32_t& skipped, Files::FileState* seen = nullptr);
constexpr std::size_t kLibraryReadPiece = 128 * 1024;

// Adds the items of the library file at path behind the items the library
// holds, then shows all count labels and the current category. A file that
// cannot be read, is empty or holds no library is refused: the user is told,
// the status line says "File not loaded", and it gives false. So is one
// that there is not enough memory to read, with nothing of it added, and
// the user told that it was for want of memory. A damaged
// library section (cut short, without its closing tag, ending inside a
// record, or its records out of step: SectionFiles::loadLibraryText) gives
// every whole record before the damage; in a whole section every record is
// in step. Damage, with the number of presets this file added, and records
// that found no place (category above 31, or a full category) are told in
// one message.
bool loadLibraryFile(const std::string& path);
// The open dialog for a library file (Files::FileDialog::LoadLibrary), then
// loadLibraryFile.
void openLibraryFile();

// Loads the automatic library file, once a run: the library window's opening
// and the main window's Library button call it. Does nothing once a library
// text has been read this run (SectionFiles::libraryTextLoaded()), and while
// there is no preferences folder. A missing or empty file reads nothing and
// leaves no library text read. A file that cannot be read, holds no library,
// or whose records could not all be read is kept aside
// (Files::AutomaticFile::keepDamagedAside: a copy, the file staying where
// the next start reads it until the library is saved there; moved aside
// when it cannot be read at all) and the user told once: a file not read in full with the number of presets
// read, records that found no place (in a whole section, as for
// loadLibraryFile) with their number; what was read stays in the library (a
// damaged section gives every whole record before the damage). A file that
// there is not enough memory to read (whole, or in pieces and then whole)
// is no damaged file: nothing of it is added, it stays as it is, with
// nothing kept aside, nothing writes over it in this run
// (saveAutomaticLibrary), and the user is told so, and why, in a plain
// notice. False when it did nothing (already read, no folder, no file or an
// empty one); otherwise the count labels and the current category have
// been shown.
bool loadAutomaticLibraryOnce();
// Starts reading the automatic library file on a thread of its own, when
// loadAutomaticLibraryOnce would read it: the library window's first open
// calls it before it builds the window. What it reads is held apart from the
// library until loadAutomaticLibraryOnce takes it over, with the same
// outcome, messages and file state as a read of its own; a file it could
// not read as a whole library section is read again there, as always.
void startAutomaticLibraryRead();
// Reads the bytes of the automatic library file into the library (as
// SectionFiles::loadLibraryText does); true when they are damaged: no library
// section, no closing tag on a record boundary, records that found no place,
// a partial record at the end, or records out of step.
bool readAutomaticLibraryText(const std::string& text);
// Writes the whole library, even an empty one, to the automatic library file:
// the library window's close at quit calls it. Refused while there is no
// preferences folder, when a damaged file could not be kept aside, and when
// the file could not be read for want of memory: the quit's notice then
// names the file as not saved only where the library holds presets, put
// there in this run, that are lost so. A failure is written to standard
// error. Written through
// Files::AutomaticFile::save: a file that changed on disk since it was read
// is kept aside first; when the write was to take the place of a damaged
// file kept aside in this run and fails, that file stays where the next
// start reads it, the quit's notice says so, and no later call writes over
// it. True when the file was written.
bool saveAutomaticLibrary();
// The quit's own save of the automatic library file: saveAutomaticLibrary
// when this run found that file damaged (loadAutomaticLibraryOnce, from
// whichever window) and nothing has tried to write it since, so that the
// library that holds what was read takes its place even when the library
// window, whose close saves it, was never made. A library read whole is left
// to the library window. True when the file was written.
bool saveAutomaticLibraryIfOwed();

// Empties every category and forgets a refused or owed automatic file.
void reset();

}  // namespace Library
