// Files; its Qt dialogs are in core/FilesQt.h.
// Whole-file reading and the open and save dialogs of every file command. A
// file command calls showFileDialog with its dialog and, when the choice is
// accepted, uses the path it gives. The atomic file writes are AtomicFile's
// (core/AtomicFile.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Files {

// The whole content of the file at path; empty when the file is missing,
// empty or unreadable.
std::string loadFile(const std::string& path);

// Like loadFile, but tells an unreadable file (nullopt) apart from a missing
// or empty one (""). It never waits: anything but a regular file (a folder, a
// named pipe, a device, or a link to one of these) counts as unreadable, and
// so does a file larger than kMaxFileSize. A link to a regular file is read.
std::optional<std::string> readFile(const std::string& path);
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;

// A file opened for reading the way readFile opens it, closed when it goes.
// fd is -1 when the path could not be opened (missing is then true when
// nothing is there) or when what was opened is not a regular file of at most
// kMaxFileSize bytes; size is the file's size when it was opened. The open
// never waits; the reads of a file kept open do, as the reads of a file do.
struct ReadableFile {
    int fd = -1;
    bool missing = false;
    std::uintmax_t size = 0;
    explicit ReadableFile(const std::string& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
};

// Where the file at path is saved: path itself when it is no symbolic link,
// else the end of its links, each link's relative target read against that
// link's own folder, as the system reads it. The end may not exist yet (a link
// to a file not made yet). nullopt when the links lead nowhere (a ring of
// links, more than kMaxLinks of them in a row, a link that cannot be read) or
// a place on the way cannot be looked at (a folder that cannot be searched).
std::optional<std::string> followLinks(const std::string& path);
constexpr int kMaxLinks = 40;

// Moves a file that exists but cannot be read or used out of the way, so that
// nothing writes over it unseen: the path it now has, or nullopt when it
// could not be moved (the caller must then not save over it). Every file the
// program keeps aside goes through here. It takes the first free name of
// path + ".bad", ".bad.1", ".bad.2", ... up to ".bad.<kKeepAsideNames - 1>",
// so a copy kept earlier is never replaced; anything already at a name (a
// file, a folder, a dangling link) makes it taken. A link at path is moved
// itself, as it is: what it leads to, somewhere else, is left alone.
std::optional<std::string> keepAside(const std::string& path);
constexpr int kKeepAsideNames = 1000;
// Moves what keepAside moved to aside back to path, its own name, unless
// something has taken that name since (it is never replaced): whether it is
// back.
bool putBack(const std::string& aside, const std::string& path);
// After a failed save that was to take the place of a damaged file kept
// aside in this run as keptAs (nothing to do when keptAs is empty): the
// damaged file goes back to path (putBack), so that the next start finds it
// and reads it again, the quit's notice says where it now is
// (App::noteDamagedFileAtQuit, while the program quits), and keptAs is
// emptied. True when there was such a file: the caller then never writes
// over path in this run.
bool putBackAfterFailedSave(const std::string& path, std::string& keptAs);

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
