#include "ResetAll.h"
#include "core/Library.h"
#include "core/SectionFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

using SectionFiles::loadLibraryText;
using SectionFiles::buildSection;
using Library::categorySizes;
using Library::paddedName;
using Library::categoryItems;

namespace {

class LibraryRecords : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

const std::string kOpen = "Kuvo Cube PRESETLIB>";
const std::string kClose = "<Kuvo Cube PRESETLIB";

std::string record(int category, char fill = 'd', const std::string& name = "NAME") {
    return std::string(74, fill) + paddedName(name, 50) + static_cast<char>(category);
}

void add(int cat, const std::string& data, const std::string& name, int ownCategory) {
    auto p = newPresetRecord();
    p->Data = data;
    p->Name = name;
    p->Category = ownCategory;
    ASSERT_TRUE(Library::fileRecord(p, cat));
}

}  // namespace

TEST(PaddedNameTest, PadsOrCuts) {
    EXPECT_EQ(paddedName("ROCK", 6), "ROCK  ");
    EXPECT_EQ(paddedName("ABCDEFGH", 6), "ABCDEF");
    EXPECT_EQ(paddedName("", 3), "   ");
    EXPECT_EQ(paddedName("x", 0), "");
    EXPECT_EQ(paddedName(std::string(60, 'a'), 50).size(), 50u);
}

TEST_F(LibraryRecords, WholeRecordsOnly) {
    struct Case {
        std::size_t bodyLen;
        int items;
    };
    for (Case c : {Case{0, 0}, Case{124, 0}, Case{125, 1}, Case{250, 2}, Case{260, 2}}) {
        SCOPED_TRACE(c.bodyLen);
        Library::reset();
        std::string body;
        while (body.size() < c.bodyLen) body += record(0);
        body.resize(c.bodyLen);
        EXPECT_EQ(loadLibraryText(kOpen + body + kClose), 0);
        EXPECT_EQ(categorySizes()[0], c.items);
        EXPECT_TRUE(SectionFiles::libraryTextLoaded());
    }
}

TEST_F(LibraryRecords, TextWithoutALibrarySetsTheFlagOnly) {
    EXPECT_FALSE(SectionFiles::libraryTextLoaded());
    loadLibraryText("Kuvo Cube PRST USER>whatever");
    EXPECT_TRUE(SectionFiles::libraryTextLoaded());
    for (int c = 0; c < 32; ++c) EXPECT_EQ(categorySizes()[c], 0);
}

TEST_F(LibraryRecords, RecordsJoinTheirCategoryBehindItsItems) {
    add(5, std::string(74, 'a'), "OLD", 5);
    const std::string text = "junk" + kOpen + record(5, 'b', "NEW") + record(0, 'c', "ZERO") + kClose;
    loadLibraryText(text);
    ASSERT_EQ(categorySizes()[5], 2);
    EXPECT_EQ(categoryItems()[5][0]->Name, "OLD");
    EXPECT_EQ(categoryItems()[5][1]->Data, std::string(74, 'b'));
    EXPECT_EQ(categoryItems()[5][1]->Name, "NEW" + std::string(47, ' '));
    EXPECT_EQ(categoryItems()[5][1]->Category, 5);
    EXPECT_FALSE(categoryItems()[5][1]->SpareFlag);
    EXPECT_EQ(categorySizes()[0], 1);
    loadLibraryText(text);  // the same file again doubles what it adds
    EXPECT_EQ(categorySizes()[5], 3);
    EXPECT_EQ(categorySizes()[0], 2);
}

