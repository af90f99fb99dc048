#include "ResetAll.h"
#include "core/L_File_load.h"
#include "core/Vorn_Lib_Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using L_File_load::PreloadLib;
using L_File_load::SetKuvoCubeData;
using Vorn_Lib_Module::LIB_SIZE;
using Vorn_Lib_Module::NameStr;
using Vorn_Lib_Module::VORN_LIB;

namespace {

class LibraryRecords : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

const std::string kOpen = "Kuvo Cube PRESETLIB>";
const std::string kClose = "<Kuvo Cube PRESETLIB";

std::string record(int category, char fill = 'd', const std::string& name = "NAME") {
    return std::string(74, fill) + NameStr(name, 50) + static_cast<char>(category);
}

void add(int cat, const std::string& data, const std::string& name, int ownCat) {
    auto p = newProg();
    p->Data = data;
    p->Name = name;
    p->Cat = ownCat;
    VORN_LIB[cat][LIB_SIZE[cat]++] = p;
}

}  // namespace

TEST(NameStrTest, PadsOrCuts) {
    EXPECT_EQ(NameStr("ROCK", 6), "ROCK  ");
    EXPECT_EQ(NameStr("ABCDEFGH", 6), "ABCDEF");
    EXPECT_EQ(NameStr("", 3), "   ");
    EXPECT_EQ(NameStr("x", 0), "");
    EXPECT_EQ(NameStr(std::string(60, 'a'), 50).size(), 50u);
}

TEST_F(LibraryRecords, WholeRecordsOnly) {
    struct Case {
        std::size_t bodyLen;
        int items;
    };
    for (Case c : {Case{0, 0}, Case{124, 0}, Case{125, 1}, Case{250, 2}, Case{260, 2}}) {
        SCOPED_TRACE(c.bodyLen);
        Vorn_Lib_Module::reset();
        std::string body;
        while (body.size() < c.bodyLen) body += record(0);
        body.resize(c.bodyLen);
        EXPECT_EQ(PreloadLib(kOpen + body + kClose), 0);
        EXPECT_EQ(LIB_SIZE[0], c.items);
        EXPECT_TRUE(L_File_load::PreloadLibDone);
    }
}

TEST_F(LibraryRecords, TextWithoutALibrarySetsTheFlagOnly) {
    EXPECT_FALSE(L_File_load::PreloadLibDone);
    PreloadLib("Kuvo Cube PRST USER>whatever");
    EXPECT_TRUE(L_File_load::PreloadLibDone);
    for (int c = 0; c < 32; ++c) EXPECT_EQ(LIB_SIZE[c], 0);
}

TEST_F(LibraryRecords, RecordsJoinTheirCategoryBehindItsItems) {
    add(5, std::string(74, 'a'), "OLD", 5);
    const std::string text = "junk" + kOpen + record(5, 'b', "NEW") + record(0, 'c', "ZERO") + kClose;
    PreloadLib(text);
    ASSERT_EQ(LIB_SIZE[5], 2);
    EXPECT_EQ(VORN_LIB[5][0]->Name, "OLD");
    EXPECT_EQ(VORN_LIB[5][1]->Data, std::string(74, 'b'));
    EXPECT_EQ(VORN_LIB[5][1]->Name, "NEW" + std::string(47, ' '));
    EXPECT_EQ(VORN_LIB[5][1]->Cat, 5);
    EXPECT_FALSE(VORN_LIB[5][1]->NX);
    EXPECT_EQ(LIB_SIZE[0], 1);
    PreloadLib(text);  // the same file again doubles what it adds
    EXPECT_EQ(LIB_SIZE[5], 3);
    EXPECT_EQ(LIB_SIZE[0], 2);
}

TEST_F(LibraryRecords, BuildingWalksCategoriesAndKeepsEachItemsCategory) {
    add(0, std::string(74, '1'), "ONE", 0);
    add(0, std::string(74, '2'), "TWO", 0);
    add(2, std::string(74, '3'), "THREE", 2);
    const std::string section = SetKuvoCubeData("", "PLIB");
    ASSERT_EQ(section.size(), 40u + 375u);
    const std::string body = section.substr(20, 375);
    EXPECT_EQ(body[124], 0);
    EXPECT_EQ(body[249], 0);
    EXPECT_EQ(body[374], 2);
    EXPECT_EQ(body.substr(0, 74), std::string(74, '1'));
    EXPECT_EQ(body.substr(74, 50), NameStr("ONE", 50));
    EXPECT_EQ(body.substr(250, 74), std::string(74, '3'));

    // The category byte is the item's own.
    Vorn_Lib_Module::reset();
    add(1, std::string(74, 'x'), "MOVED", 7);
    Vorn_Lib_Module::VORN_LIB[1][0]->Data = "short";  // padded to 74 bytes
    const std::string moved = SetKuvoCubeData("", "PLIB");
    ASSERT_EQ(moved.size(), 40u + 125u);
    Vorn_Lib_Module::reset();
    PreloadLib(moved);
    EXPECT_EQ(LIB_SIZE[1], 0);
    ASSERT_EQ(LIB_SIZE[7], 1);
    EXPECT_EQ(VORN_LIB[7][0]->Data, "short" + std::string(69, '\0'));
}

TEST_F(LibraryRecords, EmptyLibraryIsFortyBytesAndLoadsNothing) {
    const std::string section = SetKuvoCubeData("", "PLIB");
    EXPECT_EQ(section, kOpen + kClose);
    EXPECT_EQ(PreloadLib(section), 0);
    for (int c = 0; c < 32; ++c) EXPECT_EQ(LIB_SIZE[c], 0);
}

TEST_F(LibraryRecords, RecordsWithoutAPlaceAreSkippedAndCounted) {
    std::string body = record(32) + record(3) + record(255) + record(31);
    EXPECT_EQ(PreloadLib(kOpen + body + kClose), 2);
    EXPECT_EQ(LIB_SIZE[3], 1);
    EXPECT_EQ(LIB_SIZE[31], 1);

    LIB_SIZE[4] = Vorn_Lib_Module::kItemsPerCategory - 1;
    EXPECT_EQ(PreloadLib(kOpen + record(4, 'p') + record(4, 'q') + record(4, 'r') + kClose), 2);
    EXPECT_EQ(LIB_SIZE[4], 5001);
    EXPECT_EQ(VORN_LIB[4][5000]->Data, std::string(74, 'p'));
}

namespace {

// The store's items, in order, with their bytes.
std::vector<std::string> storeItems() {
    std::vector<std::string> items;
    for (int c = 0; c < Vorn_Lib_Module::kCategories; ++c)
        for (int i = 0; i < LIB_SIZE[c]; ++i) {
            const ProgRef& p = VORN_LIB[c][i];
            items.push_back(std::to_string(c) + ":" + std::string(p->Data) + std::string(p->Name) + ":" +
                            std::to_string(p->Cat));
        }
    return items;
}

// Hands text to a reader in pieces of at most n new bytes, as a file is read.
L_File_load::LibraryReader readInPiecesOf(const std::string& text, std::size_t n) {
    L_File_load::LibraryReader reader;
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
    };
    for (std::size_t n : {1u, 2u, 19u, 20u, 21u, 124u, 125u, 126u, 145u, 4096u}) {
        SCOPED_TRACE(n);
        for (const std::string& text : sound) {
            SCOPED_TRACE(text.size());
            resetAll();
            add(3, std::string(74, 'o'), "OLD", 3);
            const int32_t skipped = PreloadLib(text);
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
