#include "FailingFolderSync.h"

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

namespace {

std::atomic<bool> g_failing{false};
std::atomic<int> g_failed{0};

}  // namespace

// The names --wrap=fsync gives the linker's real fsync and the one put in
// its place.
extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
    struct stat st {};
    if (g_failing.load() && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        g_failed.fetch_add(1);
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

FailingFolderSync::FailingFolderSync() {
    g_failed.store(0);
    g_failing.store(true);
}

FailingFolderSync::~FailingFolderSync() { g_failing.store(false); }

int FailingFolderSync::failed() const { return g_failed.load(); }
