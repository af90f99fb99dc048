// One preset and one drum beat as the program keeps them. Records are shared by
// reference; "no record" (an empty pointer) differs from an empty record.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

constexpr std::size_t kPresetPackedLen = 74;
constexpr std::size_t kDrumPackedLen = 51;
// The longest name a preset keeps in place (a name as library files hold it).
constexpr std::size_t kPresetNameInPlace = 50;

// A byte string that a record keeps inside itself: up to Cap bytes in place,
// so that a preset record takes one allocation, not three; longer contents go
// to the heap. It converts to std::string and std::string_view, is set from
// any byte string, and offers the few std::string members the program and
// its tests use.
template <std::size_t Cap> class RecordBytes {
    static_assert(Cap >= sizeof(std::string*) && Cap < 255);

public:
    RecordBytes() noexcept = default;
    RecordBytes(const RecordBytes& other) { set(other.view()); }
    RecordBytes(RecordBytes&& other) noexcept { take(other); }
    RecordBytes& operator=(const RecordBytes& other) {
        if (this != &other) set(other.view());
        return *this;
    }
    RecordBytes& operator=(RecordBytes&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    RecordBytes& operator=(std::string_view s) {
        set(s);
        return *this;
    }
    ~RecordBytes() { release(); }

    std::string_view view() const noexcept {
        return onHeap() ? std::string_view(*heap()) : std::string_view(bytes_, len_);
    }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }

    std::size_t size() const noexcept { return onHeap() ? heap()->size() : len_; }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return onHeap() ? heap()->data() : bytes_; }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char& operator[](std::size_t i) noexcept { return (onHeap() ? heap()->data() : bytes_)[i]; }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const {
        return std::string(view().substr(pos, n));
    }
    void assign(const char* s, std::size_t n) { set(std::string_view(s, n)); }
    void assign(std::size_t n, char c) { set(std::string(n, c)); }
    RecordBytes& operator+=(std::string_view s) {
        set(std::string(view()) += s);
        return *this;
    }
    void pop_back() { set(view().substr(0, size() - 1)); }
    void resize(std::size_t n, char c = '\0') {
        std::string s(view());
        s.resize(n, c);
        set(s);
    }
    void clear() noexcept {
        release();
        len_ = 0;
    }

    friend bool operator==(const RecordBytes& a, const RecordBytes& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const RecordBytes& a, std::string_view b) noexcept { return a.view() == b; }
    template <std::size_t Other> friend std::string operator+(const RecordBytes& a, const RecordBytes<Other>& b) {
        return std::string(a.view()) += b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const RecordBytes& b) { return out << b.view(); }

private:
    // len_ is the number of bytes in place, or kOnHeap: bytes_ then holds a
    // pointer to a std::string with the contents.
    static constexpr uint8_t kOnHeap = 255;

    bool onHeap() const noexcept { return len_ == kOnHeap; }
    std::string* heap() const noexcept {
        std::string* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    void release() noexcept {
        if (onHeap()) delete heap();
        len_ = 0;
    }
    // s may be a view of these very bytes.
    void set(std::string_view s) {
        if (s.size() <= Cap) {
            std::string* old = onHeap() ? heap() : nullptr;
            std::memmove(bytes_, s.data(), s.size());
            len_ = static_cast<uint8_t>(s.size());
            delete old;
        } else {
            auto* p = new std::string(s);
            release();
            std::memcpy(bytes_, &p, sizeof p);
            len_ = kOnHeap;
        }
    }
    void take(RecordBytes& other) noexcept {
        std::memcpy(bytes_, other.bytes_, other.onHeap() ? sizeof(std::string*) : other.len_);
        len_ = other.len_;
        other.len_ = 0;
    }

    char bytes_[Cap];
    uint8_t len_ = 0;
};

struct PresetRecord {
    RecordBytes<kPresetPackedLen> Data;  // 74 packed bytes exactly as a preset dump carries them
    RecordBytes<kPresetNameInPlace> Name;  // 6 characters from a dump, up to 50 (blank-padded) from a file
    bool SpareFlag = false;
    int32_t SpareNumber = 0;
    int32_t Category = 0;    // library category 0 to 31
};

struct DrumBeatRecord {
    std::string Data;   // 51 packed bytes of a drum beat
    std::string Name;
    bool SpareFlag = false;
    int32_t Category = 0;
};

