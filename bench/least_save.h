// The least atomic save, the floor the program's saves are measured against:
// a temporary beside the file written, synced and renamed over it, then its
// folder synced.
#pragma once

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace leastsave {

inline bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    for (ssize_t n; done < bytes.size() && (n = ::write(fd, bytes.data() + done, bytes.size() - done)) > 0;)
        done += static_cast<std::size_t>(n);
    return done == bytes.size();
}

inline bool save(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".least-tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) return false;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    ok = ::fsync(dfd) == 0;
    return ::close(dfd) == 0 && ok;
}

}  // namespace leastsave
