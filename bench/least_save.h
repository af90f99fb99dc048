// The least atomic save, the floor the program's saves are measured against:
// a temporary beside the file written, synced and renamed over it, then its
// folder synced, as each of the program's saves does. The bytes are
// streamed as the program streams them: written a block at a time, each
// block started on its way to the disk as soon as it is written, so that the
// sync at the end has little left to wait for. A floor that wrote the whole
// file in one write and left all of it to the sync would be slower than
// need be, and a program beside it would look faster than the least.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace leastsave {

// As the program's saves, 1 MiB.
constexpr std::size_t kBlock = std::size_t{1} << 20;

inline bool writeAll(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes bytes to fd from its start a block at a time, each block started
// on its way to the disk once written.
inline bool stream(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        if (!writeAll(fd, bytes.data() + at, n)) return false;
#ifdef SYNC_FILE_RANGE_WRITE
        (void)::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#endif
    }
    return true;
}

// Given beforeRename, the save asks it once the temporary is written and
// synced, and fails there (leaving the temporary) when it says false.
inline bool save(const std::string& path, const std::string& bytes,
                 const std::function<bool()>& beforeRename = {}) {
    const std::string tmp = path + ".least-tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = stream(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRename) ok = beforeRename();
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) return false;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    ok = ::fsync(dfd) == 0;
    return ::close(dfd) == 0 && ok;
}

}  // namespace leastsave
