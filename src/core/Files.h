// Files; its Qt dialogs are in core/FilesQt.h.
// Whole-file reading, the care of the automatic files (kept aside when
// damaged, or when they changed on disk before a save), and the open and save
// dialogs of every file command. A file command calls showFileDialog with its
// dialog and, when the choice is accepted, uses the path it gives. The atomic
// file writes are AtomicFile's (core/AtomicFile.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Files {

// The whole content of the file at path; empty when the file is missing,
// empty or unreadable.
std::string loadFile(const std::string& path);

// Like loadFile, but tells an unreadable file (nullopt) apart from a missing
// or empty one (""). It never waits: anything but a regular file (a folder, a
// named pipe, a device, or a link to one of these) counts as unreadable, and
// so does a file larger than kMaxFileSize, or one there is no memory to hold.
// A link to a regular file is read.
std::optional<std::string> readFile(const std::string& path);
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;
// readFile, saying in shortOfMemory whether a nullopt came for want of
// memory to hold the file (which says nothing of the file itself).
std::optional<std::string> readFile(const std::string& path, bool& shortOfMemory);

// A file opened for reading the way readFile opens it, closed when it goes.
// fd is -1 when the path could not be opened (missing is then true when
// nothing is there) or when what was opened is not a regular file of at most
// kMaxFileSize bytes; size is the file's size when it was opened, and
// device, inode, modifiedNs and changedNs say which file it was and when its
// bytes and the file itself last changed (nanoseconds since the epoch). The
// open never waits; the reads of a file kept open do, as the reads of a file
// do. With timed, the moment right before the open is taken by the clock of
// the file's own file system (fileSystemNow): openedAtNs, nullopt when it
// could not be told or was not asked for. A change that comes while the file
// is read is then stamped no earlier than that moment.
struct ReadableFile {
    std::string path;  // as given
    int fd = -1;
    bool missing = false;
    std::uintmax_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::optional<std::int64_t> openedAtNs;
    explicit ReadableFile(const std::string& path, bool timed = false);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
};

// Memory for the buffer that a file goes through a piece at a time: size
// bytes where they can be had; where they cannot (memory is short), the
// largest of a few smaller pieces that can, down to kSmallestPiece bytes,
// and size is set to what was given. A file then goes through in smaller
// pieces instead of not at all. std::bad_alloc when not even kSmallestPiece
// bytes can be had.
constexpr std::size_t kSmallestPiece = 4096;
std::unique_ptr<char[]> pieceMemory(std::size_t& size);

// Makes the memory of size bytes at at, about to be filled, present in one
// call where the system can (from 1 MiB on), instead of one page fault per
// page as it is filled.
void makePresent(char* at, std::size_t size);

// A digest of bytes taken piece by piece: the same bytes give the same value
// however they come in pieces. The bytes go in as 8-byte words through four
// lanes of 32 bytes a step, each lane multiplied and rotated on its own, so
// that a file of many megabytes takes a few milliseconds; the lanes, the
// bytes left over and the length are mixed into the value.
class Digest {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    static constexpr std::size_t kStep = 32;
    void step(const unsigned char* bytes);

    // Each lane starts elsewhere, so that equal words in two lanes part.
    std::uint64_t lanes_[4] = {0x60ea27eeadc0b5d6ull, 0xc2b2ae3d27d4eb4full, 0x0ull, 0x61c8864e7a143579ull};
    unsigned char held_[kStep] = {};  // the bytes of a step not yet whole
    std::size_t heldSize_ = 0;
    std::uint64_t length_ = 0;
};

// What was at a path when the program last read or wrote it: nothing
// (present false, and then no bytes), or which file it was, its size, when
// its bytes and the file last changed, the digest of its bytes, and when
// this was seen by the clock of the file's own file system (seenAtNs,
// fileSystemNow taken right before a read opened the file, or right after a
// write; nullopt when it could not be told).
struct FileState {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t digest = Digest().value();
    std::optional<std::int64_t> seenAtNs;
};
// What the open file holds: which file, its times, and the size bytes read
// from it, whose digest is digest, seen at the moment before its open
// (file.openedAtNs); nothing (present false) when file is not open.
FileState stateOf(const ReadableFile& file, const Digest& digest, std::uintmax_t size);

