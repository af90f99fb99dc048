#include "app/PreferencesLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string inFolder(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

std::string systemWords(int error) {
    char buf[256];
    return strerror_r(error, buf, sizeof buf);
}

// The lock file opened, or why not.
struct Opened {
    int fd = -1;
    bool made = false;      // this call made the file
    int error = 0;          // errno when fd < 0
    bool notAFile = false;  // something else than a regular file stands at the place
};

// Opens the lock file at path read-only, making it when there is none. A
// link at the place is not followed, and nothing but a regular file is
// opened (a pipe or a device could block or act on being opened).
Opened openLockFile(const std::string& path) {
    Opened o;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                o.notAFile = true;
                o.error = EEXIST;
                return o;
            }
            o.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (o.fd < 0) {
                o.error = errno;
                if (o.error == ENOENT) continue;  // gone since: made anew
                if (o.error == ELOOP) o.notAFile = true;
                return o;
            }
            if (::fstat(o.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(o.fd);
                o.fd = -1;
                o.notAFile = true;
                o.error = EEXIST;
            }
            return o;
        }
        if (errno != ENOENT) {
            o.error = errno;
            return o;
        }
        o.fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (o.fd >= 0) {
            o.made = true;
            return o;
        }
        o.error = errno;
        if (o.error != EEXIST) return o;  // made by another copy meanwhile: opened as it is
    }
    return o;
}

// Moves what stands at path to the first free name of path.bad, .bad.1, ...;
// the name it now has, or "" when it could not be moved.
std::string moveAside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        const std::string name = path + ".bad" + (n ? "." + std::to_string(n) : std::string());
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return {};
        return ::rename(path.c_str(), name.c_str()) == 0 ? name : std::string();
    }
    return {};
}

// Takes the folder's own lock, which guards the mending of the lock file's
// place, waiting a few seconds at most for a copy that holds it.
bool lockFolder(int dir) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (::flock(dir, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The lock file opened after its place was mended, with the folder locked:
// what is not a regular file goes aside, a file of this user that cannot be
// read gets its read permission back, and a file is made where none is.
Opened mendAndOpen(const std::string& folder, const std::string& path, std::string& movedAside) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = dir >= 0 && lockFolder(dir);
    if (locked) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                movedAside = moveAside(path);
            else if (st.st_uid == ::geteuid() && (st.st_mode & S_IRUSR) == 0)
                ::chmod(path.c_str(), (st.st_mode | S_IRUSR) & 07777);
        }
    }
    Opened o = openLockFile(path);
    if (locked) ::flock(dir, LOCK_UN);
    if (dir >= 0) ::close(dir);
    return o;
}

}  // namespace

std::string PreferencesLock::pathFor(const std::string& folder) {
    return inFolder(withoutTrailingSlash(folder), kFileName);
}

std::string PreferencesLock::alreadyRunningNotice(const std::string& folder, const std::string& lockFile) {
    return "KuvoCubeSE is already running with the files in " + withoutTrailingSlash(folder) +
           ".\n\nThis copy closes without reading or saving any of them, so that it cannot write over the work "
           "of the copy that is running. Go on in that copy, or quit it before you start the program again."
           "\n\nThe running copy holds the lock file " +
           lockFile + ".";
}

std::string PreferencesLock::notLockedNotice(const std::string& folder, const std::string& lockFile,
                                             const std::string& failure) {
    return "KuvoCubeSE cannot lock the files in " + withoutTrailingSlash(folder) + ": the lock file " + lockFile +
           " could not be used (" + failure +
           ").\n\nA second copy of the program started on these files cannot be kept off. Run one copy at a "
           "time: the copy that quits last writes over the work of the other.";
}

std::string PreferencesLock::movedAsideNotice(const std::string& lockFile, const std::string& movedTo) {
    return "The lock file " + lockFile + " was not a file (a folder or a link, say). It was kept as " + movedTo +
           ", and a new lock file was made in its place.";
}

PreferencesLock::PreferencesLock(const std::string& folder) {
    const std::string given = withoutTrailingSlash(folder);
    if (given.empty() || given == "/") return;
    // The folder itself, which the start-up makes anyway on a first run.
    std::error_code ec;
    std::filesystem::create_directories(given, ec);
    // One lock whatever path leads to the folder: the lock file of its real path.
    char* real = ::realpath(given.c_str(), nullptr);
    if (!real) {
        failure_ = systemWords(errno);
        return;
    }
    const std::string realFolder = real;
    std::free(real);
    file_ = inFolder(realFolder, kFileName);

    Opened o = openLockFile(file_);
    if (o.fd < 0) o = mendAndOpen(realFolder, file_, movedAside_);
    if (o.fd < 0) {
        failure_ = o.notAFile ? "it is not a file, and it could not be moved aside" : systemWords(o.error);
        return;
    }
    fd_ = o.fd;
    // Made by root in a user's folder: the user's, so that the user's own
    // copies can open it too.
    struct stat owner {};
    if (o.made && ::geteuid() == 0 && ::stat(realFolder.c_str(), &owner) == 0 && owner.st_uid != 0) {
        // When it cannot be given, the file stays root's: root's copies still lock it.
        const bool given = ::fchown(fd_, owner.st_uid, owner.st_gid) == 0;
        static_cast<void>(given);
    }

    int rc;
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0 && errno == EBADF) {
        // A network file system that locks only files open for writing.
        const int rw = ::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (rw >= 0) {
            ::close(fd_);
            fd_ = rw;
            while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
            }
        }
    }
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
        state_ = State::HeldByAnotherCopy;
        return;
    }
    failure_ = systemWords(error);
}

PreferencesLock::~PreferencesLock() {
    if (fd_ >= 0) ::close(fd_);
}
