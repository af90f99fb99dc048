// The lock-free byte queue of the JACK client (midi/ByteRing.h): what goes
// in comes out, byte for byte and in order, also across the end of its room.
#include "midi/ByteRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Messages of 1,000 bytes with a 4-byte head, as the JACK client queues them,
// through a ring of the client's room (256 KiB), read as they are written
// while the ring is kept well filled: 400 of them carry the ring's counts
// past its end once and a half, so that messages and heads are cut at every
// place the end falls. Every byte of every message comes out as it went in.
TEST(ByteRing, MessagesComeOutWholeAndInOrderAcrossTheEndOfItsRoom) {
    constexpr std::size_t kRoom = std::size_t(1) << 18, kSize = 1000, kCount = 400, kHead = 4;
    ByteRing ring(kRoom);
    const auto message = [](uint32_t n) {
        std::vector<unsigned char> m(kSize);
        for (std::size_t i = 0; i < kSize; ++i) m[i] = static_cast<unsigned char>((n * 31 + i * 7) % 251);
        return m;
    };
    uint32_t written = 0, read = 0;
    std::vector<unsigned char> got(kSize);
    while (read < kCount) {
        // Filled to at least three quarters while messages remain to write.
        while (written < kCount && ring.unread() + kHead + kSize <= kRoom) {
            const std::vector<unsigned char> m = message(written);
            unsigned char head[kHead];
            std::memcpy(head, &written, kHead);
            ASSERT_TRUE(ring.write(head, kHead, m.data(), m.size()));
            ++written;
        }
        EXPECT_FALSE(written < kCount && ring.write(got.data(), kHead, got.data(), kSize)) << "more than its room";
        ASSERT_GE(ring.readable(), kHead + kSize);
        uint32_t n = 0;
        unsigned char head[kHead];
        ring.read(head, kHead);
        std::memcpy(&n, head, kHead);
        ASSERT_EQ(n, read) << "message out of order";
        ring.read(got.data(), kSize);
        ASSERT_EQ(got, message(n)) << "message " << n << " damaged";
        ++read;
    }
    EXPECT_EQ(ring.readable(), 0u);
    EXPECT_EQ(ring.unread(), 0u);
    EXPECT_GT(std::size_t(written) * (kHead + kSize), kRoom * 3 / 2);
}

// A write may keep room free for a later one (the JACK client keeps room
// for the marks of a loss): refused where it would leave less than that,
// while a write that keeps nothing free takes the room up to the last byte.
TEST(ByteRing, AWriteKeepsTheRoomAskedForFree) {
    ByteRing ring(16);
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(ring.write(bytes, 4, bytes, 8, 5));
    EXPECT_EQ(ring.unread(), 0u);
    ASSERT_TRUE(ring.write(bytes, 4, bytes, 8, 4));
    EXPECT_FALSE(ring.write(bytes, 1, nullptr, 0, 4));
    ASSERT_TRUE(ring.write(bytes, 4, nullptr, 0));
    EXPECT_EQ(ring.unread(), 16u);
    unsigned char got[16];
    ring.read(got, 16);
    EXPECT_EQ(std::memcmp(got + 12, bytes, 4), 0);
}

// A look ahead (peek) at any offset gives the bytes a read would give there,
// also across the end of the room, and reads nothing: the counts of bytes
// written and read so far stay where they were.
TEST(ByteRing, APeekGivesWhatAReadWouldAndLeavesItUnread) {
    ByteRing ring(16);
    unsigned char scratch[10];
    const unsigned char first[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(ring.write(first, 4, first + 4, 6));
    ring.read(scratch, 10);  // the next bytes go in at offset 10 of the room
    const unsigned char bytes[12] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    ASSERT_TRUE(ring.write(bytes, 4, bytes + 4, 8));
    EXPECT_EQ(ring.written(), 22u);
    EXPECT_EQ(ring.readSoFar(), 10u);
    for (std::size_t offset = 0; offset < 12; ++offset)
        for (std::size_t n = 0; offset + n <= 12; ++n) {
            unsigned char got[12] = {};
            ring.peek(got, n, offset);
            EXPECT_EQ(std::memcmp(got, bytes + offset, n), 0) << offset << " " << n;
        }
    EXPECT_EQ(ring.readable(), 12u);
    EXPECT_EQ(ring.readSoFar(), 10u);
    unsigned char got[12];
    ring.read(got, 12);
    EXPECT_EQ(std::memcmp(got, bytes, 12), 0);
    EXPECT_EQ(ring.readSoFar(), 22u);
}

// A writer thread and a reader thread at once, as the owner and the process
// thread use a client's queues: messages of every size from 1 byte to a few
// thousand, through a small ring that is full or empty most of the time, so
// that each side keeps meeting the other's count. Every message comes out
// whole and in order; with ThreadSanitizer, a count published without
// ordering the bytes before it shows as a race.
TEST(ByteRing, AWriterAndAReaderOnTwoThreadsPassEveryMessageWhole) {
    constexpr std::size_t kRoom = 4096, kHead = 4;
    constexpr uint32_t kCount = 20000;
    ByteRing ring(kRoom);
    const auto message = [](uint32_t n) {
        std::vector<unsigned char> m(1 + (n * 37) % 3000);
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<unsigned char>((n * 13 + i * 5) % 253);
        return m;
    };
    std::atomic<bool> readerGone{false};
    std::thread writer([&] {
        for (uint32_t n = 0; n < kCount; ++n) {
            const std::vector<unsigned char> m = message(n);
            const auto size = static_cast<uint32_t>(m.size());
            unsigned char head[kHead];
            std::memcpy(head, &size, kHead);
            while (!ring.write(head, kHead, m.data(), m.size())) {
                if (readerGone) return;
                std::this_thread::yield();
            }
        }
    });
    uint32_t n = 0;
    std::vector<unsigned char> got;
    bool whole = true;
    while (n < kCount && whole) {
        if (ring.readable() < kHead) {
            std::this_thread::yield();
            continue;
        }
        unsigned char head[kHead];
        ring.read(head, kHead);
        uint32_t size = 0;
        std::memcpy(&size, head, kHead);
        // The writer puts head and body in at once: both are readable.
        if (ring.readable() < size) {
            ADD_FAILURE() << "message " << n << ": its head came before its body";
            break;
        }
        got.resize(size);
        ring.read(got.data(), size);
        whole = got == message(n);
        EXPECT_TRUE(whole) << "message " << n << " damaged or out of order";
        ++n;
    }
    readerGone = true;
    writer.join();
    EXPECT_EQ(n, kCount);
}

}  // namespace
