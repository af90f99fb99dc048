/*
 * Checks how sections, bodies framed by a 20-byte opening and a 20-byte closing tag, are built
 * from the stores and cut out of a text again. The building tests fill banks, library, templates
 * or global values, call buildSection with a key and look at fixed offsets, the body starting at
 * byte 20. The reading tests hand texts to sectionBody, which answers a missing, broken or wrongly
 * sized section with an empty string. Two tests join the directions: one reads built sections
 * back, the other compares them with what writeSection puts into a file.
 */
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "core/AtomicFile.h"
#include "core/CurrentValues.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/Records.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"

#include <gtest/gtest.h>

using SectionFiles::sectionBody;
using SectionFiles::buildSection;

namespace {

// The stores are shared by the whole process, so they are reset on both sides of a test: neither
// leftovers of an earlier test nor this test's own records can shift the sizes and offsets
// checked.
class Sections : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

const std::string kUserPresetsOpen = "Kuvo Cube PRST USER>";
const std::string kUserPresetsClose = "<Kuvo Cube PRST USER";

// The body goes in unchecked, so a test can frame one of a wrong length.
std::string userPresetsSection(const std::string& body) { return kUserPresetsOpen + body + kUserPresetsClose; }

// Byte i is (i * 31 + seed) mod 256, so seed 0 begins 0, 31, 62. As 31 is odd, 256 successive
// bytes all differ, and a body shifted by a few bytes cannot pass for the right one. Seeds that
// differ by a multiple of 256 give the same bytes.
std::string pattern(std::size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xff);
    return s;
}

// Fills the 100 slots with records that differ by slot and bank, so that a record from the wrong
// place shows. The seed is slot + 100 * bank number: slot 3 of bank 0 gets seed 3 and the name
// P0-3, slot 0 of bank 1 gets seed 100.
void fillPresetBank(Bank bank) {
    const int number = UnitData::numberOf(bank);
    for (int i = 0; i < 100; ++i) {
        auto p = newPresetRecord();
        p->Data = pattern(74, i + 100 * number);
        p->Name = "P" + std::to_string(number) + "-" + std::to_string(i);
        UnitData::storePreset(bank, i, p);
    }
}

}  // namespace

