// A queue of bytes between one writer thread and one reader thread, without a
// lock and without allocating after it is made: each side moves only its own
// count, and the other reads it. The JACK client's queues (midi/JackMidi.h)
// are made of it, so that its process thread, which must never wait, takes
// and gives messages through plain copies.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

class ByteRing {
public:
    explicit ByteRing(std::size_t capacity) : bytes_(capacity) {}
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;

    std::size_t capacity() const { return bytes_.size(); }

    // Writer: the head and the body, both or neither (false when there is no
    // room for both with `keepFree` bytes of room left over).
    bool write(const unsigned char* head, std::size_t headSize, const unsigned char* body, std::size_t bodySize,
               std::size_t keepFree = 0) {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t used = w - read_.load(std::memory_order_acquire);
        if (bytes_.size() - used < headSize + bodySize + keepFree) return false;
        copyIn(w, head, headSize);
        copyIn(w + headSize, body, bodySize);
        written_.store(w + headSize + bodySize, std::memory_order_release);
        return true;
    }
    // Writer: the bytes written so far.
    std::size_t written() const { return written_.load(std::memory_order_relaxed); }
    // Writer: the bytes written that the reader has not read yet.
    std::size_t unread() const {
        return written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
    }

    // Reader: the bytes it may read now.
    std::size_t readable() const {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    // Reader: the bytes read so far.
    std::size_t readSoFar() const { return read_.load(std::memory_order_relaxed); }
    // Reader: n bytes from `offset` bytes past the next one on, left unread
    // (offset + n at most readable()).
    void peek(unsigned char* to, std::size_t n, std::size_t offset = 0) const {
        const std::size_t at = (read_.load(std::memory_order_relaxed) + offset) % bytes_.size();
        const std::size_t first = std::min(n, bytes_.size() - at);
        std::memcpy(to, bytes_.data() + at, first);
        std::memcpy(to + first, bytes_.data(), n - first);
    }
    // Reader: the next n bytes (n at most readable()).
    void read(unsigned char* to, std::size_t n) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t at = r % bytes_.size();
        const std::size_t first = std::min(n, bytes_.size() - at);
        std::memcpy(to, bytes_.data() + at, first);
        std::memcpy(to + first, bytes_.data(), n - first);
        read_.store(r + n, std::memory_order_release);
    }

private:
    void copyIn(std::size_t position, const unsigned char* from, std::size_t n) {
        if (n == 0) return;  // an empty body may come without bytes to point at
        const std::size_t at = position % bytes_.size();
        const std::size_t first = std::min(n, bytes_.size() - at);
        std::memcpy(bytes_.data() + at, from, first);
        std::memcpy(bytes_.data(), from + first, n - first);
    }

    std::vector<unsigned char> bytes_;
    std::atomic<std::size_t> written_{0};  // bytes written so far (the writer's)
    std::atomic<std::size_t> read_{0};     // bytes read so far (the reader's)
};