using PresetRef = std::shared_ptr<PresetRecord>;
using DrumBeatRef = std::shared_ptr<DrumBeatRecord>;

inline bool isFull(const PresetRef& p) { return p && p->Data.size() == kPresetPackedLen; }
inline bool isFull(const DrumBeatRef& s) { return s && s->Data.size() == kDrumPackedLen; }

inline PresetRef newPresetRecord() { return std::make_shared<PresetRecord>(); }
inline DrumBeatRef newDrumBeatRecord() { return std::make_shared<DrumBeatRecord>(); }

// Memory for many records at once, written from its start to its end. From
// 2 MiB on it is mapped whole and a thread of its own makes its pages ahead
// of the writes, chunk by chunk (a page costs the system far more to make
// than to fill): the writer, which calls reach before each write, finds them
// made; a chunk it comes to before the maker does becomes the writer's own,
// its pages made by the writes, and where the maker is still in a chunk the
// writer comes to, the writer sleeps until the maker is done with it. Where
// no thread can be started, the writes make every page. Smaller sizes are
// plain allocations.
class PresentMemory {
public:
    explicit PresentMemory(std::size_t bytes);
    // Stops the maker, then lets the memory go.
    ~PresentMemory();
    PresentMemory(const PresentMemory&) = delete;
    PresentMemory& operator=(const PresentMemory&) = delete;
    void* data() const { return at_; }
    // The next writes go below byte end: waits, if need be, until the maker
    // is out of the chunks they touch (the writer may only write where the
    // maker is done, or has not been).
    void reach(std::size_t end) {
        if (end > writable_) reachSlowly(end);
    }
    // Waits until the maker has made what it makes.
    void settle();

private:
    static constexpr std::size_t kChunk = std::size_t(64) << 10;
    void makePages();
    void reachSlowly(std::size_t end);

    void* at_ = nullptr;
    std::size_t size_;
    bool mapped_ = false;
    std::size_t chunks_ = 0;
    // Chunks below claimed_ are taken, by the maker or by the writer; the
    // maker is done with every chunk it took below made_.
    std::atomic<std::size_t> claimed_{0};
    std::atomic<std::size_t> made_{0};
    std::size_t writable_ = 0;  // the writer's: bytes it may write below
    std::thread maker_;
};

// Room for n preset records, taken at once (PresentMemory) and made one
// after the other when asked for; the records made go with it.
class RecordArena {
public:
    explicit RecordArena(std::size_t n)
        : memory_(n * sizeof(PresetRecord)), records_(static_cast<PresetRecord*>(memory_.data())), size_(n) {}
    ~RecordArena() {
        for (std::size_t i = 0; i < made_; ++i) records_[i].~PresetRecord();
    }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    bool full() const { return made_ == size_; }
    // A fresh record (its lengths 0, its bytes not cleared).
    PresetRecord* make() {
        memory_.reach((made_ + 1) * sizeof(PresetRecord));
        return new (&records_[made_++]) PresetRecord;
    }
    // Waits until the memory's pages are all made.
    void settle() { memory_.settle(); }

private:
    PresentMemory memory_;
    PresetRecord* records_;
    std::size_t size_;
    std::size_t made_ = 0;
};

// Makes many preset records in few allocations, for a library file being read:
// they come in blocks of kBlock records (or first from one arena for the
// number expected, see expect), and a block goes when the last of its
// records goes (a record that stays keeps its block). Each is a fresh
// record, as newPresetRecord() makes.
class ProgMaker {
public:
    static constexpr std::size_t kBlock = 256;
    // The next n records come from one arena, its pages made ahead of them.
    void expect(std::size_t n) {
        if (n > kBlock) arena_ = std::make_shared<RecordArena>(n);
    }
    PresetRef make() {
        if (arena_ && !arena_->full()) return PresetRef(arena_, arena_->make());
        if (!block_ || used_ == kBlock) {
            // Each record starts empty (its lengths are 0), and its bytes are
            // not cleared first: a file's bytes fill them right after.
            block_ = std::make_shared_for_overwrite<PresetRecord[]>(kBlock);
            used_ = 0;
        }
        return PresetRef(block_, &block_[used_++]);
    }
    // Waits until the memory taken at once has its pages made.
    void settle() {
        if (arena_) arena_->settle();
    }

private:
    std::shared_ptr<RecordArena> arena_;
    std::shared_ptr<PresetRecord[]> block_;
    std::size_t used_ = 0;
};
