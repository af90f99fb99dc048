#include "core/Files.h"

#include "core/Templates.h"
#include "core/Views.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Files {

ReadableFile::ReadableFile(const std::string& path) {
    // Opened without waiting: a named pipe in the file's place would hold
    // the open until some writer came. What was opened is then looked at, and
    // only a regular file (or what a link leads to, when that is one) is kept.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        fd = -1;
        return;
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    // It is a regular file: its reads may now wait for the data, as any read
    // of a file does. Left without waiting, a slow file system (a network or
    // user-space one) could answer EAGAIN, and a sound file would count as
    // one that cannot be read. Where the flag cannot be cleared, the reads
    // go on as before.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

ReadableFile::~ReadableFile() {
    if (fd >= 0) ::close(fd);
}

std::optional<std::string> readFile(const std::string& path) {
    if (path.empty()) return std::string();
    const ReadableFile file(path);
    if (file.fd < 0) return file.missing ? std::optional<std::string>(std::string()) : std::nullopt;
    const int fd = file.fd;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxFileSize) return std::nullopt;  // grew while read
    }
    return bytes;
}

std::string loadFile(const std::string& path) {
    auto bytes = readFile(path);
    return bytes ? std::move(*bytes) : std::string();
}

namespace {

enum class Move { Moved, Taken, Failed };

// Renames from to to unless something is at to already. The check and the
// rename are one step where the file system allows it, so a name taken in
// between is never replaced.
Move moveUnlessTaken(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Move::Moved;
    if (errno == EEXIST) return Move::Taken;
    if (errno != EINVAL && errno != ENOSYS) return Move::Failed;
    // A file system without the no-replace rename: look first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return Move::Taken;
    if (ec && ec != std::errc::no_such_file_or_directory) return Move::Failed;
    return ::rename(from.c_str(), to.c_str()) == 0 ? Move::Moved : Move::Failed;
}

}  // namespace

std::optional<std::string> keepAside(const std::string& path) {
    if (path.empty()) return std::nullopt;
    for (int n = 0; n < kKeepAsideNames; ++n) {
        const std::string aside = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        switch (moveUnlessTaken(path, aside)) {
        case Move::Moved: return aside;
        case Move::Taken: continue;
        case Move::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

const DialogCode kCodes[] = {
    {13, ".kcx", "application/kuvocube kcx", "Load Kuvo Cube Data"},
    {14, ".kcx", "application/kuvocube kcx", "Save Kuvo Cube Data"},
    {5, ".kcl", "application/kuvocube kcl", "Load Kuvo Cube Library"},
    {6, ".kcl", "application/kuvocube kcl", "Save Kuvo Cube Library"},
    {100, ".kcf", "application/kuvocube kcf", "Load Effect Templates"},
    {200, ".kcf", "application/kuvocube kcf", "Save Effect Templates"},
    {101, ".tp5", "application/kuvocube tp5", "Load Drum Beat Templates"},
    {201, ".tp5", "application/kuvocube tp5", "Save Drum Beat Templates"},
    {102, ".kca", "application/kuvocube kca", "Load Amp Templates"},
    {202, ".kca", "application/kuvocube kca", "Save Amp Templates"},
    {103, ".kcd", "application/kuvocube kcd", "Load Delay Templates"},
    {203, ".kcd", "application/kuvocube kcd", "Save Delay Templates"},
    {104, ".kcr", "application/kuvocube kcr", "Load Reverb Templates"},
    {204, ".kcr", "application/kuvocube kcr", "Save ReverbTemplates"},
    {109, ".tp4", "application/kuvocube tp4", "Load Filter Seq Templates"},
    {209, ".tp4", "application/kuvocube tp4", "Save Filter Seq Templates"},
    {15, ".syx", "application/kuvocube syx", "Load Sysex File"},
    {90, ".ccm", "application/kuvocube ccm", "Load Control Map Template"},
    {91, ".ccm", "application/kuvocube ccm", "Save Control Map Template"},
};

FileDialogs* g_dialogs = nullptr;

std::string lastFourLower(const std::string& path) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail;
}

}  // namespace

FileDialogs* FileDialogs::get() { return g_dialogs; }
void FileDialogs::set(FileDialogs* dialogs) { g_dialogs = dialogs; }

const DialogCode* findDialogCode(int32_t code) {
    for (const auto& row : kCodes)
        if (row.code == code) return &row;
    return nullptr;
}

void prepareFileDialog(int32_t code, const std::string& name) {
    using namespace Templates;
    if (const DialogCode* row = findDialogCode(code)) {
        dialogExtension = row->extension;
        dialogFilter = row->filter;
        dialogTitle = row->title;
    }
    dialogFileName = name;
}

bool showFileDialog(int32_t mode) {
    using namespace Templates;
    FileDialogs* dialogs = FileDialogs::get();
    if (mode == 2) {
        std::optional<std::string> chosen;
        if (dialogs) chosen = dialogs->askSave(dialogTitle, dialogFilter, dialogExtension);
        if (!chosen) {
            StatusView::get()->setStatus("File not saved");
            return false;
        }
        std::string path = *chosen;
        if (lastFourLower(path) != dialogExtension) {
            path += dialogExtension;
            // The dialog asked about the name as typed; a different existing
            // file is only replaced when the user says so.
            std::error_code ec;
            if (fs::exists(path, ec) && !dialogs->confirmReplace(path)) {
                StatusView::get()->setStatus("File not saved");
                return false;
            }
        }
        dialogFileName = path;
        StatusView::get()->setStatus(dialogFileName);
        return true;
    }
    std::optional<std::string> chosen;
    if (dialogs) chosen = dialogs->askOpen(dialogTitle, dialogFilter, dialogExtension);
    if (!chosen) {
        StatusView::get()->setStatus("File not loaded");
        return false;
    }
    dialogFileName = *chosen;
    if (lastFourLower(dialogFileName) != dialogExtension) return false;
    StatusView::get()->setStatus(dialogFileName);
    return true;
}

}  // namespace Files
