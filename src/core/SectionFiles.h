// Tagged-section files: the automatic data file "kcub.dat", the user data
// files (.kcx), the built-in default data and the library files all hold
// sections of the form
//   "Kuvo Cube " + 9-byte kind + ">"   body   "<Kuvo Cube " + the same kind
// found by their tags, in any order, with nothing else required around them.
#pragma once
#include "core/Library.h"
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace AtomicFile {
class BlockSink;
}

namespace SectionFiles {

// Records of the sections: a packed preset (kPresetPackedLen, 74 bytes) or
// drum beat (kDrumPackedLen, 51), a name of 50 blank-padded bytes, and a
// library item: packed preset, name, category byte.
constexpr std::size_t kNameRecordLen = 50;
constexpr std::size_t kLibraryRecordLen = kPresetPackedLen + kNameRecordLen + 1;  // 125
constexpr std::size_t kLibraryCategoryAt = kLibraryRecordLen - 1;
// Fixed body lengths of the bank sections (100 records each).
constexpr std::size_t kPresetBankLen = kPresetPackedLen * 100;  // UPB, FPB
constexpr std::size_t kDrumBankLen = kDrumPackedLen * 100;      // USB, FSB
constexpr std::size_t kNameBankLen = kNameRecordLen * 100;      // UPNB, FPNB, USNB, FSNB
constexpr std::size_t kTagLen = 20;

// The 20-byte opening and closing tags of a key (any letter case); empty for
// a key the container does not know.
std::string openTag(const std::string& key);
std::string closeTag(const std::string& key);

// The body of key's section in text, or "" when the key is not readable
// (GLOB never is), the section is missing or malformed, or a bank body is not
// exactly its length. The closing tag is looked for after the opening tag;
// a bank section ends exactly at its length, and a section of records
// prefers a closing tag that falls on a record boundary, so tag text inside
// a name cannot cut a section short.
std::string sectionBody(const std::string& text, const std::string& key);

// The whole section (tags and body) for UPB, FPB, UPNB, FPNB, PLIB, ATMP,
// FTMP, DTMP, RTMP or GLOB, built from the current data; "" for any other key.
// Every record is padded or cut to its exact length (data with 00 bytes,
// names and template entries with blanks), so one bad record cannot shift the
// records after it. The first argument is not used.
std::string buildSection(const std::string& ignored, const std::string& key);
// The same section written into out as it is made, never held whole (a
// library of 20 MB is saved so). False, with nothing written, for a key
// buildSection builds nothing for.
bool writeSection(const std::string& key, AtomicFile::BlockSink& out);

// Replaces slots 0 to 99 of both preset banks and both drum banks from text,
// section by section, each missing section from the built-in default data's
// user section of the same kind.
void loadBanks(const std::string& text);
// The same with the default data given; with drums false the drum banks are
// left as they are.
void loadBanksWith(const std::string& text, const std::string& defaults, bool drums);

// Whether text holds a usable UPB or FPB section.
bool holdsPresets(const std::string& text);
// Whether text holds a PLIB section (an empty one too: an empty library),
// whole or cut short before its closing tag: whether it has the opening tag.
bool holdsLibrary(const std::string& text);

// Reads App::preferencesFolder() + "kcub.dat" into the banks. A file that
// exists but cannot be read, or lacks any of its four sections, is kept aside
// (Files::AutomaticFile::keepDamagedAside: a copy as "kcub.dat.bad" or the
// next free name, the file itself staying where the next start reads it
// until the banks read from it are saved; moved there when it cannot be
// read at all); the returned text (also kept as startupNotice()) names the
// copy and tells the user so, once. One that cannot be kept aside is never
// saved over in this run. Memory that runs out while the file is read or
// taken apart says nothing of the file: it is left as it is, never saved
// over in this run, the banks hold the built-in data, and the text says so
// (Files::shortOfMemoryNotice). "" when all is well.
std::string loadAutomaticDataFile();
// What the last loadAutomaticDataFile returned.
const std::string& startupNotice();

// Writes App::preferencesFolder() + "kcub.dat" from the preset banks (UPB,
// FPB, UPNB, FPNB), through Files::AutomaticFile::save: a file that changed
// on disk since it was read is kept aside first, and a damaged file whose
// replacement cannot be written stays where the next start reads it. False
// when the file could not be written or was refused; the old file then stays.
bool saveAutomaticDataFile();

// Writes a user data file (UPB, FPB, UPNB, FPNB, GLOB) at path; on failure
// says so in the main window's status line and returns false.
bool writeDataFile(const std::string& path);
// Save dialog (Files::FileDialog::SaveData), then writeDataFile.
void saveDataFileAs();
// Open dialog (Files::FileDialog::LoadData), then loadDataFile.
void openDataFile();
// Loads the preset banks from a user data file and shows " Loaded: " + path.
// A file that cannot be read or holds no usable preset section is refused
// with a message and changes nothing. The drum banks are kept.
bool loadDataFile(const std::string& path);

// Library files: every record of text's PLIB section is added behind the
// items its category already holds. The records are read from record
// boundary to record boundary; the section ends at the first boundary where
// its closing tag stands (the tag's text inside a name or data is part of
// that record). A record whose category byte is above 31, or that finds its
// category full, is skipped; the number skipped is returned.
// A section that does not end in its closing tag (a file cut short, or
// records out of step, as a text-mode copy or bytes that are no library
// make them) gives its whole records up to where they stop being the file's
// own: two records in a row without a category (above 31), a record whose
// preset data has a byte of 128 or more or whose name has a control byte
// below 32, or a category byte that a text-mode copy made a CR before its LF.
// A section that ends in its closing tag on a record boundary, as every
// saved library does, has its records in step: it gives every record it
// holds, whatever its bytes, and skips and counts each one without a place,
// two or more in a row too.
int32_t loadLibraryText(const std::string& text);

// Whether a library text has been read this run, one without a library
// section too (loadLibraryText, readLibrary, a library file read in pieces),
// or the automatic library file was tried and could not be read: that file
// is then not read again. Set through noteLibraryTextLoaded, cleared by reset.
bool libraryTextLoaded();
void noteLibraryTextLoaded();

// What reading a library text found.
struct LibraryRead {
    bool holds = false;    // a PLIB section, whole or cut short (holdsLibrary)
    bool partial = false;  // not whole: the text ends before a closing tag on
                           // a record boundary, or its records fall out of step
    int32_t skipped = 0;   // records without a place, as loadLibraryText counts them
    bool shortOfMemory = false;  // no memory for its records: none was filed
};
// loadLibraryText, telling what it found. Where memory for the records runs
// out, those it filed are taken out of the library again.
LibraryRead readLibrary(const std::string& text);

// Reads a library text piece by piece as it comes, filing each record as soon
// as it is whole, so that a file need not be held whole. Where the PLIB
// section ends in its closing tag on a record boundary, as every saved
// library does, and no two records in a row have no category, it files what
// loadLibraryText files; for any other text, done() stays false at the end,
// or outOfStep() turns true as soon as two records in a row have no
// category (whether they are out of step or skipped in a whole section shows
// only at its end): the caller then takes back what it filed (undo) and
// reads the text whole.
// Noting the text as read (noteLibraryTextLoaded) is the caller's.
//
// A reader made to hold what it reads (Holding) files nothing and never
// looks at the store while it reads, so that it may read on a thread of its
// own: it keeps the records, at most 5001 per category, until fileHeld(),
// called where the store is owned, files them behind each category's items
// in the order read. It then has filed what a reader filing as it reads
// would have filed from the same text, and skipped the same records.
class LibraryReader {
public:
    enum class Filing { AsRead, Holding };
    explicit LibraryReader(Filing filing = Filing::AsRead);
    // Takes the text's next bytes: the ones it did not use last time, then
    // the new ones; end when none follow. Returns how many of them it used.
    std::size_t take(std::string_view bytes, bool end);
    // The section ended on a record boundary; what follows it is not needed.
    bool done() const { return stage_ == Stage::Done; }
    // Two records in a row named no category: the reader stopped, and what
    // follows is not needed either; the whole text's reading sorts them out.
    bool outOfStep() const { return stage_ == Stage::OutOfStep; }
    int32_t skipped() const { return skipped_; }
    // Takes every record it filed out of the store again (a holding reader
    // lets go of what it holds).
    void undo();
    // A holding reader files what it holds; the records without a place
    // there are skipped too. Returns skipped().
    int32_t fileHeld();
    // A holding reader about to read a text of this many bytes makes room
    // for its records at once.
    void expect(std::size_t bytes);
    // Waits until the memory taken at once for its records has its pages
    // made (see ProgMaker::expect).
    void settle() { maker_.settle(); }

private:
    // Where in the text the reader stands: before the section, among its
    // records, past its closing tag, or stopped at records out of step.
    enum class Stage { Seeking, Records, Done, OutOfStep };
    Stage stage_ = Stage::Seeking;
    int32_t skipped_ = 0;
    bool lastUnnamed_ = false;  // the last record named no category
    // Files or holds the record at rec; false when it has no place.
    bool place(const char* rec);

    Filing filing_;
    std::array<int32_t, Library::kCategories> before_{};
    // What a holding reader holds: heldSizes_[c] records of category c.
    std::unique_ptr<Library::CategoryItems> held_;
    Library::CategorySizes heldSizes_{};
    ProgMaker maker_;
};

// Start values (tests).
void reset();

}  // namespace SectionFiles
