// AtomicFile: every file the program writes is replaced whole or not at all,
// through a temporary beside it; the temporaries a crash leaves are cleared
// away at start-up.
#pragma once
#include "core/Files.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace AtomicFile {

// Where a save in blocks (saveFileInBlocks) puts the new file's bytes, in
// order. They are gathered into a block of kBlockSize bytes, so that a large
// file is never held whole in memory. Each full block is digested and handed
// to a thread of the sink's own (made at the first full block), which writes
// it to the file and asks the system to start writing it to the disk, so
// that the sync that ends the save has little left to wait for, while the
// next block is filled; at most kBlocksHeld blocks are held at a time. A
// write that fails makes the save fail; what is put in after it is dropped.
// Where memory is short, the blocks are smaller (Files::pieceMemory), and
// fewer are held: a save that finds no memory for a block of kBlockSize
// still saves.
class BlockSink {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    static constexpr std::size_t kBlocksHeld = 3;

    void append(std::string_view bytes) {
        if (bytes.size() < blockSize_ - held_) {
            std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
            held_ += bytes.size();
        } else {
            appendSpilling(bytes);
        }
    }
    void append(std::size_t count, char fill);
    void push_back(char c) {
        if (held_ + 1 < blockSize_) block_[held_++] = c;
        else appendSpilling(std::string_view(&c, 1));
    }
    BlockSink& operator+=(std::string_view bytes) {
        append(bytes);
        return *this;
    }
    // Where the next n bytes go when the block being filled has room for
    // them (and still some after them): the caller writes them there and
    // then calls took(n). nullptr when it has not; append them then. For
    // many small records, each made in place instead of appended in pieces.
    char* room(std::size_t n) { return n < blockSize_ - held_ ? block_.get() + held_ : nullptr; }
    void took(std::size_t n) { held_ += n; }

    BlockSink();
    // Waits for the blocks handed on to be written (finish).
    ~BlockSink();
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;
    // From now on the bytes go to the file open at fd, from its start.
    void startFile(int fd);
    // Writes what is held and waits until every block is written; false when
    // any write failed. Then size() and digest() tell what the file holds.
    // Call it before the file is closed.
    bool finish();
    std::uintmax_t size() const { return written_; }
    const Files::Digest& digest() const { return digest_; }

private:
    struct Writer;

    void appendSpilling(std::string_view bytes);
    // The full block digested and handed on to be written; an empty one to
    // fill from now on.
    void handOn();
    // Writes bytes at the end of the file and with startWriting asks the
    // system to start writing them to the disk (on the writer's thread,
    // where there is one).
    void writeOut(std::string_view bytes, bool startWriting);

    int fd_ = -1;
    std::size_t blockSize_ = kBlockSize;  // less where memory was short
    std::unique_ptr<char[]> block_;
    std::size_t held_ = 0;  // bytes of block_ not handed on yet
    std::uintmax_t written_ = 0;
    Files::Digest digest_;
    std::atomic<bool> failed_ = false;  // set by the writer's thread too
    std::unique_ptr<Writer> writer_;
};

// Both replace the file at path by a new file holding one 00 byte followed by
// data. The new file is written beside the old one, synced and renamed over
// it, so a failed write returns false and leaves the old file as it was.
// The folder is then synced, which makes the rename last; where that fails
// the write still returns true (the new file is in its place), but a crash
// may bring the old file back: the user is told (at quit in the quit's
// notice, App::noteMayNotLastAtQuit, else in a message of the main window).
// A folder this user may not open (write and search rights without read)
// cannot be synced by this user: no sync is tried, and nothing is told.
// The new file has the owner, group, mode, access list and other extended
// attributes of the old one (the system's, security.* and trusted.*, where
// the system lets this program set them; none that hold a hash of the old
// bytes): a file saved by root stays its owner's, and a save gives no one
// more rights than the old file gave (a group that cannot be given back has
// none on the new file, and a file without an access list gets none from its
// folder's default list). A file that may not be written is not replaced and
// the write fails: one without its owner's write bit, saved by its owner,
// one without any write bit, saved by root or anyone else, one whose owner
// this user cannot give the new file back to, and one whose access list or
// attributes of its user cannot be read or given to the new file.
// When path is a symbolic link, the link stays and the file it leads to is
// replaced so (Files::followLinks), a file not there yet made; links that
// lead nowhere (a ring of links), to anything but a file (a folder, a named
// pipe) or into a folder that does not take the temporary are not saved over
// and the write fails.
// After a good write, written (when given) says what the new file is: which
// file, its size and times as the rename left them, and the digest of the
// bytes written, taken from memory; the file is not read back.
// Given beforeReplacing, the write asks it once the new file is written and
// synced, right before the rename, and fails there when it says false.
bool saveFile(const std::string& path, const std::string& data, Files::FileState* written = nullptr,
              const Files::BeforeReplacing& beforeReplacing = {});
bool saveSettings(const std::string& path, const std::string& data, Files::FileState* written = nullptr,
                  const Files::BeforeReplacing& beforeReplacing = {});
// saveFile of the bytes that fill puts into the sink, made while they are
// written: the same file, replaced the same way, without the bytes ever held
// whole. An exception out of fill leaves the old file as it was (and no
// temporary) and goes on to the caller.
bool saveFileInBlocks(const std::string& path, const std::function<void(BlockSink&)>& fill,
                      Files::FileState* written = nullptr, const Files::BeforeReplacing& beforeReplacing = {});

// The same atomic replace, the file holding exactly data.
bool writeWhole(const std::string& path, const std::string& data, Files::FileState* written = nullptr,
                const Files::BeforeReplacing& beforeReplacing = {});

// Gives the new file open at fd, which this program made and has not yet
// named where anyone looks, the rights of the regular file open at from, as
// a save gives a new file those of the file it replaces: its owner, group,
// mode, access list and other extended attributes (a group that cannot be
// given back has none, and no list comes from the folder's default list
// where the file has none). Where they cannot all be given (another user's
// file, a list that cannot be set), the new file is this user's alone
// instead: no access list, read and write for its owner only. Either way a
// copy so made gives no one more than the file gives. False when neither
// could be done.
bool takeRightsOf(int fd, int from);

// Whether the entries at path and other (no link followed) have the same
// owner, group, mode and access list.
bool sameRights(const std::string& path, const std::string& other);

// A write's temporary is named after the file it replaces: the file's name,
// ".tmp", and 8 lowercase hexadecimal digits. A write killed before its
// rename leaves it behind. Whether name is such a temporary of fileName
// (both plain names, no folder).
bool isTemporaryOf(std::string_view name, std::string_view fileName);

// Removes from folder the temporaries of the files named fileNames: only
// regular files whose name is exactly such a temporary; links, folders and
// every other name stay. Where one of those files is a link, the write left
// its temporary beside the file the link leads to: there, only this user's
// regular files named exactly as a temporary of that file go. Returns how
// many were removed.
int removeStaleTemporaries(const std::string& folder, std::span<const std::string_view> fileNames);

// Whether a write of path could create its temporary: one is created beside
// path under the same naming and removed again. Should the program be killed
// in between, removeStaleTemporaries finds it.
bool canCreateBeside(const std::string& path);

}  // namespace AtomicFile