// The time the file system that holds path (the end of its links) stamps on
// a file made there now, by its own clock and at its own resolution (whole
// seconds on some, two seconds on FAT's, the server's clock on a network
// one): a new file is made beside path, looked at and removed. nullopt when
// none can be made there, or it is not on device (the file system of the
// file this is asked for).
std::optional<std::int64_t> fileSystemNow(const std::string& path, std::uint64_t device);

// Whether the times seen records can later tell, without reading the file,
// that it was not written since. A write stamps the file with its file
// system's time of that moment, at that file system's resolution: a write
// after the file was seen gets other times than seen's only where seen's
// were older than the moment it was seen (seenAtNs). Where times are whole
// seconds, a second write in the second of the first keeps both. And the
// change time must be one the file system keeps of its own, which no
// program can set: where it equals the modification time it may only follow
// that one (as FAT's does), and a program that puts the modification time
// back (touch -r) puts both back. Where this does not hold, only the file's
// bytes tell.
bool timesTellUntouched(const FileState& seen);

// readFile, saying in seen what it found: nothing there, or the file read
// and the digest of its bytes. seen is left as it was when nullopt is returned.
std::optional<std::string> readFile(const std::string& path, FileState& seen);

// Whether what is at path now holds other bytes than seen says: another
// file, or the same file written since, with other bytes, or something that
// cannot be read (a folder, a named pipe, a file without read permission).
// The same file untouched is told by its identity, size and times without
// reading it, where its times can tell (timesTellUntouched); a file whose
// times or mode alone changed, or that was copied over with its own bytes,
// has not changed. Nothing there now has not changed either: nothing of
// anyone's is lost by a write.
bool changedSince(const std::string& path, const FileState& seen);

// Where the file at path is saved: path itself when it is no symbolic link,
// else the end of its links, each link's relative target read against that
// link's own folder, as the system reads it. The end may not exist yet (a link
// to a file not made yet). nullopt when the links lead nowhere (a ring of
// links, more than kMaxLinks of them in a row, a link that cannot be read) or
// a place on the way cannot be looked at (a folder that cannot be searched).
std::optional<std::string> followLinks(const std::string& path);
constexpr int kMaxLinks = 40;

// Keeping a file aside: under the first free name of path + mark, then
// path + mark + ".1", ".2", ... up to ".<kKeepAsideNames - 1>", so that a
// copy kept earlier is never replaced; anything already at a name (a file, a
// folder, a dangling link) makes it taken. A damaged file is kept with the
// mark ".bad"; a file that changed on disk while the program ran, before the
// program saves over it, with ".changed".
constexpr int kKeepAsideNames = 1000;
inline constexpr std::string_view kDamagedMark = ".bad";
inline constexpr std::string_view kChangedMark = ".changed";

// Copies the regular file at path (or the one a link there leads to) to a
// new name beside path; the file itself stays where it is. The copy has the
// file's bytes, and its rights as an atomic save gives them
// (AtomicFile::takeRightsOf: owner, group, mode, access list and other
// attributes, or, where they cannot all be given, this user's alone): it
// never gives anyone more than the file does, whatever the folder's default
// access list says. It is written whole before it takes its name: a copy cut
// short never bears one. Where a taken name already holds a regular file of
// the same bytes and the same rights (a copy of the same file kept by an
// earlier start), that name is given and no second copy is made. nullopt
// when no copy could be made: what is at path is no regular file that can
// be read, there is no memory to hold its bytes, the folder takes no new
// file, or every name is taken.
std::optional<std::string> copyAside(const std::string& path, std::string_view mark = kDamagedMark);