// The closing tag is derived from the opening one: a "<" in front, the final ">" dropped, which
// leaves the length at 20. Offsets such as 20 for the body and 40 for both tags, used throughout
// these tests, rest on this.
TEST_F(Sections, TagsAreTwentyBytesForEveryKey) {
    struct Case {
        const char* key;
        const char* open;
    };
    for (Case c : {Case{"UPB", "Kuvo Cube PRST USER>"}, Case{"FPB", "Kuvo Cube PRST FACT>"},
                   Case{"UPNB", "Kuvo Cube PRNM USER>"}, Case{"FPNB", "Kuvo Cube PRNM FACT>"},
                   Case{"USB", "Kuvo Cube SEQR USER>"}, Case{"FSB", "Kuvo Cube SEQR FACT>"},
                   Case{"USNB", "Kuvo Cube SEQN USER>"}, Case{"FSNB", "Kuvo Cube SEQN FACT>"},
                   Case{"PLIB", "Kuvo Cube PRESETLIB>"}, Case{"ATMP", "Kuvo Cube AMP TEMPL>"},
                   Case{"FTMP", "Kuvo Cube EFF TEMPL>"}, Case{"DTMP", "Kuvo Cube DLY TEMPL>"},
                   Case{"RTMP", "Kuvo Cube REV TEMPL>"}, Case{"GLOB", "Kuvo Cube GLOBAL ST>"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SectionFiles::openTag(c.key), c.open);
        EXPECT_EQ(SectionFiles::openTag(c.key).size(), 20u);
        EXPECT_EQ(SectionFiles::closeTag(c.key), "<" + std::string(c.open).substr(0, 19));
    }
    EXPECT_EQ(SectionFiles::openTag("XYZ"), "");
}

// Bank sections have one valid length per key: 7400 bytes for presets (100 * 74), 5000 for names
// (100 * 50), 5100 for drums. A body one byte off is refused whole, not cut or padded. Keys match
// in either case.
TEST_F(Sections, ReadingBankBodies) {
    const std::string body = pattern(7400);
    struct Case {
        const char* what;
        std::string text;
        std::string key;
        std::string expected;
    };
    // With two sections of the same key the first one counts; seed 5 makes the second body differ,
    // so taking the wrong one would show.
    const std::vector<Case> cases = {
        {"exact length", userPresetsSection(body), "UPB", body},
        {"lower-case key", userPresetsSection(body), "upb", body},
        {"one byte short", userPresetsSection(pattern(7399)), "UPB", ""},
        {"one byte long", userPresetsSection(pattern(7401)), "UPB", ""},
        {"other bytes around it", "junk" + userPresetsSection(body) + "more junk", "UPB", body},
        {"first of two sections", userPresetsSection(body) + userPresetsSection(pattern(7400, 5)), "UPB", body},
        {"no closing tag", kUserPresetsOpen + body, "UPB", ""},
        {"no opening tag", body + kUserPresetsClose, "UPB", ""},
        {"tags swapped", kUserPresetsClose + body + kUserPresetsOpen, "UPB", ""},
        {"other key's section", userPresetsSection(body), "FPB", ""},
        {"unknown key", userPresetsSection(body), "ZZZ", ""},
        {"names at exact length", "Kuvo Cube PRNM USER>" + pattern(5000) + "<Kuvo Cube PRNM USER", "UPNB",
         pattern(5000)},
        {"drum names at wrong length", "Kuvo Cube SEQN FACT>" + pattern(4999) + "<Kuvo Cube SEQN FACT", "FSNB", ""},
        {"drums at exact length", "Kuvo Cube SEQR FACT>" + pattern(5100) + "<Kuvo Cube SEQR FACT", "fsb",
         pattern(5100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sectionBody(c.text, c.key), c.expected);
    }
}

// Record sections have no fixed length, and the body is not checked for whole records: 260 bytes
// come back as they are, though library records are 125 long. An empty result can mean an empty
// section as well as a missing tag.
TEST_F(Sections, ReadingRecordSectionsOfAnyLength) {
    const std::string open = "Kuvo Cube PRESETLIB>", close = "<Kuvo Cube PRESETLIB";
    EXPECT_EQ(sectionBody(open + close, "PLIB"), "");
    EXPECT_EQ(sectionBody(open + pattern(260) + close, "plib"), pattern(260));
    EXPECT_EQ(sectionBody(open + pattern(260), "PLIB"), "");
    EXPECT_EQ(sectionBody(close + open + pattern(10), "PLIB"), "");
    // The closing tag is looked for after the opening tag.
    EXPECT_EQ(sectionBody(close + open + pattern(125) + close, "PLIB"), pattern(125));
    EXPECT_EQ(sectionBody("Kuvo Cube AMP TEMPL><Kuvo Cube AMP TEMPL", "ATMP"), "");
}

// GLOB can be built but not read: even a well-formed section gives an empty body.
TEST_F(Sections, GlobalSectionIsNeverRead) {
    CurrentValues::setGlobalValue(0, 1);
    const std::string glob = buildSection("", "GLOB");
    EXPECT_EQ(sectionBody(glob, "GLOB"), "");
}

// A name may contain the 20 bytes of a closing tag. Name 3 starts at byte 150 of the body and the
// tag text 5 bytes later, so a reader that stopped at the first match would return 155 bytes in
// place of 5000.
TEST_F(Sections, TagTextInsideANameCannotCutASectionShort) {
    fillPresetBank(Bank::User);
    UnitData::renamePreset(Bank::User, 3, "evil <Kuvo Cube PRNM USER name");
    const std::string names = buildSection("", "UPNB");
    const std::string body = sectionBody(names, "UPNB");
    ASSERT_EQ(body.size(), 5000u);
    EXPECT_EQ(body.substr(150, 50), Library::paddedName("evil <Kuvo Cube PRNM USER name", 50));

    // Library bodies have no fixed length to go by. The tag text lies at bytes 76 and 201 (74 data
    // bytes, then "a "), neither of which is the end of a 125-byte record. The same item filed
    // twice counts as two records, hence 250.
    auto item = newPresetRecord();
    item->Data = pattern(74);
    item->Name = "a <Kuvo Cube PRESETLIB in a name";
    ASSERT_TRUE(Library::fileRecord(item, 0));
    ASSERT_TRUE(Library::fileRecord(item, 0));
    EXPECT_EQ(sectionBody(buildSection("", "PLIB"), "PLIB").size(), 250u);
}

TEST_F(Sections, BuildingNameAndGlobalSections) {
    fillPresetBank(Bank::User);
    UnitData::renamePreset(Bank::User, 0, "ROCK 1");
    UnitData::renamePreset(Bank::User, 1, std::string(60, 'x'));
    const std::string names = buildSection("", "UPNB");
    // 100 names of 50 bytes and the two tags. Short names are filled with spaces and long ones
    // cut, so name i always starts at 20 + 50 * i.
    ASSERT_EQ(names.size(), 5040u);
    EXPECT_EQ(names.substr(20, 50), "ROCK 1" + std::string(44, ' '));
    EXPECT_EQ(names.substr(70, 50), std::string(50, 'x'));
    EXPECT_EQ(buildSection("", "upnb"), names);

    // The values run from 1 to 241, so they differ and each fits in one byte; the block is 16
    // bytes, which with the tags makes 56.
    for (int i = 0; i < 16; ++i) CurrentValues::setGlobalValue(i, i * 16 + 1);
    CurrentValues::setGlobalValue(16, 99);  // not part of the block
    const std::string glob = buildSection("", "GLOB");
    ASSERT_EQ(glob.size(), 56u);
    EXPECT_EQ(glob.substr(0, 20), "Kuvo Cube GLOBAL ST>");
    // 241 is above 127, so where char is signed the plain byte would compare as -15.
    EXPECT_EQ(static_cast<uint8_t>(glob[20 + 15]), 241);
    EXPECT_EQ(glob.substr(36), "<Kuvo Cube GLOBAL ST");
}

TEST_F(Sections, EmptyTemplateSectionIsItsTwoTags) {
    EXPECT_EQ(buildSection("", "ATMP"), "Kuvo Cube AMP TEMPL><Kuvo Cube AMP TEMPL");
}

// The drum keys have tags, and their sections can be read, but building them gives nothing, not
// even the tags, just as for an unknown key.
TEST_F(Sections, KeysThatAreNotBuilt) {
    for (const char* key : {"USB", "FSB", "USNB", "FSNB", "XYZ", ""}) EXPECT_EQ(buildSection("", key), "") << key;
}

TEST_F(Sections, BuiltSectionsReadBackAsTheirBodies) {
    fillPresetBank(Bank::User);
    fillPresetBank(Bank::Factory);
    for (int k = 0; k < 10; ++k) {
        auto item = newPresetRecord();
        item->Data = pattern(74, k);
        item->Name = "item" + std::to_string(k);
        item->Category = k % 3;
        ASSERT_TRUE(Library::fileRecord(item, k % 3));
    }
    struct TemplateSection {
        int kind;
        const char* key;
        std::size_t len;
    };
    // A template record ends in a 50-byte name; the bytes before it differ by kind: 5 for ATMP, 4
    // for FTMP, 3 for DTMP and RTMP.
    for (TemplateSection t : {TemplateSection{2, "ATMP", 55}, TemplateSection{0, "FTMP", 54}, TemplateSection{3, "DTMP", 53}, TemplateSection{4, "RTMP", 53}}) {
        TemplateStore::setEntryCount(TemplateStore::kindNumbered(t.kind), 2);
        TemplateStore::storeEntry(TemplateStore::kindNumbered(t.kind), 0, pattern(t.len - 50, t.kind) + Library::paddedName("T", 50));
        TemplateStore::storeEntry(TemplateStore::kindNumbered(t.kind), 1, pattern(t.len - 50, t.kind + 1) + Library::paddedName("U", 50));
    }
    for (const char* key : {"UPB", "FPB", "UPNB", "FPNB", "PLIB", "ATMP", "FTMP", "DTMP", "RTMP"}) {
        SCOPED_TRACE(key);
        const std::string section = buildSection("", key);
        // The expected body is cut out by position alone, independent of the tag search in
        // sectionBody. The bytes put around the section below make that search find a tag that is
        // not at the start.
        const std::string body = section.substr(20, section.size() - 40);
        EXPECT_EQ(sectionBody("xx" + section + "yy", key), body);
        // Without this, a section that was built empty and one that failed to read would compare
        // equal.
        EXPECT_FALSE(body.empty());
    }
    EXPECT_EQ(buildSection("", "FPB").substr(20, 74), pattern(74, 100));
    EXPECT_EQ(buildSection("", "ATMP").size(), 40u + 2 * 55);
}

// A section written as it is made is the section built whole, for every
// key, a library larger than a block of the save in blocks too (records
// made in the block and records across its end); a key that is not built
// writes nothing.
TEST_F(Sections, WrittenSectionsAreTheBuiltOnes) {
    fillPresetBank(Bank::User);
    fillPresetBank(Bank::Factory);
    // The division rounds down, which loses less than two records over the two blocks; the 7 extra
    // ones more than make up for it, so the library runs past two blocks.
    const std::size_t items = AtomicFile::BlockSink::kBlockSize / SectionFiles::kLibraryRecordLen * 2 + 7;
    for (std::size_t k = 0; k < items; ++k) {
        auto item = newPresetRecord();
        // Short, whole and over-long bytes and names, each padded or cut.
        item->Data = pattern(k % 5 == 4 ? 80 : 74 - k % 3, static_cast<int>(k));
        // Data and name lengths follow different cycles (5 and 3 against 7), so the short, whole
        // and long forms meet in many combinations. Item 4 has 80 data bytes and is cut to 74,
        // item 2 has 72 and gets two more, item 6 has a 60-byte name.
        item->Name = k % 7 == 6 ? std::string(60, static_cast<char>('a' + k % 26)) : "item" + std::to_string(k);
        item->Category = static_cast<int32_t>(k % 32);
        ASSERT_TRUE(Library::fileRecord(item, static_cast<int32_t>(k % 32)));
    }
    TemplateStore::setEntryCount(TemplateKind::Amp, 2);
    TemplateStore::storeEntry(TemplateKind::Amp, 0, pattern(5) + Library::paddedName("T", 50));
    TemplateStore::storeEntry(TemplateKind::Amp, 1, std::string(70, 'w'));
    CurrentValues::setGlobalValue(3, 9);
    const std::string path = coretest::scratch() + "section";
    for (const char* key :
         {"UPB", "FPB", "UPNB", "FPNB", "PLIB", "ATMP", "FTMP", "DTMP", "RTMP", "GLOB", "plib", "USB", "XYZ"}) {
        SCOPED_TRACE(key);
        bool known = false;
        // The callback runs within the save, so known is set by the time the save returns. The
        // save also succeeds when the key is not built and the callback writes nothing.
        ASSERT_TRUE(AtomicFile::saveFileInBlocks(
            path, [&](AtomicFile::BlockSink& out) { known = SectionFiles::writeSection(key, out); }));
        const std::string built = buildSection("", key);
        EXPECT_EQ(known, !built.empty());
        const std::string written = coretest::readAll(path);
        // The file holds one zero byte ahead of the section, so a key that is not built leaves a
        // file of length 1.
        EXPECT_EQ(written.size(), 1 + built.size());
        // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not both texts
        // in full.
        EXPECT_TRUE(written == std::string(1, '\0') + built) << "written and built differ";
    }
}

// A bad record must keep its place, or those behind it would shift. Data is filled with zero
// bytes, names with spaces, and an empty slot is written as a blank record in both sections.
// Record 3, at 3 * 74 = 222, shows that the neighbours are untouched.
TEST_F(Sections, BadRecordsArePaddedOrCutToTheirLength) {
    fillPresetBank(Bank::User);
    const auto& bank = UnitData::presetBanks()[Bank::User];
    UnitData::updatePreset(Bank::User, 0, pattern(70), bank[0]->Name);
    UnitData::updatePreset(Bank::User, 1, pattern(80), bank[1]->Name);
    UnitData::storePreset(Bank::User, 2, nullptr);
    const std::string section = buildSection("", "UPB");
    ASSERT_EQ(section.size(), 7440u);
    const std::string body = sectionBody(section, "UPB");
    ASSERT_EQ(body.size(), 7400u);
    EXPECT_EQ(body.substr(0, 74), pattern(70) + std::string(4, '\0'));
    EXPECT_EQ(body.substr(74, 74), pattern(80).substr(0, 74));
    EXPECT_EQ(body.substr(148, 74), std::string(74, '\0'));
    EXPECT_EQ(body.substr(222, 74), pattern(74, 3));
    EXPECT_EQ(buildSection("", "UPNB").substr(20 + 100, 50), std::string(50, ' '));

    TemplateStore::setEntryCount(TemplateKind::Delay, 2);
    // "abc" fills just the 3 data bytes of a delay template, so the whole name is padding.
    TemplateStore::storeEntry(TemplateKind::Delay, 0, "abc");
    TemplateStore::storeEntry(TemplateKind::Delay, 1, std::string(60, 'z'));
    const std::string delayTemplates = buildSection("", "DTMP");
    ASSERT_EQ(delayTemplates.size(), 40u + 2 * 53);
    EXPECT_EQ(delayTemplates.substr(20, 53), "abc" + std::string(50, ' '));
    EXPECT_EQ(delayTemplates.substr(73, 53), std::string(53, 'z'));
}

// The count is held to 1001 entries, and those never stored are still written at their full 53
// bytes.
TEST_F(Sections, TemplateCountBeyondTheStoreIsHeldToIt) {
    TemplateStore::setEntryCount(TemplateKind::Reverb, 5000);
    EXPECT_EQ(buildSection("", "RTMP").size(), 40u + 1001u * 53u);
}