TEST_F(LibraryRecords, BuildingWalksCategoriesAndKeepsEachItemsCategory) {
    add(0, std::string(74, '1'), "ONE", 0);
    add(0, std::string(74, '2'), "TWO", 0);
    add(2, std::string(74, '3'), "THREE", 2);
    const std::string section = buildSection("", "PLIB");
    ASSERT_EQ(section.size(), 40u + 375u);
    const std::string body = section.substr(20, 375);
    EXPECT_EQ(body[124], 0);
    EXPECT_EQ(body[249], 0);
    EXPECT_EQ(body[374], 2);
    EXPECT_EQ(body.substr(0, 74), std::string(74, '1'));
    EXPECT_EQ(body.substr(74, 50), paddedName("ONE", 50));
    EXPECT_EQ(body.substr(250, 74), std::string(74, '3'));

    // The category byte is the item's own.
    Library::reset();
    add(1, "short", "MOVED", 7);  // padded to 74 bytes
    const std::string moved = buildSection("", "PLIB");
    ASSERT_EQ(moved.size(), 40u + 125u);
    Library::reset();
    loadLibraryText(moved);
    EXPECT_EQ(categorySizes()[1], 0);
    ASSERT_EQ(categorySizes()[7], 1);
    EXPECT_EQ(categoryItems()[7][0]->Data, "short" + std::string(69, '\0'));
}

TEST_F(LibraryRecords, BuildingCutsLongFieldsAndKeepsEveryRecordOfALargeLibraryInOrder) {
    // Data and names longer than their fields are cut, and a record never
    // runs into the next one; empty ones are padded.
    struct Case {
        std::string data, name, dataWritten, nameWritten;
    };
    const Case cases[] = {
        {std::string(80, 'L'), std::string(60, 'N'), std::string(74, 'L'), std::string(50, 'N')},
        {"", "", std::string(74, '\0'), std::string(50, ' ')},
        {std::string(74, 'x'), std::string(50, 'y'), std::string(74, 'x'), std::string(50, 'y')},
    };
    for (const Case& c : cases) {
        Library::reset();
        add(3, c.data, c.name, 3);
        add(3, std::string(74, 'z'), "NEXT", 3);
        const std::string body = buildSection("", "PLIB").substr(20);
        ASSERT_EQ(body.size(), 250u + 20u) << c.data.size();
        EXPECT_EQ(body.substr(0, 74), c.dataWritten);
        EXPECT_EQ(body.substr(74, 50), c.nameWritten);
        EXPECT_EQ(body[124], 3);
        EXPECT_EQ(body.substr(125, 74), std::string(74, 'z'));
    }

    // Some thousand records over several categories come out whole, each in
    // its place, and read back as they were.
    Library::reset();
    std::vector<std::pair<int, std::string>> filed;
    for (int i = 0; i < 2100; ++i) {
        const int cat = (i * 7) % 32;
        const std::string name = "P" + std::to_string(i);
        add(cat, std::string(74, static_cast<char>('a' + i % 26)), name, cat);
        filed.emplace_back(cat, name);
    }
    const std::string section = buildSection("", "PLIB");
    ASSERT_EQ(section.size(), 40u + 2100u * 125u);
    Library::reset();
    EXPECT_EQ(loadLibraryText(section), 0);
    std::array<int, 32> next{};
    for (const auto& [cat, name] : filed) {
        ASSERT_LT(next[cat], categorySizes()[cat]);
        EXPECT_EQ(categoryItems()[cat][next[cat]++]->Name, paddedName(name, 50));
    }
}

TEST_F(LibraryRecords, EmptyLibraryIsFortyBytesAndLoadsNothing) {
    const std::string section = buildSection("", "PLIB");
    EXPECT_EQ(section, kOpen + kClose);
    EXPECT_EQ(loadLibraryText(section), 0);
    for (int c = 0; c < 32; ++c) EXPECT_EQ(categorySizes()[c], 0);
}

TEST_F(LibraryRecords, RecordsWithoutAPlaceAreSkippedAndCounted) {
    std::string body = record(32) + record(3) + record(255) + record(31);
    EXPECT_EQ(loadLibraryText(kOpen + body + kClose), 2);
    EXPECT_EQ(categorySizes()[3], 1);
    EXPECT_EQ(categorySizes()[31], 1);

    for (int i = 0; i < Library::kItemsPerCategory - 1; ++i) add(4, std::string(74, 'o'), "FILLER", 4);
    EXPECT_EQ(loadLibraryText(kOpen + record(4, 'p') + record(4, 'q') + record(4, 'r') + kClose), 2);
    EXPECT_EQ(categorySizes()[4], 5001);
    EXPECT_EQ(categoryItems()[4][5000]->Data, std::string(74, 'p'));
}