// Moves what is at path (a folder, a named pipe, a file that cannot be read)
// to a new name, as it is; a link at path is moved itself, and what it leads
// to, somewhere else, is left alone. The name it now has, or nullopt when it
// could not be moved (the caller must then not save over it).
std::optional<std::string> keepAside(const std::string& path, std::string_view mark = kDamagedMark);
// Moves what keepAside moved to aside back to path, its own name, unless
// something has taken that name since (it is never replaced): whether it is
// back. False when nothing is at aside.
bool putBack(const std::string& aside, const std::string& path);

// What the user is told of an automatic file that there was not enough
// memory to read or to take apart: what (the kind of file) at path is left
// as it is and will not be saved over in this run; meanwhile says what the
// program holds instead, and how to have the file read is said last.
std::string shortOfMemoryNotice(std::string_view what, const std::string& path, std::string_view meanwhile);

// What an atomic write asks once its new file is written and synced, right
// before that file takes the old one's place: false stops the write there
// (the new file goes, the old one stays, and the write fails).
using BeforeReplacing = std::function<bool()>;

// One automatic file of the preferences folder (kcub.dat, kcubed.ini,
// kcubplib.dat, the four knob template files, defult._cc) as this run knows
// it: what it last read or wrote there, and where it kept the file when it
// was damaged. The module that reads and writes the file holds one.
class AutomaticFile {
public:
    // Reads the file at path (readFile) and remembers what was there; a read
    // that runs short of memory is noted as such (noteShortOfMemory).
    std::optional<std::string> read(const std::string& path);
    // Remembers seen as what was read at path by other means (in pieces).
    void noteRead(const std::string& path, const FileState& seen);
    // Nothing was at the path at the last read.
    bool missing() const { return known_ && !seen_.present; }
    // The file at path could not be read, or what was read from it could
    // not all be held, for want of memory. That says nothing of the file:
    // it is not taken for damaged (keepDamagedAside leaves it as it is), and
    // as this run does not hold what it holds, nothing writes over it in
    // this run (refused).
    void noteShortOfMemory(const std::string& path);
    bool shortOfMemory() const { return shortOfMemory_; }

    // The file last read is damaged: it is kept aside (kDamagedMark) for the
    // user to find. A regular file that can be read is copied and stays in
    // its place, where every start reads it again until what was read from
    // it has been saved in its place; anything else there, which no start
    // can read, is moved aside as it is (keepAside). The name it was kept
    // under, or nullopt when neither could be done, or when the file was
    // not read for want of memory (shortOfMemory, which leaves it as it
    // is): then nothing writes over the file in this run (refused).
    std::optional<std::string> keepDamagedAside();
    // A damaged file was kept aside in this run and what was read from it
    // has not been saved in its place yet.
    bool holdsDamagedFile() const { return !damagedAside_.empty(); }
    // Nothing may write over the file in this run: a damaged file that could
    // not be kept aside, one whose replacement could not be written, or one
    // not read for want of memory.
    bool refused() const { return refused_; }

    // Writes the file at path through write (an atomic write of path that
    // calls beforeReplacing right before its new file takes the old one's
    // place; true when it was written, and then written says what the new
    // file is, as AtomicFile::saveFile says it), unless refused (false,
    // nothing done). When what is at path holds other bytes than this run
    // last read or wrote there (changedSince), or a file with bytes stands
    // there where nothing was, a copy of it is kept (copyAside, kChangedMark)
    // before the new file takes its place (and also when the write fails
    // before it comes to that), and the user told. A file untouched since
    // (the same file, size and times, where its times can tell:
    // timesTellUntouched) is not read at all; one touched, or whose times
    // cannot tell, is read once, a piece at a time, to compare its digest,
    // and only one found changed is read a second time, from the same open
    // file, for the copy that is kept of it. The new file is known from what
    // was written. The read of a large file runs on a thread of its own
    // while the new file is written. Where no copy can be made (no room, no
    // free name, no memory to hold its bytes, or something there that cannot
    // be read, such as a folder), the new file does not take its place: the
    // user is told that it was left as it is, and the file is told as not
    // saved. What was kept so takes the place of a damaged file kept aside
    // at the start: that one is then done with.
    // After a good write the file's new state is remembered and a damaged
    // file kept aside is done with. After a failed one that was to take a
    // damaged file's place, the damaged file is where the next start reads
    // it again (a moved one goes back, putBack), the user is told where it
    // is, and nothing writes over the file for the rest of the run.
    // Told means: in the quit's notice while the program quits
    // (App::noteKeptAsideAtQuit), else in a message of the main window.
    using Write = std::function<bool(FileState& written, const BeforeReplacing& beforeReplacing)>;
    bool save(const std::string& path, const Write& write);

