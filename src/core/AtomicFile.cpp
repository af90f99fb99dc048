#include "core/AtomicFile.h"

#include "core/App.h"
#include "core/Files.h"
#include "core/Views.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace AtomicFile {

namespace {

bool writeAll(int fd, std::string_view data) {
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

constexpr std::string_view kTempMark = ".tmp";
constexpr std::size_t kTempDigits = 8;

std::string tempNameBeside(const std::string& path) {
    static std::mt19937_64 rng{std::random_device{}()};
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*llx", static_cast<int>(kTempDigits),
                  static_cast<unsigned long long>(rng() & 0xffffffffull));
    return path + std::string(kTempMark) + digits;
}

// Creates a new temporary beside path (never an existing file): its open
// descriptor and name, or -1 when the folder does not take it.
int createTemporary(const std::string& path, mode_t mode, std::string& tmp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = tempNameBeside(path);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether the file old may be replaced. Its owner replaces it while the
// owner's write bit is set; anyone else (root saving a user's file) while
// some write bit is set, for the new file goes back to that owner. A file
// with no write bit has been made read-only and is left as it is, by root
// too, whatever the system would let root do.
bool mayReplace(const struct stat& old) {
    if (old.st_uid == ::geteuid()) return (old.st_mode & S_IWUSR) != 0;
    return (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// ---- Extended attributes ----

// The access list of a file, as the kernel keeps it: the rights of named
// users and groups beside those of the mode, whose group bits are then the
// list's mask (the most any named user or group, or the owning group, gets).
constexpr const char* kAccessList = "system.posix_acl_access";

struct Attribute {
    std::string name;
    std::string value;
};

// Whether the new file must have the attribute name as the old one has it,
// or not be made: the access lists (system.*) say who may use the file, and
// the user's own attributes (user.*) are the user's. The rest (security.*,
// trusted.*) only a privileged program may set; they are given where the
// system allows it.
bool mustBeGiven(std::string_view name) { return name.starts_with("system.") || name.starts_with("user."); }

// Attributes that hold a hash or a signature of the file's bytes and
// attributes: on new bytes the old ones are false, and a system that checks
// them would refuse to read the file. The system makes them anew.
bool describesTheBytes(std::string_view name) { return name == "security.ima" || name == "security.evm"; }

// What get (listxattr or getxattr on a buffer and its size) gives, the buffer
// grown while the value grows; nullopt with error set when it fails.
template <class Get>
std::optional<std::string> readWhole(Get get, int& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t n = get(nullptr, 0);
        if (n < 0) break;
        std::string buf(static_cast<std::size_t>(n), '\0');
        if (n > 0) n = get(buf.data(), buf.size());
        if (n >= 0) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        if (errno != ERANGE) break;
    }
    error = errno;
    return std::nullopt;
}

// The extended attributes of a file, with their values, but for those
// describesTheBytes; none on a file system that keeps none. list and get are
// listxattr and getxattr of that file (through its path or an open
// descriptor). nullopt when they cannot be read, or one that the new file
// must have cannot be.
template <class List, class Get>
std::optional<std::vector<Attribute>> attributesThrough(List list, Get get) {
    int error = 0;
    const std::optional<std::string> names = readWhole(list, error);
    if (!names) return error == ENOTSUP ? std::optional(std::vector<Attribute>{}) : std::nullopt;
    std::vector<Attribute> attributes;
    for (std::size_t at = 0; at < names->size();) {
        const std::string name(names->c_str() + at);
        at += name.size() + 1;
        if (name.empty() || describesTheBytes(name)) continue;
        const std::optional<std::string> value =
            readWhole([&](char* buf, std::size_t size) { return get(name.c_str(), buf, size); }, error);
        if (value) attributes.push_back({name, *value});
        // One gone since the list was read is no more the file's.
        else if (mustBeGiven(name) && error != ENODATA) return std::nullopt;
    }
    return attributes;
}

std::optional<std::vector<Attribute>> attributesOf(const std::string& path) {
    return attributesThrough(
        [&](char* buf, std::size_t size) { return ::listxattr(path.c_str(), buf, size); },
        [&](const char* name, char* buf, std::size_t size) { return ::getxattr(path.c_str(), name, buf, size); });
}

std::optional<std::vector<Attribute>> attributesOf(int fd) {
    return attributesThrough(
        [&](char* buf, std::size_t size) { return ::flistxattr(fd, buf, size); },
        [&](const char* name, char* buf, std::size_t size) { return ::fgetxattr(fd, name, buf, size); });
}

// The access list value with no rights for the owning group, for a new file
// whose group is another one than the old file's; nullopt for a value not
// of the kernel's form.
std::optional<std::string> withoutGroupRights(std::string list) {
    const auto at16 = [&list](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(list[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(list[at + 1])) << 8;
    };
    constexpr std::size_t kHeader = sizeof(posix_acl_xattr_header);
    constexpr std::size_t kEntry = sizeof(posix_acl_xattr_entry);
    if (list.size() < kHeader || (list.size() - kHeader) % kEntry != 0 || at16(0) != POSIX_ACL_XATTR_VERSION ||
        at16(2) != 0)
        return std::nullopt;
    for (std::size_t at = kHeader; at < list.size(); at += kEntry)
        if (at16(at) == ACL_GROUP_OBJ) list[at + 2] = list[at + 3] = 0;
    return list;
}

// Gives the temporary at fd the owner, group, mode and extended attributes
// of the file old it replaces (attributes: old's). False when the owner or
// an access list cannot be given (only root may give a file away, or change
// the list of another user's file): the file is then not replaced. A group
// that cannot be given back gets no rights on the new file, in its mode and
// in its access list. A save never gives anyone more than the old file did:
// a list the temporary took from its folder's default list goes when the
// old file has none.
bool takeOwnerModeAndAttributes(int fd, const struct stat& old, std::vector<Attribute> attributes) {
    bool hasList = false;
    for (const Attribute& a : attributes) hasList = hasList || a.name == kAccessList;
    if (!hasList && ::fgetxattr(fd, kAccessList, nullptr, 0) >= 0 && ::fremovexattr(fd, kAccessList) != 0) return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    mode_t mode = old.st_mode & 07777;
    bool groupGiven = true;
    if (now.st_uid != old.st_uid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    } else if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_IRWXG);
        groupGiven = false;
    }
    // A file system without modes (a memory stick's) keeps its own. The
    // mode goes first: giving an access list sets the mode's bits from it.
    (void)::fchmod(fd, mode);
    for (Attribute& a : attributes) {
        if (!groupGiven && a.name.starts_with("system.")) {
            // What a list of another form (an NFS server's) gives the group
            // cannot be taken away here.
            if (a.name != kAccessList) return false;
            const std::optional<std::string> narrowed = withoutGroupRights(a.value);
            if (!narrowed) return false;
            a.value = *narrowed;
        }
        if (::fsetxattr(fd, a.name.c_str(), a.value.data(), a.value.size(), 0) != 0 && mustBeGiven(a.name))
            return false;
    }
    return true;
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

// What the new file at target is, its bytes told by sink (their size and
// digest), from the temporary's own state (st, taken before its rename) and,
// where target still leads to that file, the times the rename left it, seen
// after those by the file system's clock. A file another program put at
// target since is not taken for it: a later look finds another file there
// and compares its bytes.
Files::FileState writtenState(const std::string& target, struct stat st, const BlockSink& sink) {
    struct stat now {};
    if (::stat(target.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) st = now;
    Files::FileState state;
    state.present = true;
    state.device = static_cast<std::uint64_t>(st.st_dev);
    state.inode = static_cast<std::uint64_t>(st.st_ino);
    state.size = sink.size();
    state.modifiedNs = nanoseconds(st.st_mtim);
    state.changedNs = nanoseconds(st.st_ctim);
    state.digest = sink.digest().value();
    state.seenAtNs = Files::fileSystemNow(target, state.device);
    return state;
}

using Fill = std::function<void(BlockSink&)>;

// From this size on, the file a save replaces is let go of on a thread of
// its own.
constexpr off_t kLetGoAside = off_t{1} << 20;

// The file that stood at a save's place, held over the rename that unlinks
// it: the system frees its bytes (its pages in memory, its blocks on the
// disk) when the last hold on it goes, and this one goes on a thread of its
// own, while the program goes on, not in the rename. A small file, or one
// that could not be held, is let go of in the rename as usual.
class ReplacedFile {
public:
    ReplacedFile(const std::string& path, const struct stat& st) {
        if (S_ISREG(st.st_mode) && st.st_size >= kLetGoAside) fd_ = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    }
    ~ReplacedFile() {
        if (fd_ < 0) return;
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd_);
        }
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

private:
    int fd_ = -1;
};

// Syncs the folder of path, which makes the renames there last: false when
// its sync failed, or the folder could not be opened for any other reason
// than that this user may not (no descriptors left, say). A folder this
// user may not open (one it may write in and pass through but not list,
// mode 0300) cannot be synced by this user at all, and the rename is as
// lasting as this user can make it: true.
bool syncFolderOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return errno == EACCES || errno == EPERM;
    const bool synced = ::fsync(dfd) == 0;
    ::close(dfd);
    return synced;
}

// Replaces the file at path; lasting tells whether a replacement made will
// survive a crash (the rename was made durable).
bool replaceFile(const std::string& path, const Fill& fill, Files::FileState* written,
                 const Files::BeforeReplacing& beforeReplacing, bool& lasting) {
    if (path.empty()) return false;
    // A symbolic link stays: the file it leads to is replaced, through a
    // temporary beside that file. Links that lead to no place are not saved
    // over.
    const std::optional<std::string> target = Files::followLinks(path);
    if (!target) return false;
    const bool throughLink = *target != path;
    struct stat old {};
    bool hadOld = ::stat(target->c_str(), &old) == 0;
    if (hadOld) {
        if (S_ISDIR(old.st_mode)) return false;
        // What a link leads to is replaced only when it is a file.
        if (throughLink && !S_ISREG(old.st_mode)) return false;
        if (!mayReplace(old)) return false;
    }
    std::vector<Attribute> attributes;
    if (hadOld) {
        std::optional<std::vector<Attribute>> read = attributesOf(*target);
        if (!read) return false;
        attributes = std::move(*read);
    }

    BlockSink sink;
    // The temporary is this user's alone until it has the owner, group,
    // mode and attributes of the file it replaces; a new file is made as any
    // file is.
    std::string tmp;
    const int fd = createTemporary(*target, hadOld ? 0600 : 0666, tmp);
    if (fd < 0) return false;
    if (hadOld && !takeOwnerModeAndAttributes(fd, old, std::move(attributes))) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }

    sink.startFile(fd);
    try {
        fill(sink);
    } catch (...) {
        sink.finish();
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    struct stat made {};
    bool ok = sink.finish() && ::fsync(fd) == 0 && ::fstat(fd, &made) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && beforeReplacing) ok = beforeReplacing();
    std::optional<ReplacedFile> replaced;
    if (ok && hadOld) replaced.emplace(*target, old);
    if (ok) ok = ::rename(tmp.c_str(), target->c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable: until the folder is synced, a crash
    // may still bring the old file back.
    lasting = syncFolderOf(*target);
    if (written) *written = writtenState(*target, made, sink);
    return true;
}

// Replaces the file at path by one holding what fill puts in. A failure
// while the program quits is kept for the user's notice. A replacement that
// may not last counts as saved (the new file is in its place), and the user
// is told: in the quit's notice while the program quits, else at once.
bool replaceWith(const std::string& path, const Fill& fill, Files::FileState* written,
                 const Files::BeforeReplacing& beforeReplacing) {
    bool lasting = true;
    if (replaceFile(path, fill, written, beforeReplacing, lasting)) {
        if (lasting) return true;
        if (App::isQuitting()) App::noteMayNotLastAtQuit(path);
        else StatusView::get()->showMessage(App::mayNotLastNotice(path));
        return true;
    }
    if (App::isQuitting()) App::noteNotSavedAtQuit(path);
    return false;
}

// The one 00 byte that the program's own files begin with.
constexpr std::string_view kSavedFileHead("\0", 1);

}  // namespace

bool isTemporaryOf(std::string_view name, std::string_view fileName) {
    if (fileName.empty() || name.size() != fileName.size() + kTempMark.size() + kTempDigits) return false;
    if (!name.starts_with(fileName) || name.substr(fileName.size(), kTempMark.size()) != kTempMark) return false;
    for (char c : name.substr(fileName.size() + kTempMark.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

namespace {

// Removes from folder the regular files whose name is a temporary of one of
// fileNames; with ownOnly, only those of this user.
int removeTemporariesIn(const std::string& folder, std::span<const std::string_view> fileNames, bool ownOnly) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool ours = false;
        for (std::string_view own : fileNames) ours = ours || isTemporaryOf(name, own);
        if (!ours) continue;
        // The entry's own type: a link to a file is not removed.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (ownOnly && st.st_uid != ::geteuid()) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int removeStaleTemporaries(const std::string& folder, std::span<const std::string_view> fileNames) {
    int removed = removeTemporariesIn(folder, fileNames, false);
    // A file that is a link was saved beside the file it leads to.
    for (std::string_view own : fileNames) {
        const std::string path = (fs::path(folder) / own).string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        const std::optional<std::string> target = Files::followLinks(path);
        if (!target) continue;
        const fs::path at(*target);
        const std::string targetName = at.filename().string();
        const std::string targetFolder = at.has_parent_path() ? at.parent_path().string() : std::string(".");
        const std::string_view names[] = {targetName};
        removed += removeTemporariesIn(targetFolder, names, true);
    }
    return removed;
}

bool takeRightsOf(int fd, int from) {
    struct stat file {};
    if (::fstat(from, &file) == 0) {
        std::optional<std::vector<Attribute>> attributes = attributesOf(from);
        if (attributes && takeOwnerModeAndAttributes(fd, file, std::move(*attributes))) return true;
    }
    // What could not all be given is given to no one: no access list (one
    // from the folder's default list included), only the owner's bits.
    if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

namespace {

// The access list of the entry at path itself (no link followed): "" for
// none, nullopt when it cannot be read.
std::optional<std::string> accessListAt(const std::string& path) {
    int error = 0;
    std::optional<std::string> list = readWhole(
        [&](char* buf, std::size_t size) { return ::lgetxattr(path.c_str(), kAccessList, buf, size); }, error);
    if (!list && (error == ENODATA || error == ENOTSUP)) return std::string();
    return list;
}

}  // namespace

bool sameRights(const std::string& path, const std::string& other) {
    struct stat a {}, b {};
    if (::lstat(path.c_str(), &a) != 0 || ::lstat(other.c_str(), &b) != 0) return false;
    if (a.st_uid != b.st_uid || a.st_gid != b.st_gid || (a.st_mode & 07777) != (b.st_mode & 07777)) return false;
    const std::optional<std::string> listA = accessListAt(path);
    const std::optional<std::string> listB = accessListAt(other);
    return listA && listB && *listA == *listB;
}

bool canCreateBeside(const std::string& path) {
    if (path.empty()) return false;
    std::string tmp;
    const int fd = createTemporary(path, 0600, tmp);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(tmp.c_str());
    return true;
}

// The thread that writes a sink's full blocks, in the order they come, and
// the blocks it holds.
struct BlockSink::Writer {
    struct Full {
        std::unique_ptr<char[]> block;
        std::size_t size;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Full> full;                        // to be written, in order
    std::vector<std::unique_ptr<char[]>> spare;   // written, to be filled again
    std::size_t made = 1;                         // blocks of the sink, the one it fills included
    bool ending = false;
    std::thread thread;  // made last: it uses the rest
};

BlockSink::BlockSink() : block_(Files::pieceMemory(blockSize_)) {}

BlockSink::~BlockSink() { finish(); }

void BlockSink::startFile(int fd) {
    finish();
    fd_ = fd;
    held_ = 0;
    written_ = 0;
    digest_ = Files::Digest();
    failed_ = false;
}


void BlockSink::append(std::size_t count, char fill) {
    while (count > 0) {
        const std::size_t take = std::min(count, blockSize_ - held_);
        std::memset(block_.get() + held_, fill, take);
        held_ += take;
        count -= take;
        if (held_ == blockSize_) handOn();
    }
}

void BlockSink::appendSpilling(std::string_view bytes) {
    // The block filled up and handed on, again and again; the rest is held.
    while (held_ + bytes.size() >= blockSize_) {
        const std::size_t take = blockSize_ - held_;
        std::memcpy(block_.get() + held_, bytes.data(), take);
        held_ = blockSize_;
        bytes.remove_prefix(take);
        handOn();
    }
    std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
}

void BlockSink::handOn() {
    const std::string_view bytes(block_.get(), held_);
    held_ = 0;
    if (failed_) return;
    digest_.add(bytes);
    if (!writer_) {
        auto writer = std::make_unique<Writer>();
        try {
            writer->thread = std::thread([this, w = writer.get()] {
                std::unique_lock lock(w->mutex);
                for (;;) {
                    w->changed.wait(lock, [w] { return !w->full.empty() || w->ending; });
                    if (w->full.empty()) return;
                    Writer::Full next = std::move(w->full.front());
                    w->full.pop_front();
                    lock.unlock();
                    writeOut(std::string_view(next.block.get(), next.size), true);
                    lock.lock();
                    w->spare.push_back(std::move(next.block));
                    w->changed.notify_all();
                }
            });
            writer_ = std::move(writer);
        } catch (const std::system_error&) {
            // No thread to be had: the block is written here.
            writeOut(bytes, true);
            return;
        }
    }
    Writer& w = *writer_;
    std::unique_lock lock(w.mutex);
    w.full.push_back({std::move(block_), bytes.size()});
    if (w.spare.empty() && w.made < kBlocksHeld) {
        lock.unlock();
        w.changed.notify_all();
        // One more block to fill while the writer writes; where memory is
        // short, the next one the writer is done with.
        block_.reset(new (std::nothrow) char[blockSize_]);
        lock.lock();
        if (block_) {
            ++w.made;
            return;
        }
    }
    w.changed.notify_all();
    w.changed.wait(lock, [&w] { return !w.spare.empty(); });
    block_ = std::move(w.spare.back());
    w.spare.pop_back();
}

void BlockSink::writeOut(std::string_view bytes, bool startWriting) {
    if (failed_ || bytes.empty()) return;
    if (!writeAll(fd_, bytes)) {
        failed_ = true;
        return;
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a head start: the save's fsync is what makes the bytes durable,
    // on a file system that ignores this too.
    if (startWriting)
        (void)::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()),
                                SYNC_FILE_RANGE_WRITE);
#else
    static_cast<void>(startWriting);
#endif
    written_ += bytes.size();
}

bool BlockSink::finish() {
    if (held_ > 0 && !failed_) {
        const std::string_view bytes(block_.get(), held_);
        digest_.add(bytes);
        if (writer_) {
            // The last block waits for those before it.
            const std::lock_guard lock(writer_->mutex);
            writer_->full.push_back({std::move(block_), held_});
        } else {
            writeOut(bytes, false);
        }
    }
    held_ = 0;
    if (writer_) {
        {
            const std::lock_guard lock(writer_->mutex);
            writer_->ending = true;
        }
        writer_->changed.notify_all();
        writer_->thread.join();
        if (!block_) block_ = std::move(writer_->spare.back());
        writer_.reset();
    }
    return !failed_;
}

bool writeWhole(const std::string& path, const std::string& data, Files::FileState* written,
                const Files::BeforeReplacing& beforeReplacing) {
    return replaceWith(path, [&](BlockSink& out) { out.append(data); }, written, beforeReplacing);
}

bool saveFile(const std::string& path, const std::string& data, Files::FileState* written,
              const Files::BeforeReplacing& beforeReplacing) {
    return replaceWith(
        path,
        [&](BlockSink& out) {
            out.append(kSavedFileHead);
            out.append(data);
        },
        written, beforeReplacing);
}

bool saveFileInBlocks(const std::string& path, const std::function<void(BlockSink&)>& fill,
                      Files::FileState* written, const Files::BeforeReplacing& beforeReplacing) {
    return replaceWith(
        path,
        [&](BlockSink& out) {
            out.append(kSavedFileHead);
            fill(out);
        },
        written, beforeReplacing);
}

bool saveSettings(const std::string& path, const std::string& data, Files::FileState* written,
                  const Files::BeforeReplacing& beforeReplacing) {
    return saveFile(path, data, written, beforeReplacing);
}

}  // namespace AtomicFile
