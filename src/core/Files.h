// Files; its Qt dialogs are in core/FilesQt.h.
// Whole-file reading and the open and save dialogs of every file command. A
// file command calls prepareFileDialog with its dialog code, then showFileDialog, and
// on true takes the chosen path from Templates::dialogFileName
// (core/Templates.h). The atomic file writes are AtomicFile's (core/AtomicFile.h).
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

// Moves a file that exists but cannot be read or used out of the way, so that
// nothing writes over it unseen: the path it now has, or nullopt when it
// could not be moved (the caller must then not save over it). Every file the
// program keeps aside goes through here. It takes the first free name of
// path + ".bad", ".bad.1", ".bad.2", ... up to ".bad.<kKeepAsideNames - 1>",
// so a copy kept earlier is never replaced; anything already at a name (a
// file, a folder, a dangling link) makes it taken.
std::optional<std::string> keepAside(const std::string& path);
constexpr int kKeepAsideNames = 1000;

// One row of the dialog-code table.
struct DialogCode {
    int32_t code;
    const char* extension;     // ".kcx"
    const char* filter;  // document-type name
    const char* title;
};
// The row of a code, or nullptr for a code the table does not know.
const DialogCode* findDialogCode(int32_t code);

// Prepares the next dialog: extension, filter and title from the code's row
// (an unknown code keeps the previous ones), and name into dialogFileName.
void prepareFileDialog(int32_t code, const std::string& name);

// Shows the save dialog for mode 2, the open dialog otherwise. True when a
// file was chosen and accepted; its path is then in dialogFileName.
bool showFileDialog(int32_t mode);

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