namespace {

// The store's items, in order, with their bytes.
std::vector<std::string> storeItems() {
    std::vector<std::string> items;
    for (int c = 0; c < Library::kCategories; ++c)
        for (int i = 0; i < categorySizes()[c]; ++i) {
            const PresetRef& p = categoryItems()[c][i];
            items.push_back(std::to_string(c) + ":" + std::string(p->Data) + std::string(p->Name) + ":" +
                            std::to_string(p->Category));
        }
    return items;
}

// Hands text to a reader in pieces of at most n new bytes, as a file is read.
SectionFiles::LibraryReader readInPiecesOf(const std::string& text, std::size_t n) {
    SectionFiles::LibraryReader reader;
    std::string held;
    for (std::size_t at = 0; !reader.done();) {
        held += text.substr(at, n);
        at = std::min(text.size(), at + n);
        const bool end = at == text.size();
        held.erase(0, reader.take(held, end));
        if (end) break;
    }
    return reader;
}

}  // namespace

TEST_F(LibraryRecords, ReadingInPiecesFilesWhatTheWholeTextFiles) {
    std::mt19937 random(7u);
    std::string randomRecords;
    while (randomRecords.size() < 40 * 125) randomRecords += static_cast<char>(random() & 0xff);
    std::string tagInData = record(4, 'q', "TAGDATA");
    tagInData.replace(30, kClose.size(), kClose);
    const std::vector<std::string> sound = {
        kOpen + kClose,
        std::string(1, '\0') + kOpen + record(0) + record(31, 'e', "LAST") + kClose,
        "junk" + kOpen.substr(0, 9) + kOpen + record(3, 'a', "x " + kClose) + tagInData + kClose + kOpen + record(5) +
            kClose,
        kOpen + record(2) + record(40) + record(7) + record(255) + kClose,
    };
    const std::vector<std::string> damaged = {
        "",
        kOpen + record(2),
        kOpen + record(2) + kClose.substr(0, 19),
        kOpen + record(2) + "x" + kClose,
        record(2) + kClose,
        kClose + record(2) + kOpen,
        // Out of step, though the closing tag falls where a record ends.
        kOpen + record(2) + record(40) + record(41) + record(3) + kClose,
        kOpen + randomRecords + kClose,
    };
    for (std::size_t n : {1u, 2u, 19u, 20u, 21u, 124u, 125u, 126u, 145u, 4096u}) {
        SCOPED_TRACE(n);
        for (const std::string& text : sound) {
            SCOPED_TRACE(text.size());
            resetAll();
            add(3, std::string(74, 'o'), "OLD", 3);
            const int32_t skipped = loadLibraryText(text);
            const auto whole = storeItems();
            resetAll();
            add(3, std::string(74, 'o'), "OLD", 3);
            const auto reader = readInPiecesOf(text, n);
            EXPECT_TRUE(reader.done());
            EXPECT_EQ(reader.skipped(), skipped);
            EXPECT_EQ(storeItems(), whole);
        }
        for (const std::string& text : damaged) {
            SCOPED_TRACE(text.size());
            resetAll();
            add(3, std::string(74, 'o'), "OLD", 3);
            const auto before = storeItems();
            auto reader = readInPiecesOf(text, n);
            EXPECT_FALSE(reader.done());
            reader.undo();
            EXPECT_EQ(storeItems(), before);
        }
    }
}

