#include "core/Files.h"

#include "core/App.h"
#include "core/Views.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>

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

std::optional<std::string> followLinks(const std::string& path) {
    std::string at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            // Nothing there yet: the file is made there. Any other failure
            // (a ring of links among the folders above, a folder that cannot
            // be searched) leaves no place to save at.
            return errno == ENOENT ? std::optional<std::string>(at) : std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec || target.empty()) return std::nullopt;
        // Not normalised: "folder/../x" must go through the folder as the system does.
        at = target.is_absolute() ? target.string() : (fs::path(at).parent_path() / target).string();
    }
    return std::nullopt;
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

bool putBack(const std::string& aside, const std::string& path) {
    return !aside.empty() && !path.empty() && moveUnlessTaken(aside, path) == Move::Moved;
}

bool putBackAfterFailedSave(const std::string& path, std::string& keptAs) {
    if (keptAs.empty()) return false;
    const bool movedBack = putBack(keptAs, path);
    if (App::isQuitting()) App::noteDamagedFileAtQuit(path, keptAs, movedBack);
    keptAs.clear();
    return true;
}

namespace {

// One row per dialog, in the order of FileDialog.
constexpr DialogRow kDialogs[] = {
    {FileDialog::LoadData, DialogMode::Open, ".kcx", "application/kuvocube kcx", "Load Kuvo Cube Data"},
    {FileDialog::SaveData, DialogMode::Save, ".kcx", "application/kuvocube kcx", "Save Kuvo Cube Data"},
    {FileDialog::LoadLibrary, DialogMode::Open, ".kcl", "application/kuvocube kcl", "Load Kuvo Cube Library"},
    {FileDialog::SaveLibrary, DialogMode::Save, ".kcl", "application/kuvocube kcl", "Save Kuvo Cube Library"},
    {FileDialog::LoadEffectTemplates, DialogMode::Open, ".kcf", "application/kuvocube kcf", "Load Effect Templates"},
    {FileDialog::SaveEffectTemplates, DialogMode::Save, ".kcf", "application/kuvocube kcf", "Save Effect Templates"},
    {FileDialog::LoadDrumBeatTemplates, DialogMode::Open, ".tp5", "application/kuvocube tp5", "Load Drum Beat Templates"},
    {FileDialog::SaveDrumBeatTemplates, DialogMode::Save, ".tp5", "application/kuvocube tp5", "Save Drum Beat Templates"},
    {FileDialog::LoadAmpTemplates, DialogMode::Open, ".kca", "application/kuvocube kca", "Load Amp Templates"},
    {FileDialog::SaveAmpTemplates, DialogMode::Save, ".kca", "application/kuvocube kca", "Save Amp Templates"},
    {FileDialog::LoadDelayTemplates, DialogMode::Open, ".kcd", "application/kuvocube kcd", "Load Delay Templates"},
    {FileDialog::SaveDelayTemplates, DialogMode::Save, ".kcd", "application/kuvocube kcd", "Save Delay Templates"},
    {FileDialog::LoadReverbTemplates, DialogMode::Open, ".kcr", "application/kuvocube kcr", "Load Reverb Templates"},
    {FileDialog::SaveReverbTemplates, DialogMode::Save, ".kcr", "application/kuvocube kcr", "Save ReverbTemplates"},
    {FileDialog::LoadFilterStepTemplates, DialogMode::Open, ".tp4", "application/kuvocube tp4", "Load Filter Seq Templates"},
    {FileDialog::SaveFilterStepTemplates, DialogMode::Save, ".tp4", "application/kuvocube tp4", "Save Filter Seq Templates"},
    {FileDialog::LoadSysex, DialogMode::Open, ".syx", "application/kuvocube syx", "Load Sysex File"},
    {FileDialog::LoadControllerMap, DialogMode::Open, ".ccm", "application/kuvocube ccm", "Load Control Map Template"},
    {FileDialog::SaveControllerMap, DialogMode::Save, ".ccm", "application/kuvocube ccm", "Save Control Map Template"},
};

constexpr bool rowsInDialogOrder() {
    for (std::size_t i = 0; i < std::size(kDialogs); ++i)
        if (static_cast<std::size_t>(kDialogs[i].dialog) != i) return false;
    return std::size(kDialogs) == static_cast<std::size_t>(FileDialog::SaveControllerMap) + 1;
}
static_assert(rowsInDialogOrder(), "one row per FileDialog, in its order");

FileDialogs* g_dialogs = nullptr;

std::string lastFourLower(const std::string& path) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail;
}

}  // namespace

FileDialogs* FileDialogs::get() { return g_dialogs; }
void FileDialogs::set(FileDialogs* dialogs) { g_dialogs = dialogs; }

const DialogRow& dialogRow(FileDialog dialog) { return kDialogs[static_cast<std::size_t>(dialog)]; }

DialogChoice showFileDialog(FileDialog dialog) {
    const DialogRow& row = dialogRow(dialog);
    FileDialogs* dialogs = FileDialogs::get();
    if (row.mode == DialogMode::Save) {
        std::optional<std::string> chosen;
        if (dialogs) chosen = dialogs->askSave(row.title, row.filter, row.extension);
        if (!chosen) {
            StatusView::get()->setStatus("File not saved");
            return {};
        }
        std::string path = *chosen;
        if (lastFourLower(path) != row.extension) {
            path += row.extension;
            // The dialog asked about the name as typed; a different existing
            // file is only replaced when the user says so.
            std::error_code ec;
            if (fs::exists(path, ec) && !dialogs->confirmReplace(path)) {
                StatusView::get()->setStatus("File not saved");
                return {};
            }
        }
        StatusView::get()->setStatus(path);
        return {DialogOutcome::Accepted, path};
    }
    std::optional<std::string> chosen;
    if (dialogs) chosen = dialogs->askOpen(row.title, row.filter, row.extension);
    if (!chosen) {
        StatusView::get()->setStatus("File not loaded");
        return {};
    }
    if (lastFourLower(*chosen) != row.extension) return {DialogOutcome::Refused, *chosen};
    StatusView::get()->setStatus(*chosen);
    return {DialogOutcome::Accepted, *chosen};
}

}  // namespace Files
