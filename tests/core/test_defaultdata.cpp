// The built-in default data: every section the loader reads is there at its
// exact length, and every preset and drum beat holds values the unit accepts.
#include "core/DefaultData.h"
#include "core/SectionFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Undoes the 8-to-7-bit packing (written here on its own, so a mistake shared
// with the generator's packer would still show as a wrong value below).
std::vector<int> unpack(const std::string& packed, std::size_t values) {
    std::vector<int> out;
    for (std::size_t g = 0; out.size() < values; g += 8) {
        const int bits = static_cast<uint8_t>(packed.at(g));
        for (std::size_t j = 0; j < 7 && out.size() < values; ++j)
            out.push_back(static_cast<uint8_t>(packed.at(g + 1 + j)) | (((bits >> j) & 1) << 7));
    }
    return out;
}

char nameChar(int code) {
    if (code == 0) return ' ';
    if (code >= 1 && code <= 10) return static_cast<char>('0' + code - 1);
    if (code >= 12 && code <= 37) return static_cast<char>('A' + code - 12);
    return '?';
}

}  // namespace

TEST(DefaultData, HoldsTheUserSectionsAtTheirLengths) {
    const std::string& data = defaultData();
    EXPECT_EQ(&data, &defaultData());
    EXPECT_EQ(SectionFiles::sectionBody(data, "UPB").size(), 7400u);
    EXPECT_EQ(SectionFiles::sectionBody(data, "UPNB").size(), 5000u);
    EXPECT_EQ(SectionFiles::sectionBody(data, "USB").size(), 5100u);
    EXPECT_EQ(SectionFiles::sectionBody(data, "USNB").size(), 5000u);
    EXPECT_EQ(SectionFiles::sectionBody(data, "FPB").size(), 7400u);
    EXPECT_EQ(SectionFiles::sectionBody(data, "FSB").size(), 5100u);
}

TEST(DefaultData, PresetsHoldValidValuesAndTheirNames) {
    for (const char* pair : {"U", "F"}) {
        const bool user = pair[0] == 'U';
        const std::string presets = SectionFiles::sectionBody(defaultData(), user ? "UPB" : "FPB");
        const std::string names = SectionFiles::sectionBody(defaultData(), user ? "UPNB" : "FPNB");
        for (int i = 0; i < 100; ++i) {
            SCOPED_TRACE(std::string(pair) + std::to_string(i));
            const std::string packed = presets.substr(i * 74, 74);
            // Every packed byte is a 7-bit MIDI data byte.
            for (char c : packed) EXPECT_LT(static_cast<uint8_t>(c), 128);
            const auto v = unpack(packed, 64);
            const int maxOf[] = {39, 99, 99, 99, 120, 99, 99, 99, 118, 99, 99, 249, 99, 10};
            for (int p = 0; p < 14; ++p) EXPECT_LE(v[p], maxOf[p]) << "parameter " << p;
            EXPECT_GE(v[14], 30);
            EXPECT_LE(v[14], 250);
            EXPECT_LE(v[15], 15);
            EXPECT_LE(v[16], 99);
            EXPECT_LE(v[17], 100);
            EXPECT_LE(v[19], 99);
            EXPECT_LE(v[20], 99);
            EXPECT_LE(v[21], 4);
            EXPECT_LE(v[22], 99);
            EXPECT_LE(v[24], 199);
            for (int s = 32; s < 64; ++s) EXPECT_LE(v[s] & 0x7f, 99) << "filter step " << s - 32;
            std::string decoded;
            for (int c = 32; c < 38; ++c) decoded += nameChar(v[c]);
            const std::string name = names.substr(i * 50, 50);
            EXPECT_EQ(decoded, name.substr(0, 6));
            EXPECT_EQ(name.find_first_not_of(' ', 6), std::string::npos);
        }
    }
}

TEST(DefaultData, DrumBeatsHoldValidValues) {
    const std::string beats = SectionFiles::sectionBody(defaultData(), "USB");
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const std::string packed = beats.substr(i * 51, 51);
        EXPECT_EQ(packed[0], 0);  // the record starts with the header's last byte
        EXPECT_EQ(packed[1], 3);  // and the command byte of a stored drum beat
        const auto v = unpack(packed, 44);
        EXPECT_LE(v[3], 4);
        for (int voice = 4; voice < 8; ++voice) EXPECT_LE(v[voice] / 10, 9);
        EXPECT_GE(v[8], 30);
        EXPECT_LE(v[8], 250);
        int hits = 0;
        for (int s = 12; s < 44; ++s) hits += v[s] != 0;
        EXPECT_GT(hits, 0);
    }
}
