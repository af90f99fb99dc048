#include "core/Files.h"

#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Views.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Files {

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

}  // namespace

namespace {
// The time a file made beside path now gets by its file system's clock, and
// that file system (see fileSystemNow).
std::optional<std::pair<std::uint64_t, std::int64_t>> timeOfANewFileBeside(const std::string& path);
}  // namespace

ReadableFile::ReadableFile(const std::string& path, bool timed) : path(path) {
    // Taken before the open: what changes the file after it, while the file
    // is read, gets a stamp no earlier than this one.
    const std::optional<std::pair<std::uint64_t, std::int64_t>> before =
        timed ? timeOfANewFileBeside(path) : std::nullopt;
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
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    modifiedNs = nanoseconds(st.st_mtim);
    changedNs = nanoseconds(st.st_ctim);
    if (before && before->first == device) openedAtNs = before->second;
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

namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9ull;
constexpr std::uint64_t kPrime4 = 0x85ebca77c2b2ae63ull;
constexpr std::uint64_t kPrime5 = 0x27d4eb2f165667c5ull;

std::uint64_t word64(const unsigned char* bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

std::uint64_t word32(const unsigned char* bytes) {
    std::uint32_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// One lane taking one word.
std::uint64_t laneTakes(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

// A lane's end state mixed into the value.
std::uint64_t mixLane(std::uint64_t value, std::uint64_t lane) {
    return (value ^ laneTakes(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

void Digest::step(const unsigned char* bytes) {
    for (std::size_t i = 0; i < 4; ++i) lanes_[i] = laneTakes(lanes_[i], word64(bytes + 8 * i));
}

std::unique_ptr<char[]> pieceMemory(std::size_t& size) {
    // Each try a sixteenth of the one before: 1 MiB, 64 KiB, 4 KiB.
    for (std::size_t want = std::max(size, kSmallestPiece);; want = std::max(want / 16, kSmallestPiece)) {
        if (char* at = new (std::nothrow) char[want]) {
            size = want;
            return std::unique_ptr<char[]>(at);
        }
        if (want == kSmallestPiece) throw std::bad_alloc();
    }
}

void makePresent(char* at, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    if (size < (1u << 20)) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(at) + kPage - 1) & ~(kPage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(at) + size) & ~(kPage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    static_cast<void>(at);
    static_cast<void>(size);
#endif
}

void Digest::add(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    length_ += left;
    if (heldSize_ > 0) {
        const std::size_t take = std::min(left, kStep - heldSize_);
        std::memcpy(held_ + heldSize_, bytes, take);
        heldSize_ += take;
        bytes += take;
        left -= take;
        if (heldSize_ < kStep) return;
        step(held_);
        heldSize_ = 0;
    }
    for (; left >= kStep; bytes += kStep, left -= kStep) step(bytes);
    std::memcpy(held_, bytes, left);
    heldSize_ = left;
}

std::uint64_t Digest::value() const {
    std::uint64_t value = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                          std::rotl(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) value = mixLane(value, lane);
    value += length_;
    const unsigned char* at = held_;
    const unsigned char* const end = held_ + heldSize_;
    for (; at + 8 <= end; at += 8) value = std::rotl(value ^ laneTakes(0, word64(at)), 27) * kPrime1 + kPrime4;
    if (at + 4 <= end) {
        value = std::rotl(value ^ (word32(at) * kPrime1), 23) * kPrime2 + kPrime3;
        at += 4;
    }
    for (; at < end; ++at) value = std::rotl(value ^ (*at * kPrime5), 11) * kPrime1;
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    value *= kPrime3;
    value ^= value >> 32;
    return value;
}

FileState stateOf(const ReadableFile& file, const Digest& digest, std::uintmax_t size) {
    FileState state;
    if (file.fd < 0) return state;
    state.present = true;
    state.device = file.device;
    state.inode = file.inode;
    state.size = size;
    state.modifiedNs = file.modifiedNs;
    state.changedNs = file.changedNs;
    state.digest = digest.value();
    state.seenAtNs = file.openedAtNs;
    return state;
}

bool timesTellUntouched(const FileState& seen) {
    return seen.seenAtNs && seen.modifiedNs < *seen.seenAtNs && seen.changedNs < *seen.seenAtNs &&
           seen.changedNs != seen.modifiedNs;
}

namespace {

// Reads the file open in file to its end straight into memory that
// room(n) makes hold at least n bytes, keeping those it held (a pointer to
// its start), in pieces of kReadPiece bytes; each piece goes into digest
// (when given) as it comes, while it is still in the cache. The number of
// bytes read, or nullopt when a read fails or the file grew past
// kMaxFileSize while read.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
template <class Room>
std::optional<std::size_t> readOpenFileInto(const ReadableFile& file, Digest* digest, Room room) {
    // The size the file had when opened, and room to find out whether it ends there.
    std::size_t held = static_cast<std::size_t>(file.size) + 1;
    char* at = room(held);
    std::size_t used = 0;
    for (;;) {
        if (used == held) {
            if (used > kMaxFileSize) return std::nullopt;  // grew while read
            held = used + kReadPiece;
            at = room(held);
        }
        const ssize_t n = ::read(file.fd, at + used, std::min(kReadPiece, held - used));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (digest) digest->add(std::string_view(at + used, static_cast<std::size_t>(n)));
        used += static_cast<std::size_t>(n);
    }
    if (used > kMaxFileSize) return std::nullopt;  // grew while read
    return used;
}

// The bytes of the file open in file, to its end (readOpenFileInto).
std::optional<std::string> readOpenFile(const ReadableFile& file, Digest* digest = nullptr) {
    std::string bytes;
    const std::optional<std::size_t> size = readOpenFileInto(file, digest, [&](std::size_t n) {
        bytes.resize(n);
        return bytes.data();
    });
    if (!size) return std::nullopt;
    bytes.resize(*size);
    return bytes;
}

// readFile, saying in seen (when given) what it found, and in shortOfMemory
// (when given) whether nullopt came for want of memory to hold the bytes.
std::optional<std::string> readFileSeen(const std::string& path, FileState* seen, bool* shortOfMemory = nullptr) {
    if (shortOfMemory) *shortOfMemory = false;
    if (path.empty()) {
        if (seen) *seen = FileState();
        return std::string();
    }
    const ReadableFile file(path, seen != nullptr);
    if (file.fd < 0) {
        if (!file.missing) return std::nullopt;
        if (seen) *seen = FileState();
        return std::string();
    }
    Digest digest;
    std::optional<std::string> bytes;
    try {
        bytes = readOpenFile(file, seen ? &digest : nullptr);
    } catch (const std::bad_alloc&) {
        // No memory for its bytes: a read that failed, and why.
        if (shortOfMemory) *shortOfMemory = true;
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    if (seen) *seen = stateOf(file, digest, bytes->size());
    return bytes;
}

}  // namespace

std::optional<std::string> readFile(const std::string& path, FileState& seen) { return readFileSeen(path, &seen); }

std::optional<std::string> readFile(const std::string& path) { return readFileSeen(path, nullptr); }

std::optional<std::string> readFile(const std::string& path, bool& shortOfMemory) {
    return readFileSeen(path, nullptr, &shortOfMemory);
}

std::string loadFile(const std::string& path) {
    auto bytes = readFile(path);
    return bytes ? std::move(*bytes) : std::string();
}

namespace {

// Whether path leads to the very file seen describes, its bytes not written
// since (a write sets both times, where they can tell); told without opening
// it.
bool untouchedSince(const std::string& path, const FileState& seen) {
    struct stat st {};
    if (!seen.present || !timesTellUntouched(seen) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto device = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    return device == seen.device && inode == seen.inode && static_cast<std::uintmax_t>(st.st_size) == seen.size &&
           nanoseconds(st.st_mtim) == seen.modifiedNs && nanoseconds(st.st_ctim) == seen.changedNs;
}

// Whether what was opened as now (nothing, something that cannot be read, or
// a file) holds other bytes than seen says; bytes is what was read from it
// (nullopt when nothing was opened or a read failed), digest their digest.
bool holdsOtherBytes(const ReadableFile& now, const std::optional<std::uintmax_t>& size, const Digest& digest,
                     const FileState& seen) {
    if (now.fd < 0) return !now.missing;
    return !size || *size != seen.size || digest.value() != seen.digest;
}

}  // namespace

bool changedSince(const std::string& path, const FileState& seen) {
    if (untouchedSince(path, seen)) return false;
    // Another file, or this one written or touched since: its bytes tell.
    const ReadableFile now(path);
    if (now.fd >= 0 && now.size != seen.size) return true;
    Digest digest;
    const std::optional<std::string> bytes = now.fd >= 0 ? readOpenFile(now, &digest) : std::nullopt;
    return holdsOtherBytes(now, bytes ? std::optional<std::uintmax_t>(bytes->size()) : std::nullopt, digest, seen);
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

// The n-th name a file at path is kept aside under: path + mark, then
// path + mark + ".1", ...
std::string asideName(const std::string& path, std::string_view mark, int n) {
    return path + std::string(mark) + (n == 0 ? std::string() : "." + std::to_string(n));
}

// Makes the renames and new names in the folder of path durable.
void syncFolderOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    (void)::fsync(dfd);
    ::close(dfd);
}

bool writeAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file beside path, never an existing one, named as the atomic writes
// name their temporaries (path + ".tmp" + 8 hexadecimal digits), so that
// the start-up's tidying removes one that a killed copy left behind: its
// open descriptor and name, or -1.
int createTemporaryBeside(const std::string& path, std::string& tmp) {
    // One per thread: a library file read on a thread of its own looks at the
    // file system's time so.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 8; ++attempt) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08llx", static_cast<unsigned long long>(rng() & 0xffffffffull));
        tmp = path + ".tmp" + digits;
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::optional<std::pair<std::uint64_t, std::int64_t>> timeOfANewFileBeside(const std::string& path) {
    const std::optional<std::string> target = followLinks(path);
    if (!target) return std::nullopt;
    std::string folder = fs::path(*target).parent_path().string();
    if (folder.empty()) folder = ".";
    // A file without a name where the file system makes one (nothing to
    // clear away after a kill); else one named as a write's temporary, which
    // the start-up's tidying removes should the program be killed before it
    // goes.
    std::string named;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) fd = createTemporaryBeside(*target, named);
    if (fd < 0) return std::nullopt;
    // Its times are those of its making, by the coarse clock that stamps
    // most changes. Where the file system stamps a change of a file whose
    // times were looked at by a finer clock (as Linux does since 6.13), the
    // change of its mode, once looked at, gets a stamp of that finer clock,
    // and no change after it a lower one: a file changed a moment before is
    // then told older than now.
    struct stat st {};
    bool seen = ::fstat(fd, &st) == 0;
    if (seen && ::fchmod(fd, 0600) == 0) seen = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!named.empty()) ::unlink(named.c_str());
    if (!seen) return std::nullopt;
    return std::pair(static_cast<std::uint64_t>(st.st_dev), std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)));
}

}  // namespace

std::optional<std::int64_t> fileSystemNow(const std::string& path, std::uint64_t device) {
    const std::optional<std::pair<std::uint64_t, std::int64_t>> now = timeOfANewFileBeside(path);
    if (!now || now->first != device) return std::nullopt;
    return now->second;
}

namespace {

// Whether the entry at path itself (no link followed) is a regular file
// holding exactly bytes.
bool holdsExactly(const std::string& path, std::string_view bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uintmax_t>(st.st_size) != bytes.size()) return false;
    const std::optional<std::string> held = readFile(path);
    return held && *held == bytes;
}

// Keeps bytes, read from the file open in from, as a copy beside path (see
// copyAside).
std::optional<std::string> copyAsideFrom(const ReadableFile& from, std::string_view bytes, const std::string& path,
                                         std::string_view mark) {
    // Written whole under a temporary name first: a copy cut short by a kill
    // never bears a name of a kept file. It has the file's rights before
    // its bytes, which its sync then makes durable with them.
    std::string tmp;
    const int fd = createTemporaryBeside(path, tmp);
    if (fd < 0) return std::nullopt;
    bool ok = AtomicFile::takeRightsOf(fd, from.fd) && writeAllTo(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    for (int n = 0; ok && n < kKeepAsideNames; ++n) {
        const std::string aside = asideName(path, mark, n);
        switch (moveUnlessTaken(tmp, aside)) {
        case Move::Moved: syncFolderOf(aside); return aside;
        case Move::Taken:
            // An earlier copy is named again only where it gives no one
            // other rights than this copy would.
            if (AtomicFile::sameRights(tmp, aside) && holdsExactly(aside, bytes)) {
                ::unlink(tmp.c_str());
                return aside;
            }
            continue;
        case Move::Failed: ok = false; break;
        }
    }
    ::unlink(tmp.c_str());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> copyAside(const std::string& path, std::string_view mark) {
    if (path.empty()) return std::nullopt;
    const ReadableFile from(path);
    if (from.fd < 0) return std::nullopt;
    try {
        const std::optional<std::string> bytes = readOpenFile(from);
        if (!bytes) return std::nullopt;
        return copyAsideFrom(from, *bytes, path, mark);
    } catch (const std::bad_alloc&) {
        // No memory to hold its bytes: no copy.
        return std::nullopt;
    }
}

std::optional<std::string> keepAside(const std::string& path, std::string_view mark) {
    if (path.empty()) return std::nullopt;
    for (int n = 0; n < kKeepAsideNames; ++n) {
        const std::string aside = asideName(path, mark, n);
        switch (moveUnlessTaken(path, aside)) {
        case Move::Moved: syncFolderOf(aside); return aside;
        case Move::Taken: continue;
        case Move::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

bool putBack(const std::string& aside, const std::string& path) {
    if (aside.empty() || path.empty() || moveUnlessTaken(aside, path) != Move::Moved) return false;
    syncFolderOf(path);
    return true;
}

namespace {

// What the user is told of an automatic file: in the quit's notice while the
// program quits, else at once.
void tell(const std::string& sentence) {
    if (App::isQuitting()) App::noteKeptAsideAtQuit(sentence);
    else StatusView::get()->showMessage(sentence);
}

std::string changedOnDisk(const std::string& path) {
    return "The file " + path +
           " changed on disk while KuvoCubeSE ran (another program wrote it, or a file was copied over it).";
}

}  // namespace

std::string shortOfMemoryNotice(std::string_view what, const std::string& path, std::string_view meanwhile) {
    return "There was not enough memory to read the " + std::string(what) + " " + path +
           ". It is left as it is and will not be saved over in this run; " + std::string(meanwhile) +
           " Close other programs, then quit KuvoCubeSE and start it again to have it read.";
}

std::optional<std::string> AutomaticFile::read(const std::string& path) {
    if (path != path_) forget();
    path_ = path;
    FileState seen;
    bool shortOfMemory = false;
    std::optional<std::string> bytes = readFileSeen(path, &seen, &shortOfMemory);
    known_ = bytes.has_value();
    if (known_) seen_ = seen;
    if (shortOfMemory) noteShortOfMemory(path);
    return bytes;
}

void AutomaticFile::noteShortOfMemory(const std::string& path) {
    if (path != path_) forget();
    path_ = path;
    shortOfMemory_ = true;
    refused_ = true;
}

void AutomaticFile::noteRead(const std::string& path, const FileState& seen) {
    if (path != path_) forget();
    path_ = path;
    known_ = true;
    seen_ = seen;
}

std::optional<std::string> AutomaticFile::keepDamagedAside() {
    // A file not read for want of memory is not known to be damaged: it
    // stays as it is, and nothing writes over it (refused already).
    if (path_.empty() || shortOfMemory_) return std::nullopt;
    // A file the last read could not read at all is moved; one it read is
    // copied, and stays.
    std::optional<std::string> aside = known_ ? copyAside(path_, kDamagedMark) : keepAside(path_, kDamagedMark);
    if (!aside) {
        refused_ = true;
        return std::nullopt;
    }
    damagedMoved_ = !known_;
    damagedAside_ = *aside;
    if (damagedMoved_) {
        // Nothing is at the name now: that is what a save may write over.
        known_ = true;
        seen_ = FileState();
    }
    return aside;
}

namespace {

// From this size on, what stands at a file's place is read on a thread of its
// own while the new file is written.
constexpr std::uintmax_t kReadAlongside = std::uintmax_t{1} << 20;

// The read of what stands at a path that tells whether it changed, begun
// when made: at once for a small file, on a thread of its own for a large
// one. The file goes through one piece of memory, a piece at a time, each
// digested as it comes: only its size and digest are kept, there once
// result() has waited for them.
class StandingRead {
public:
    explicit StandingRead(const std::string& path) : file_(path) {
        if (file_.fd < 0) return;
        if (file_.size >= kReadAlongside) {
            try {
                reader_ = std::thread([this] { read(); });
                return;
            } catch (const std::system_error&) {
                // No thread to be had: read here.
            }
        }
        read();
    }
    ~StandingRead() {
        if (reader_.joinable()) reader_.join();
    }
    StandingRead(const StandingRead&) = delete;
    StandingRead& operator=(const StandingRead&) = delete;

    const ReadableFile& file() const { return file_; }
    const Digest& digest() const { return digest_; }
    // The number of bytes read; nullopt when nothing was opened, a read
    // failed or the file grew past kMaxFileSize while read.
    std::optional<std::uintmax_t> result() {
        if (reader_.joinable()) reader_.join();
        return size_;
    }

private:
    void read() {
        try {
            // Smaller pieces where memory is short: a piece that cannot be
            // had would leave the file unread, and taken for changed.
            std::size_t pieceSize = kReadPiece;
            const auto piece = pieceMemory(pieceSize);
            std::uintmax_t size = 0;
            for (;;) {
                const ssize_t n = ::read(file_.fd, piece.get(), pieceSize);
                if (n == 0) break;
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return;
                }
                digest_.add(std::string_view(piece.get(), static_cast<std::size_t>(n)));
                size += static_cast<std::uintmax_t>(n);
                if (size > kMaxFileSize) return;
            }
            size_ = size;
        } catch (const std::bad_alloc&) {
            // As a read that failed: nothing is written over the file.
        }
    }

    const ReadableFile file_;
    Digest digest_;
    std::optional<std::uintmax_t> size_;
    std::thread reader_;
};

}  // namespace

bool AutomaticFile::save(const std::string& path, const Write& write) {
    if (path != path_) {
        forget();
        path_ = path;
    }
    if (refused_) return false;
    // Another file, or this one written or touched since: its bytes tell.
    // The read that compares them runs while the new file is written; what
    // it finds is seen to before that file takes the old one's place.
    std::optional<StandingRead> standing;
    if (known_ && !untouchedSince(path, seen_)) standing.emplace(path);
    bool leftAsItIs = false;
    bool asked = false;
    const BeforeReplacing keepWhatChanged = [&] {
        asked = true;
        if (!standing) return true;
        const std::optional<std::uintmax_t> size = standing->result();
        const ReadableFile& now = standing->file();
        if (!holdsOtherBytes(now, size, standing->digest(), seen_)) {
            standing.reset();  // its hold on the file goes before the file is replaced
            return true;
        }
        // Someone else's file, or bytes put there since this run read or
        // wrote it: kept where the user can find it before anything is
        // written over it. Its bytes are read again, from the very file
        // the read above found changed, and what is kept is what this
        // second read gives.
        Digest keptDigest;
        std::optional<std::string> bytes;
        std::optional<std::string> aside;
        try {
            if (size && ::lseek(now.fd, 0, SEEK_SET) == 0) bytes = readOpenFile(now, &keptDigest);
            if (bytes) aside = copyAsideFrom(now, *bytes, path, kChangedMark);
        } catch (const std::bad_alloc&) {
            // No memory to hold its bytes: it cannot be kept aside.
        }
        if (!aside) {
            tell(changedOnDisk(path) + " What was found there could not be kept aside, so it was left as it is.");
            if (App::isQuitting()) App::noteNotSavedAtQuit(path);
            leftAsItIs = true;
            return false;
        }
        tell(changedOnDisk(path) + " What was found there was kept as " + *aside + ".");
        // Kept: a later save in this run need not keep it again. A damaged
        // file kept aside at the start is no longer what stands at path: its
        // copy, or what was moved, stays where it was kept, and nothing is to
        // go back in its place.
        seen_ = stateOf(now, keptDigest, bytes->size());
        damagedAside_.clear();
        damagedMoved_ = false;
        standing.reset();
        return true;
    };
    FileState written;
    if (write(written, keepWhatChanged)) {
        // A writer that does not say what it wrote leaves the file to be
        // read for it.
        known_ = written.present || readFile(path, written).has_value();
        seen_ = written;
        damagedAside_.clear();
        damagedMoved_ = false;
        return true;
    }
    // A write that failed before it came to replace the file: what stands
    // there is still kept aside when it changed, as it would have been had
    // the write gone on.
    if (!asked) keepWhatChanged();
    if (leftAsItIs) return false;
    if (!damagedAside_.empty()) {
        // What was read did not take the damaged file's place: the next start
        // must find the damaged file where it reads it.
        if (!damagedMoved_) {
            tell("The damaged file " + path + " was left as it is, with its copy kept as " + damagedAside_ +
                 "; the next start reads what can be read from it again.");
        } else if (putBack(damagedAside_, path)) {
            tell("The damaged file kept as " + damagedAside_ + " was moved back to " + path +
                 "; the next start reads what can be read from it again.");
        } else {
            tell("The damaged file kept as " + damagedAside_ + " could not be moved back to " + path +
                 ". Move it back yourself to have it read again at the next start.");
        }
        damagedAside_.clear();
        refused_ = true;
    }
    return false;
}

void AutomaticFile::forget() {
    path_.clear();
    known_ = false;
    seen_ = FileState();
    damagedAside_.clear();
    damagedMoved_ = false;
    refused_ = false;
    shortOfMemory_ = false;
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
