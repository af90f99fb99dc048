// The library store: filing, deleting, the drag buffer, the content test and
// what the library window shows of a category.
#include "LibraryTest.h"
#include "core/CategoryNames.h"
#include "core/Selection.h"

using namespace Library;
using librarytest::fill;
using librarytest::preset;

namespace {

// window.log holds the calls made on the window as text, such as "count 7 (1)", in order. An empty
// log therefore proves that nothing was shown.
class Store : public librarytest::LibraryTest {};

// Sizes one byte to either side of 74 pin the check to exactly that length. Both ways of filing
// must refuse, and a refusal touches neither the counts nor the window.
TEST_F(Store, OnlyA74BytePresetIsFiled) {
    struct Case {
        const char* what;
        PresetRef item;
    };
    const Case cases[] = {
        {"absent", nullptr},
        {"empty Data", preset('a', "EMPTY", 0, 0)},
        {"73 bytes", preset('a', "SHORT", 0, 73)},
        {"75 bytes", preset('a', "LONG", 0, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(addToCategory(c.item, 0));
        EXPECT_FALSE(addToCategoryQuietly(c.item, 2));
        EXPECT_EQ(categorySizes()[0], 0);
        EXPECT_EQ(categorySizes()[2], 0);
        EXPECT_TRUE(window.log.empty());
    }
}

// Valid categories run from 0 to 31, so -1 and 32 are the nearest wrong ones. Among the indexes, 2
// is just past the two items filed and 5001 just past the last slot a category has.
TEST_F(Store, CategoryOrIndexOutOfRangeDoesNothing) {
    fill(0, 2);
    for (int32_t cat : {-1, 32}) {
        SCOPED_TRACE(cat);
        EXPECT_FALSE(addToCategory(preset('a'), cat));
        removeFromCategory(0, cat);
        removeFromCategoryQuietly(0, cat);
        showCategory(cat);
    }
    for (int32_t index : {-1, 2, 5001}) {
        removeFromCategory(index, 0);
        removeFromCategoryQuietly(index, 0);
    }
    EXPECT_EQ(categorySizes()[0], 2);
    EXPECT_EQ(Selection::currentCategory(), 0);
    EXPECT_TRUE(window.log.empty());
}

TEST_F(Store, FilingIntoTheCurrentCategoryRebuildsTheList) {
    fill(4, 2);
    showCategory(4);
    window.log.clear();
    auto source = preset('n', "NEWONE", 9);
    ASSERT_TRUE(addToCategory(source, 4));

    ASSERT_EQ(window.rows.size(), 3u);
    // The number shown counts from 1 and is padded, while the index kept with the row counts from
    // 0: the third item has "003" and "2".
    EXPECT_EQ(window.rows[2].number, "003");
    EXPECT_EQ(window.rows[2].name, "NEWONE");
    EXPECT_EQ(window.rows[2].index, "2");
    EXPECT_EQ(window.catNu[4], "(3)");
    EXPECT_EQ(window.log.front(), "style 0 plain 12");  // a whole redisplay, list cleared first
    // A copy of its own, filed under the target category.
    const PresetRef& item = categoryItems()[4][2];
    EXPECT_NE(item, source);
    EXPECT_EQ(item->Category, 4);
    EXPECT_EQ(item->Data, source->Data);
    // Changing the source afterwards shows that the filed record shares nothing with it.
    source->Name = "CHANGED";
    EXPECT_EQ(item->Name, "NEWONE");
}

TEST_F(Store, FilingIntoAnotherCategoryWritesOnlyItsCountLabel) {
    fill(0, 1);
    showCategory(0);
    window.log.clear();
    ASSERT_TRUE(addToCategory(preset('z', "OTHER", 0), 7));
    // The one entry proves that the list on display was not rebuilt.
    EXPECT_EQ(window.log, std::vector<std::string>{"count 7 (1)"});
    EXPECT_EQ(window.rows.size(), 1u);
    EXPECT_EQ(categoryItems()[7][0]->Category, 7);
    EXPECT_EQ(Selection::currentCategory(), 0);
}

TEST_F(Store, DeletingClosesTheGap) {
    addToCategoryQuietly(preset('a', "FIRST"), 3);
    addToCategoryQuietly(preset('b', "SECOND"), 3);
    addToCategoryQuietly(preset('c', "THIRD"), 3);
    showCategory(3);
    removeFromCategory(0, 3);
    ASSERT_EQ(categorySizes()[3], 2);
    EXPECT_EQ(categoryItems()[3][0]->Name, "SECOND");
    EXPECT_EQ(categoryItems()[3][1]->Name, "THIRD");
    // After the two later items move down to slots 0 and 1, the old last slot must be emptied, or
    // it would go on holding THIRD a second time.
    EXPECT_FALSE(categoryItems()[3][2]);
    EXPECT_EQ(window.catNu[3], "(2)");
    ASSERT_EQ(window.rows.size(), 2u);
    EXPECT_EQ(window.rows[0].name, "SECOND");
    EXPECT_EQ(window.rows[0].index, "0");
}

TEST_F(Store, DeletingWithoutRedisplayShowsNothing) {
    fill(3, 2);
    showCategory(3);
    window.log.clear();
    // The store drops to one item without any call to the window, so bringing the display up to
    // date is left to the caller.
    removeFromCategoryQuietly(1, 3);
    EXPECT_EQ(categorySizes()[3], 1);
    EXPECT_TRUE(window.log.empty());
    // Deleting from a category not shown writes its count label only.
    fill(8, 1);
    removeFromCategory(0, 8);
    EXPECT_EQ(window.log, std::vector<std::string>{"count 8 -"});
}

TEST_F(Store, DeletingTheOnlyItemLeavesAnEmptyList) {
    fill(0, 1);
    showCategory(0);
    removeFromCategory(0, 0);
    EXPECT_TRUE(window.rows.empty());
    EXPECT_EQ(window.height, 18);
    EXPECT_FALSE(window.scrollBar);
    EXPECT_EQ(window.catNu[0], "-");
}

TEST_F(Store, ShowingACategoryRunsItsStepsInOrder) {
    addToCategoryQuietly(preset('a', "ONE"), 26);
    addToCategoryQuietly(preset('b', "TWO"), 26);
    showCategory(26);
    std::vector<std::string> expected;
    // Every category label goes back to plain before the chosen one turns bold, so the previously
    // bold one need not be known.
    for (int i = 0; i < 32; ++i) expected.push_back("style " + std::to_string(i) + " plain 12");
    // The list is hidden before it is cleared and shown again only after its height is set. Two
    // rows give 2 * 16 + 18 = 50.
    const std::vector<std::string> rest = {"style 26 bold 13", "hide", "arrow 487", "clear",
                                           "count 26 (2)",     "height 50", "show"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(Selection::currentCategory(), 26);
    ASSERT_EQ(window.rows.size(), 2u);
    EXPECT_EQ(window.rows[1].number, "002");
    EXPECT_EQ(window.rows[1].name, "TWO");
    EXPECT_EQ(window.rows[1].index, "1");
    EXPECT_TRUE(window.listVisible);
}

TEST_F(Store, ListHeightAndScrollBar) {
    struct Case {
        int items, height;
        bool bar;
    };
    // The height is 16 per row plus 18, at most 486: 29 items give 482 and need no bar, while 30
    // would give 498, so the height stops at 486 and the scroll bar appears.
    for (Case c : {Case{0, 18, false}, Case{29, 482, false}, Case{30, 486, true}, Case{5001, 486, true}}) {
        SCOPED_TRACE(c.items);
        // fill() adds to what is there, so each case needs an empty store.
        Library::reset();
        fill(1, c.items);
        showCategory(1);
        EXPECT_EQ(window.height, c.height);
        EXPECT_EQ(window.scrollBar, c.bar);
    }
}

TEST_F(Store, NumberColumnHasAtLeastThreeDigits) {
    fill(2, 1000);
    showCategory(2);
    ASSERT_EQ(window.rows.size(), 1000u);
    EXPECT_EQ(window.rows[0].number, "001");
    EXPECT_EQ(window.rows[41].number, "042");
    // Three digits are a minimum, not a limit: the thousandth row is not cut.
    EXPECT_EQ(window.rows[999].number, "1000");
    EXPECT_EQ(window.rows[999].index, "999");
}

TEST_F(Store, CountLabelsOfAllCategories) {
    fill(0, 7);
    fill(31, 120);
    showCategoryCounts();
    EXPECT_EQ(window.catNu[0], "(7)");
    EXPECT_EQ(window.catNu[31], "(120)");
    EXPECT_EQ(window.catNu[15], "-");
    // One label write for each of the 32 categories, empty ones included, and no call that touches
    // the list.
    EXPECT_EQ(window.log.size(), 32u);
}

TEST_F(Store, CheckYesTellsOnceWhenTheLibraryIsEmpty) {
    EXPECT_FALSE(checkNotEmpty());
    EXPECT_EQ(main.messages, std::vector<std::string>{"Nothing in the Library!"});
    main.messages.clear();
    // A single item in a category other than the current one is enough to count as not empty.
    fill(30, 1);
    EXPECT_TRUE(checkNotEmpty());
    EXPECT_TRUE(main.messages.empty());
}

TEST_F(Store, DragBufferTakesCopiesUpToItsSize) {
    // A null preset is refused and takes up no entry.
    EXPECT_FALSE(Clipboards::dragPreset(nullptr));
    EXPECT_EQ(Clipboards::draggedPresets().size(), 0u);

    auto source = preset('d', "DRAGME", 12);
    ASSERT_TRUE(Clipboards::dragPreset(source));
    ASSERT_EQ(Clipboards::draggedPresets().size(), 1u);
    const PresetRef& copy = Clipboards::draggedPresets()[0];
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->Data, source->Data);
    EXPECT_EQ(copy->Name, "DRAGME");
    // The copy keeps the source's category, unlike addToCategory(), which writes the target's into
    // its copy.
    EXPECT_EQ(copy->Category, 12);

    while (Clipboards::draggedPresets().size() < Clipboards::kDragEntries - 1) Clipboards::dragPreset(source);
    // The loop stops one entry short, so this call takes the last place and the next one is
    // refused.
    EXPECT_TRUE(Clipboards::dragPreset(source));
    EXPECT_EQ(Clipboards::draggedPresets().size(), Clipboards::kDragEntries);
    EXPECT_FALSE(Clipboards::dragPreset(source));
    EXPECT_EQ(Clipboards::draggedPresets().size(), Clipboards::kDragEntries);
}

TEST_F(Store, FullCategoryTakesNoMore) {
    CategoryNames::rename(6, "Chords");
    // One below the limit: slots 0 to 4999 are taken and slot 5000 is still free.
    fill(6, kItemsPerCategory - 1);
    EXPECT_FALSE(isCategoryFull(6));
    ASSERT_TRUE(addToCategory(preset('l', "LAST"), 6));
    EXPECT_EQ(categoryItems()[6][5000]->Name, "LAST");
    EXPECT_TRUE(isCategoryFull(6));
    window.log.clear();

    EXPECT_FALSE(addToCategory(preset('m', "MORE"), 6));
    EXPECT_FALSE(addToCategoryQuietly(preset('m', "MORE"), 6));
    EXPECT_EQ(categorySizes()[6], kItemsPerCategory);
    EXPECT_TRUE(window.log.empty());
    // The caller counts what was refused and tells the user once.
    tellCategoryFull(6, 2);
    // The message uses the category's current name, here the renamed one, and the 2 is the count
    // handed in for the two refusals above.
    EXPECT_EQ(main.messages, std::vector<std::string>{"The category Chords is full (5001 presets); 2 not added."});

    // A delete from a full category stays within its slots and makes room.
    removeFromCategory(5000, 6);
    EXPECT_EQ(categorySizes()[6], 5000);
    EXPECT_FALSE(categoryItems()[6][5000]);
    removeFromCategory(0, 6);
    // fill() names its items P0, P1 and so on, so P1 in front means that everything moved down by
    // one. That leaves 4999 items, and AGAIN lands in slot 4999.
    EXPECT_EQ(categoryItems()[6][0]->Name, "P1");
    EXPECT_TRUE(addToCategory(preset('n', "AGAIN"), 6));
    EXPECT_EQ(categoryItems()[6][4999]->Name, "AGAIN");
}

// The section reader's filing: the record itself goes in, as it is, and
// nothing is shown; a record without a place is refused.
TEST_F(Store, ARecordIsFiledItselfWithItsOwnCategory) {
    // Category 9 and 20 bytes differ on purpose from the target category 4 and the 74 bytes that
    // addToCategory() insists on: fileRecord() neither corrects the one nor checks the other.
    const PresetRef record = preset('r', "READ", 9, 20);
    ASSERT_TRUE(fileRecord(record, 4));
    ASSERT_EQ(categorySizes()[4], 1);
    // Compares pointers: the same record, not a copy with equal contents.
    EXPECT_EQ(categoryItems()[4][0], record);
    EXPECT_EQ(record->Category, 9);
    EXPECT_EQ(record->Data.size(), 20u);
    EXPECT_TRUE(window.log.empty());

    fill(6, kItemsPerCategory);
    struct Case {
        const char* what;
        PresetRef record;
        int32_t cat;
    };
    const Case refused[] = {
        {"no record", nullptr, 4},
        {"below the categories", preset('s'), -1},
        {"above them", preset('s'), 32},
        {"a full category", preset('s'), 6},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fileRecord(c.record, c.cat));
    }
    EXPECT_EQ(categorySizes()[4], 1);
    EXPECT_EQ(categorySizes()[6], kItemsPerCategory);
    EXPECT_TRUE(window.log.empty());
}

// A rename reaches everyone who shares the item's record; an item that is
// not there changes nothing.
TEST_F(Store, AnItemIsUpdatedInPlace) {
    fill(3, 2);
    // A second owner of the record, as any other holder of the item would be. It sees the update
    // only if updateItem() writes into the record instead of replacing it.
    const PresetRef shared = categoryItems()[3][1];
    updateItem(3, 1, std::string(74, 'u'), "RENAMED");
    EXPECT_EQ(categoryItems()[3][1], shared);
    EXPECT_EQ(shared->Data, std::string(74, 'u'));
    EXPECT_EQ(shared->Name, "RENAMED");
    EXPECT_EQ(categoryItems()[3][0]->Name, "P0");

    // In turn: just past the two items, a negative index, a category on either side of the range,
    // and a valid category with nothing in it.
    const std::pair<int32_t, int32_t> absent[] = {{3, 2}, {3, -1}, {-1, 0}, {32, 0}, {4, 0}};
    for (const auto& [cat, index] : absent) updateItem(cat, index, "x", "x");
    EXPECT_EQ(categorySizes()[3], 2);
    EXPECT_EQ(categorySizes()[4], 0);
    EXPECT_EQ(categoryItems()[3][0]->Name, "P0");
    EXPECT_EQ(shared->Name, "RENAMED");
    EXPECT_TRUE(window.log.empty());
}

}  // namespace