    // Forgets everything (a new run).
    void forget();

private:
    std::string path_;
    bool known_ = false;  // seen_ holds what this run last read or wrote at path_
    FileState seen_;
    std::string damagedAside_;  // where a damaged file, or its copy, was kept
    bool damagedMoved_ = false;  // moved aside, not copied
    bool refused_ = false;
    bool shortOfMemory_ = false;  // not read for want of memory
};

// The file dialogs of the file commands.
enum class FileDialog {
    LoadData,  // user data files (.kcx)
    SaveData,
    LoadLibrary,  // library files (.kcl)
    SaveLibrary,
    LoadEffectTemplates,  // template files of each kind
    SaveEffectTemplates,
    LoadDrumBeatTemplates,
    SaveDrumBeatTemplates,
    LoadAmpTemplates,
    SaveAmpTemplates,
    LoadDelayTemplates,
    SaveDelayTemplates,
    LoadReverbTemplates,
    SaveReverbTemplates,
    LoadFilterStepTemplates,
    SaveFilterStepTemplates,
    LoadSysex,  // SysEx files (.syx)
    LoadControllerMap,  // controller map files (.ccm)
    SaveControllerMap,
};

// Whether a dialog opens a file or saves one.
enum class DialogMode { Open, Save };

// What a dialog shows and accepts.
struct DialogRow {
    FileDialog dialog;
    DialogMode mode;
    const char* extension;  // ".kcx"
    const char* filter;     // document-type name
    const char* title;
};
const DialogRow& dialogRow(FileDialog dialog);

// What the user did with a dialog.
enum class DialogOutcome {
    Accepted,   // a file was chosen and taken
    Cancelled,  // nothing was chosen, or a save would have replaced a file unasked
    Refused,    // an open dialog's file does not end in the dialog's extension
};
struct DialogChoice {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    // Accepted: the path to use, a save's ending in the dialog's extension.
    // Refused: the file chosen. Cancelled: empty.
    std::string path;
    explicit operator bool() const { return outcome == DialogOutcome::Accepted; }
};

// Shows the dialog (the save dialog for a saving one, else the open dialog)
// and says what was chosen. The status line shows an accepted path, "File
// not loaded" or "File not saved" for a cancel, and nothing for a refused file.
DialogChoice showFileDialog(FileDialog dialog);

// What showFileDialog asks of the platform. The program installs the Qt dialogs;
// tests install a fake. With none installed every dialog is cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen absolute path, or nullopt when the user cancels. extension is the
    // extension with its point; a save dialog appends it to a name typed
    // without an extension before it asks about replacing an existing file.
    virtual std::optional<std::string> askOpen(const std::string& title, const std::string& filter,
                                               const std::string& extension) = 0;
    virtual std::optional<std::string> askSave(const std::string& title, const std::string& filter,
                                               const std::string& extension) = 0;
    // Asked when the extension had to be appended after the dialog and the
    // file so named exists already; true replaces it.
    virtual bool confirmReplace(const std::string& path) = 0;

    static FileDialogs* get();          // nullptr while none is installed
    static void set(FileDialogs* dialogs);
};

}  // namespace Files
