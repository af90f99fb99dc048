/*
 * Replaces whole files so that a reader of the path finds either the old content or the complete
 * new one. The public functions differ only in the head they pass: none, or one 00 byte. The work
 * goes through a temporary file in the same directory, which is written, synced, closed and then
 * renamed over the target.
 */
#include "core/ZZZZZ.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ZZZZZ {

namespace {

// One write() may take fewer bytes than asked, so the loop advances by what was taken until
// nothing is left.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string tempNameBeside(const std::string& path) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tmp%08llx",
                  static_cast<unsigned long long>(rng() & 0xffffffffull));
    return path + suffix;
}

// Replaces the file at path by one holding head followed by data (two
// writes, so a large data string is never copied to put a byte before it).
bool replaceWith(const std::string& path, const std::string& head, const std::string& data) {
    if (path.empty()) return false;
    // Keep the permissions of the file being replaced.
    mode_t mode = 0666;
    struct stat old {};
    bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld) {
        if (S_ISDIR(old.st_mode)) return false;
        mode = old.st_mode & 07777;
    }

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = tempNameBeside(path);
        // O_EXCL makes open fail when the name exists, so no other file is overwritten; only that
        // failure leads to another random name, for up to eight tries.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hadOld ? mode : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The umask may have removed bits from the mode given to open, so the old file's mode is set
    // again.
    if (hadOld) (void)::fchmod(fd, mode);

    bool ok = writeAll(fd, head) && writeAll(fd, data) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is released even after a failed
    // write.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const fs::path parent = fs::path(path).parent_path();
    const std::string dir = parent.empty() ? std::string(".") : parent.string();
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

bool WriteWhole(const std::string& path, const std::string& data) { return replaceWith(path, std::string(), data); }

bool Save_File(const std::string& path, const std::string& data) {
    return replaceWith(path, std::string(1, '\0'), data);
}

bool Save_Settings(const std::string& path, const std::string& data) { return Save_File(path, data); }

}  // namespace ZZZZZ
