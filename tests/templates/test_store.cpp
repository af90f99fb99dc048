// The template kinds, showing a kind's window, list editing and list display.
#include "TemplateTest.h"

#include "app/Wiring.h"

using namespace Templates;
using templatetest::data;
using templatetest::entry;
using templatetest::stored;

namespace {

class Store : public templatetest::TemplateFixture {};

std::string pad(const std::string& name) { return Library::paddedName(name, 50); }

}  // namespace

TEST_F(Store, DataLengthsAreFilledBeforeAnyWindow) {
    const std::array<int32_t, 10> expected{4, 51, 5, 3, 3, 0, 0, 0, 0, 32};
    EXPECT_EQ(State::templateEntryLengths, expected);
    State::templateEntryLengths.fill(7);
    InitKinds();
    EXPECT_EQ(State::templateEntryLengths, expected);
}

TEST_F(Store, ShowOpensOnlyTheKindsWindow) {
    for (int32_t kind : {0, 1, 2, 3, 4, 9}) {
        showTemplateWindow(kind);
        for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(list(k).shows, k == kind ? 1 : 0) << kind << " showed " << k;
        // The window lists the kind it is shown for.
        EXPECT_EQ(list(kind).listedKind, kind);
        list(kind).shows = 0;
    }
    // Windows of the list kinds are empty in a fresh run.
    EXPECT_TRUE(list(1).rows.empty());
    EXPECT_TRUE(list(9).rows.empty());
}

TEST_F(Store, OtherKindsDoNothing) {
    // Kind 5 holds something it should never hold: no operation may touch it.
    State::templateEntries[5][0] = "x";
    State::templateEntries[5][1] = "y";
    State::templateEntryCounts[5] = 2;
    for (int32_t kind : {5, 6, 7, 8, -1, 10, 1000}) {
        showTemplateWindow(kind);
        showAllTemplates(kind);
        showAddedTemplate(kind, 0);
        showTemplateRow(kind, 0);
        renameTemplate(kind, 0, "new");
        moveTemplateUp(kind, 1);
        moveTemplateDown(kind, 0);
        deleteTemplate(kind, 0);
        for (int32_t command = 0; command <= 6; ++command) runTemplateCommand(kind, command, 0);
        clearTemplates(kind);
        EXPECT_FALSE(loadTemplateFile(kind, "/nonexistent"));
        EXPECT_FALSE(saveTemplateFile(kind, "/nonexistent"));
    }
    EXPECT_EQ(State::templateEntryCounts[5], 2);
    EXPECT_EQ(State::templateEntries[5][1], "y");
    for (const auto& l : lists) {
        EXPECT_EQ(l.shows, 0);
        EXPECT_TRUE(l.rows.empty());
    }
    EXPECT_TRUE(status().empty());
}

TEST_F(Store, WithoutAWindowTheOperationsStillChangeTheStore) {
    Wiring::connectLogic();  // no factories: the do-nothing view answers
    State::templateEntries[3][0] = entry(data(3, 1), "a");
    State::templateEntries[3][1] = entry(data(3, 2), "b");
    State::templateEntryCounts[3] = 2;
    showTemplateWindow(3);
    moveTemplateUp(3, 1);
    EXPECT_EQ(stored(3), (std::vector<std::string>{entry(data(3, 2), "b"), entry(data(3, 1), "a")}));
    deleteTemplate(3, 0);
    EXPECT_EQ(stored(3), std::vector<std::string>{entry(data(3, 1), "a")});
    EXPECT_TRUE(list(3).rows.empty());
}

TEST_F(Store, RenameKeepsTheDataAndPadsOrCutsTheName) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"five letters", "Clean", "Clean" + std::string(45, ' ')},
        {"sixty letters", std::string(50, 'a') + "bbbbbbbbbb", std::string(50, 'a')},
        {"empty", "", std::string(50, ' ')},
    };
    const std::string amp{12, 50, 40, 60, 70};
    for (const Case& c : cases) {
        fill(2, {"old", "other"});
        State::templateEntries[2][0] = entry(amp, "old");
        renameTemplate(2, 0, c.name);
        EXPECT_EQ(State::templateEntries[2][0], amp + c.shown) << c.what;
        EXPECT_EQ(State::templateEntries[2][0].size(), 55u) << c.what;
        EXPECT_EQ(list(2).rows[0][1], c.shown) << c.what;
        EXPECT_EQ(list(2).rows[0][0], "001") << c.what;
        EXPECT_EQ(list(2).rows[1][1], pad("other")) << c.what;
        EXPECT_TRUE(list(2).selectionRuns.empty()) << c.what;
    }
}

