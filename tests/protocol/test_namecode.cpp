/*
 * Pins the character code used for preset names and the one-line caption of a drum beat. Names are
 * checked in both directions: text is encoded, the codes are laid into an otherwise zero 64-byte
 * block where the decoder looks for them, and the decoded text is compared in capitals. Code 0 is
 * the blank, so anything without a code ends up as a space rather than an error. The caption tests
 * look codes up in tables that must be filled first, which their fixture does.
 */
#include "protocol/UnitCodes.h"

#include "ProtocolTest.h"

using UnitCodes::readPresetName;
using UnitCodes::drumBeatCaption;
using UnitCodes::toNameCode;

namespace {
// The name sits at offset 32. Replacing as many bytes as are inserted keeps the block at 64, and a
// shorter name leaves zeros behind it, which decode as trailing blanks.
std::string blockWithName(const std::string& codes) {
    std::string block(64, '\0');
    block.replace(32, codes.size(), codes);
    return block;
}
}  // namespace

TEST(NameCode, EncodesTheTable) {
    // Letters start at 0C for A and ignore case, so z is 12 + 25 = 37 = 0x25.
    EXPECT_EQ(Hex(toNameCode("Ab-9 z")), "0C 0D 0B 0A 00 25");
    EXPECT_EQ(Hex(toNameCode("[x]")), "31 23 32");
    EXPECT_EQ(Hex(toNameCode("0123456789")), "01 02 03 04 05 06 07 08 09 0A");
    EXPECT_EQ(Hex(toNameCode("*+()\\/'<>?_[]")), "26 27 28 29 2A 2B 2C 2D 2E 2F 30 31 32");
}

// The explicit length 6 matters: the string holds a NUL, and without a length it would end after
// the exclamation mark.
TEST(NameCode, UnknownCharactersBecomeBlanks) {
    // Latin-1 e-acute, exclamation mark, NUL, DEL, curly braces.
    EXPECT_EQ(Hex(toNameCode(std::string("\xE9!\0\x7F{}", 6))), "00 00 00 00 00 00");
}

TEST(NameCode, NeitherPadsNorCuts) {
    EXPECT_EQ(toNameCode(""), "");
    EXPECT_EQ(toNameCode("ab").size(), 2u);
    // Ten characters give ten codes, so code that fills a six-byte name field has to pad or cut by
    // itself.
    EXPECT_EQ(toNameCode("ABCDEFGHIJ").size(), 10u);
}

TEST(NameCode, DecodesSixCharacters) {
    EXPECT_EQ(readPresetName(blockWithName(H("31 23 32 00 00 00"))), "[X]   ");
    EXPECT_EQ(readPresetName(blockWithName(std::string(6, '\0'))), "      ");
    // 0x33 is the first value past the last code, 0x32; C8 and FF cover bytes that are negative
    // where char is signed.
    EXPECT_EQ(readPresetName(blockWithName(H("33 34 64 7F C8 FF"))), "      ");
}

TEST(NameCode, ShortBlockReadsBlanks) {
    EXPECT_EQ(readPresetName(""), "      ");
    // The block ends at index 33, so only the first two name bytes exist (0C and 0D); the four
    // missing ones read as blanks.
    EXPECT_EQ(readPresetName(std::string(33, '\x0C') + std::string(1, '\x0D')), "AB    ");
}

TEST(NameCode, AllCodesRoundTrip) {
    for (int code = 0; code < 256; ++code) {
        const std::string block = blockWithName(std::string(6, static_cast<char>(code)));
        const std::string name = readPresetName(block);
        ASSERT_EQ(name.size(), 6u);
        const std::string back = toNameCode(name);
        // Codes with a character come back; the rest read as blanks and give 0.
        const char want = code <= 50 ? static_cast<char>(code) : '\0';
        EXPECT_EQ(back, std::string(6, want)) << code;
    }
}

TEST(NameCode, AllCharactersEncode) {
    // Fifty characters in code order: the one at index i has code i + 1. The space is left out on
    // purpose, since its code is 0 and it belongs to the blank branch below.
    const std::string known = "0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ*+()\\/'<>?_[]";
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const std::string code = toNameCode(std::string(1, ch));
        ASSERT_EQ(code.size(), 1u) << c;
        // Plain arithmetic on the ASCII range, 'a' 97 - 32 = 65 'A', keeps the expectation
        // independent of the locale.
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : ch;
        if (known.find(upper) == std::string::npos) {
            EXPECT_EQ(code[0], '\0') << c;  // blank in the unit
            continue;
        }
        // A character of the code comes back from its code, in capitals.
        EXPECT_NE(code[0], '\0') << c;
        EXPECT_EQ(readPresetName(blockWithName(code)), std::string(1, upper) + "     ") << c;
    }
}

TEST(NameCode, EncodeThenDecodeGivesCapitals) {
    // The exclamation mark has no code, so it is stored as 0 and comes back as a space.
    const std::string codes = toNameCode("ro!ck[");
    EXPECT_EQ(readPresetName(blockWithName(codes)), "RO CK[");
}

class DrumBeatCaptionTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        UnitCodes::fillNameTables();  // the sample codes, as at start-up
    }
    // Builds a 44-byte beat with four sample numbers in bytes 4 to 7 and the tempo in byte 8. The
    // casts keep the low eight bits, so 255 is stored as FF.
    static std::string drum(int k, int s, int h, int p, int tempo) {
        std::string b(44, '\0');
        b[4] = static_cast<char>(k);
        b[5] = static_cast<char>(s);
        b[6] = static_cast<char>(h);
        b[7] = static_cast<char>(p);
        b[8] = static_cast<char>(tempo);
        return b;
    }
};

TEST_F(DrumBeatCaptionTest, Caption) {
    EXPECT_EQ(drumBeatCaption(drum(12, 25, 30, 41, 120)), "RK1 AMB L2H T/B 120 bpm");
    // A sample without a code shows as a bare minus with no space after it, while a code is
    // followed by one. Samples 9, 0 and 69 give minuses and 99 gives "TMB "; the minus before 30
    // belongs to the fourth sample, not to the tempo.
    EXPECT_EQ(drumBeatCaption(drum(9, 0, 99, 69, 30)), "--TMB -30 bpm");
}

TEST_F(DrumBeatCaptionTest, SampleAboveNineShowsMinus) {
    // 100 to 109 would pick the empty eleventh code; 255 would read past the table.
    EXPECT_EQ(drumBeatCaption(drum(100, 255, 110, 10, 250)), "---SCH 250 bpm");
}