// A holding reader (the one that reads on a thread of its own) files nothing
// while it reads; fileHeld then files what a reading of the whole text files
// and skips the same records, whether the store was empty (the held
// categories become the store at once) or held items already (its records
// are filed one by one, a full category refusing the rest).
TEST_F(LibraryRecords, AHoldingReaderFilesOnlyWhenAskedWhatTheWholeTextFiles) {
    std::string many;  // more records than a block of the record maker holds
    for (int i = 0; i < 700; ++i) many += record(i % 7 == 0 ? 3 : i % 32, char('a' + i % 26), "M" + std::to_string(i));
    const std::vector<std::string> texts = {
        kOpen + kClose,
        kOpen + record(3, 'a', "A") + record(40) + record(3, 'b', "B") + record(31, 'e', "LAST") + record(255) + kClose,
        "junk" + kOpen + many + kClose + "after",
    };
    struct Before {
        const char* what;
        int oldItems;  // items in category 3 before the read
    };
    for (const Before& before : {Before{"an empty store", 0}, Before{"one item", 1},
                                 Before{"one place left", Library::kItemsPerCategory - 1}}) {
        SCOPED_TRACE(before.what);
        auto prepare = [&] {
            resetAll();
            for (int i = 0; i < before.oldItems; ++i) add(3, std::string(74, 'o'), "OLD", 3);
        };
        for (const std::string& text : texts) {
            SCOPED_TRACE(text.size());
            prepare();
            const int32_t skipped = loadLibraryText(text);
            const auto whole = storeItems();
            prepare();
            const auto held = storeItems();
            SectionFiles::LibraryReader reader(SectionFiles::LibraryReader::Filing::Holding);
            reader.expect(text.size());
            std::string pending;
            for (std::size_t at = 0; at < text.size() && !reader.done(); at += 4096) {
                pending += text.substr(at, 4096);
                pending.erase(0, reader.take(pending, at + 4096 >= text.size()));
            }
            ASSERT_TRUE(reader.done());
            EXPECT_EQ(storeItems(), held) << "nothing filed while it reads";
            EXPECT_EQ(reader.fileHeld(), skipped);
            EXPECT_EQ(storeItems(), whole);
        }
    }
}

// A writer that goes faster than the thread making the pages overtakes it:
// the chunks it comes to first become its own, and it waits only for the
// chunk the maker is in. No byte it wrote may be lost to the maker, whether
// it writes every byte, leaps ahead (overtaking the maker at once), writes
// only the first byte of each page (the one the maker writes) two chunks at
// a time, starts once the maker is done, or never writes at all. No byte
// written is 0, which the maker writes.
TEST(PresentMemoryTest, KeepsEveryByteWrittenWhileItsPagesAreMade) {
    constexpr std::size_t kBytes = std::size_t(24) << 20;
    constexpr std::size_t kRecord = 136;  // a record's size, across page and chunk ends
    auto byteAt = [](std::size_t i) { return static_cast<char>((i * 7 + i / 4096) | 1); };
    struct Case {
        const char* name;
        std::size_t stride;  // from one written block to the next; 0: no writes
        std::size_t block;
        bool pageStartsOnly;  // of each block, only the first byte of each page
        bool afterTheMaker;
        int rounds;
    };
    constexpr std::size_t kTwoChunks = 128 * 1024;
    for (const Case& c : {Case{"every byte", kRecord, kRecord, false, false, 1},
                          Case{"leaps", 300 * 1024 + kRecord, kRecord, false, false, 1},
                          Case{"page starts, two chunks at a time", kTwoChunks, kTwoChunks, true, false, 20},
                          Case{"every byte once the pages are made", kRecord, kRecord, false, true, 1},
                          Case{"no writes", 0, 0, false, false, 1}}) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < c.rounds; ++round) {
            PresentMemory memory(kBytes);
            if (c.stride == 0) continue;
            if (c.afterTheMaker) memory.settle();
            char* bytes = static_cast<char*>(memory.data());
            for (std::size_t at = 0; at < kBytes; at += c.stride) {
                const std::size_t end = std::min(at + c.block, kBytes);
                memory.reach(end);
                for (std::size_t i = at; i < end; i += c.pageStartsOnly ? 4096 : 1) bytes[i] = byteAt(i);
            }
            memory.settle();
            std::size_t wrong = 0;
            for (std::size_t at = 0; at < kBytes; at += c.stride)
                for (std::size_t i = at; i < std::min(at + c.block, kBytes); i += c.pageStartsOnly ? 4096 : 1)
                    wrong += bytes[i] != byteAt(i);
            EXPECT_EQ(wrong, 0u) << "round " << round;
        }
    }
}