TEST_F(Store, MoveUpExchangesWithTheRowAboveAndSelectsTheMovedEntry) {
    fill(0, {"a", "b", "c", "d", "e"});
    const auto before = stored(0);
    runTemplateCommand(0, 3, 2);
    EXPECT_EQ(stored(0), (std::vector<std::string>{before[0], before[2], before[1], before[3], before[4]}));
    EXPECT_EQ(list(0).names(), (std::vector<std::string>{pad("a"), pad("c"), pad("b"), pad("d"), pad("e")}));
    // Only the names moved; the numbers stay in order.
    EXPECT_EQ(list(0).rows[1][0], "002");
    EXPECT_EQ(list(0).rows[2][0], "003");
    EXPECT_EQ(list(0).selectionRuns, std::vector<int32_t>{1});
    EXPECT_EQ(list(0).selected, 1);
}

TEST_F(Store, MoveDownExchangesWithTheRowBelowAndSelectsTheMovedEntry) {
    fill(9, {"a", "b", "c"});
    const auto before = stored(9);
    runTemplateCommand(9, 4, 1);
    EXPECT_EQ(stored(9), (std::vector<std::string>{before[0], before[2], before[1]}));
    EXPECT_EQ(list(9).names(), (std::vector<std::string>{pad("a"), pad("c"), pad("b")}));
    EXPECT_EQ(list(9).selectionRuns, std::vector<int32_t>{2});
}

TEST_F(Store, EditsOfARowThatHoldsNoEntryChangeNothing) {
    struct Case {
        const char* what;
        void (*edit)();
    };
    // Five delay entries: rows 0 to 4.
    const Case cases[] = {
        {"up row 0", [] { moveTemplateUp(3, 0); }},
        {"up no row", [] { moveTemplateUp(3, -1); }},
        {"up past the end", [] { moveTemplateUp(3, 5); }},
        {"up past the store", [] { moveTemplateUp(3, 1001); }},
        {"down last row", [] { moveTemplateDown(3, 4); }},
        {"down no row", [] { moveTemplateDown(3, -1); }},
        {"down past the end", [] { moveTemplateDown(3, 5); }},
        {"delete no row", [] { deleteTemplate(3, -1); }},
        {"delete past the end", [] { deleteTemplate(3, 5); }},
        {"delete past the store", [] { deleteTemplate(3, 1001); }},
        {"rename no row", [] { renameTemplate(3, -1, "new"); }},
        {"rename past the end", [] { renameTemplate(3, 5, "new"); }},
        {"rename past the store", [] { renameTemplate(3, 1001, "new"); }},
        {"command 7", [] { runTemplateCommand(3, 7, 1); }},
        {"command -1", [] { runTemplateCommand(3, -1, 1); }},
    };
    for (const Case& c : cases) {
        fill(3, {"a", "b", "c", "d", "e"});
        const auto before = stored(3);
        const auto shown = list(3).rows;
        list(3).selectionRuns.clear();
        c.edit();
        EXPECT_EQ(stored(3), before) << c.what;
        EXPECT_EQ(State::templateEntries[3][5], "") << c.what;
        EXPECT_EQ(list(3).rows, shown) << c.what;
        EXPECT_TRUE(list(3).selectionRuns.empty()) << c.what;
    }
}

TEST_F(Store, DeleteMovesLaterEntriesUpAndRefillsWithoutSelection) {
    fill(4, {"a", "b", "c"});
    list(4).selectRow(0);
    list(4).selectionRuns.clear();
    const auto before = stored(4);
    runTemplateCommand(4, 5, 0);
    EXPECT_EQ(stored(4), (std::vector<std::string>{before[1], before[2]}));
    EXPECT_EQ(State::templateEntryCounts[4], 2);
    EXPECT_EQ(State::templateEntries[4][2], "");
    EXPECT_EQ(list(4).names(), (std::vector<std::string>{pad("b"), pad("c")}));
    EXPECT_EQ(list(4).rows[0][0], "001");
    EXPECT_EQ(list(4).selected, -1);
    EXPECT_TRUE(list(4).selectionRuns.empty());
}

