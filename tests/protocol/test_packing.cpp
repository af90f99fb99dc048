/*
 * Pins the packing that carries 8-bit data in 7-bit bytes. Data is cut into groups of seven, and
 * each group is preceded by one byte that collects the top bits, bit n for the group's byte n. The
 * last group may be shorter: 64 bytes become 74 and 44 become 51. Lengths other than the expected
 * ones are refused with an empty string. The tests fix single bit positions first, then check that
 * packing and unpacking undo each other.
 */
#include "protocol/Packing.h"

#include "ProtocolTest.h"

#include <random>

using Packing::pack;
using Packing::unpack;

TEST(pack, All7FGivesZeroBitBytes) {
    const std::string packed = pack(std::string(64, '\x7F'));
    ASSERT_EQ(packed.size(), 74u);
    // Lead bytes stand at 0, 8, up to 72. With no top bit set they are all zero.
    for (std::size_t i = 0; i < 74; ++i)
        EXPECT_EQ(static_cast<unsigned char>(packed[i]), i % 8 == 0 ? 0x00 : 0x7F) << i;
}

TEST(pack, All80GivesFullBitBytesAndZeroData) {
    const std::string packed = pack(std::string(64, '\x80'));
    ASSERT_EQ(packed.size(), 74u);
    for (std::size_t i = 0; i < 74; ++i) {
        int want = 0x00;
        // 64 = 9 * 7 + 1, so the tenth group has one byte and only bit 0 of its lead byte is set.
        if (i % 8 == 0) want = i == 72 ? 0x01 : 0x7F;  // the last group holds one byte
        EXPECT_EQ(static_cast<unsigned char>(packed[i]), want) << i;
    }
}

TEST(pack, DrumBlockEndsWithShortGroup) {
    std::string raw(44, '\x10');
    raw[42] = '\x85';
    raw[43] = '\x03';
    const std::string packed = pack(raw);
    ASSERT_EQ(packed.size(), 51u);
    // Six full groups fill 48 bytes. The rest is a group of two: 85 gives bit 0 and 05, 03 gives
    // no bit and stays 03.
    EXPECT_EQ(Hex(packed.substr(48)), "01 05 03");
}

TEST(pack, BitPositionsFollowBytePositions) {
    std::string raw(64, '\0');
    raw[0] = '\x80';  // group 0, bit 0
    raw[9] = '\xFF';  // group 1, bit 2
    raw[63] = '\x81'; // last group, bit 0
    const std::string packed = pack(raw);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(packed[8]), 0x04);
    // Raw byte 9 is byte 2 of group 1, so it lands at 8 + 1 + 2 = 11, with its top bit in
    // packed[8] as 04.
    EXPECT_EQ(static_cast<unsigned char>(packed[11]), 0x7F);
    EXPECT_EQ(Hex(packed.substr(72)), "01 01");
}

// The refusal also covers 16, the size of an unpacked global block: that kind is only ever
// unpacked here.
TEST(pack, RefusesEveryOtherLength) {
    for (std::size_t n = 0; n <= 160; ++n)
        if (n != 44 && n != 64) {
            EXPECT_EQ(pack(std::string(n, 'a')), "") << n;
        }
}

TEST(unpack, RefusesEveryOtherLength) {
    for (std::size_t n = 0; n <= 160; ++n)
        if (n != 20 && n != 51 && n != 74) {
            EXPECT_EQ(unpack(std::string(n, '\x01')), "") << n;
        }
}

TEST(unpack, GlobalPayloadDropsTheEndByte) {
    // Bytes 11 to 30 of a global dump: 19 packed bytes and the F7.
    std::string payload = H("03 01 02 03 04 05 06 07  00 08 09 0A 0B 0C 0D 0E  02 0F 10 F7");
    const std::string block = unpack(payload);
    ASSERT_EQ(block.size(), 16u);
    // Lead byte 03 restores the top bits of 01 and 02. In the last group, lead byte 02 leaves 0F
    // alone and turns 10 into 90.
    EXPECT_EQ(Hex(block), "81 82 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 90");
}

TEST(unpack, SizesOfPresetAndDrumPayloads) {
    EXPECT_EQ(unpack(std::string(74, '\0')).size(), 64u);
    EXPECT_EQ(unpack(std::string(51, '\0')).size(), 44u);
}

// pack keeps its lead bytes below 0x80, so a set bit 7 can only come from damage. All seven bytes
// of that group then get their top bit, and the next group is unaffected.
TEST(unpack, DamagedBitByteSetsTheWholeGroup) {
    std::string packed(74, '\0');
    packed[0] = '\x80';
    const std::string block = unpack(packed);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<unsigned char>(block[i]), 0x80) << i;
    EXPECT_EQ(block[7], '\0');
}

TEST(pack, RandomRoundTrips) {
    // The fixed seed makes a failing round repeatable. The distribution draws int because the
    // standard does not allow it to draw char types.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        for (std::size_t n : {64, 44}) {
            std::string raw(n, '\0');
            for (auto& c : raw) c = static_cast<char>(byte(rng));
            const std::string packed = pack(raw);
            ASSERT_EQ(packed.size(), n == 64 ? 74u : 51u);
            // Bytes of 0x80 and up are status bytes in MIDI and cannot appear inside a SysEx
            // message.
            for (unsigned char c : packed) ASSERT_LT(c, 0x80);
            ASSERT_EQ(unpack(packed), raw);
            ASSERT_EQ(pack(unpack(packed)), packed);
        }
    }
}