TEST_F(Store, DeleteOfAFullStoreEmptiesTheLastSlot) {
    for (int32_t row : {0, 1000}) {
        std::vector<std::string> names;
        for (int i = 0; i < 1001; ++i) names.push_back("t" + std::to_string(i));
        fill(2, names);
        deleteTemplate(2, row);
        EXPECT_EQ(State::templateEntryCounts[2], 1000);
        EXPECT_EQ(State::templateEntries[2][1000], "");
        EXPECT_EQ(State::templateEntries[2][999].substr(5, 5), row == 0 ? "t1000" : "t999 ");
        EXPECT_EQ(list(2).rowCount(), 1000);
    }
}

TEST_F(Store, ClearEmptiesTheKindOnly) {
    fill(1, {"a", "b"});
    fill(9, {"c"});
    runTemplateCommand(1, 2, -1);
    EXPECT_EQ(State::templateEntryCounts[1], 0);
    EXPECT_EQ(State::templateEntries[1][0], "");
    EXPECT_EQ(State::templateEntries[1][1], "");
    EXPECT_TRUE(list(1).rows.empty());
    EXPECT_EQ(stored(9).size(), 1u);
    clearTemplates(1);  // an empty list stays empty
    EXPECT_EQ(State::templateEntryCounts[1], 0);
    EXPECT_TRUE(list(1).rows.empty());
}

TEST_F(Store, RefillNumbersFromOneWithAtLeastThreeDigits) {
    std::vector<std::string> names(1001, "n");
    fill(0, names);
    ASSERT_EQ(list(0).rowCount(), 1001);
    EXPECT_EQ(list(0).rows[0][0], "001");
    EXPECT_EQ(list(0).rows[41][0], "042");
    EXPECT_EQ(list(0).rows[999][0], "1000");
    EXPECT_EQ(list(0).rows[1000][0], "1001");
    EXPECT_TRUE(list(0).selectionRuns.empty());
    // The count is read on every pass: a smaller count, a smaller list.
    State::templateEntryCounts[0] = 0;
    showAllTemplates(0);
    EXPECT_TRUE(list(0).rows.empty());
}

TEST_F(Store, NameCellShowsEverythingAfterTheDataPart) {
    State::templateEntries[3][0] = "abcName with blanks   ";
    State::templateEntries[3][1] = "abc";
    State::templateEntries[3][2] = "ab";
    State::templateEntryCounts[3] = 3;
    showAllTemplates(3);
    EXPECT_EQ(list(3).names(), (std::vector<std::string>{"Name with blanks   ", "", ""}));
}

TEST_F(Store, OneRowIsRewrittenOnlyWhenTheListHasIt) {
    fill(2, {"a", "b"});
    State::templateEntries[2][1] = entry(data(2, 9), "renamed");
    showTemplateRow(2, 1);
    EXPECT_EQ(list(2).rows[1], (std::array<std::string, 2>{"002", pad("renamed")}));
    // Rows the list does not have: left alone (the fake fails on a bad cell).
    State::templateEntries[2][2] = entry(data(2, 9), "beyond");
    for (int32_t row : {-1, 2, 1000, 1001}) showTemplateRow(2, row);
    EXPECT_EQ(list(2).rowCount(), 2);
}

TEST_F(Store, AddAppendsTheRowOfTheEntryJustStored) {
    State::templateEntries[4][0] = entry(data(4, 1), "first");
    showAddedTemplate(4, 0);
    ASSERT_EQ(list(4).rowCount(), 1);
    EXPECT_EQ(list(4).rows[0], (std::array<std::string, 2>{"001", pad("first")}));
    // Out of step with the list: nothing is appended.
    for (int32_t index : {0, 2, -1, 1001}) showAddedTemplate(4, index);
    EXPECT_EQ(list(4).rowCount(), 1);
    EXPECT_TRUE(list(4).selectionRuns.empty());
}
