// The template kinds, showing a kind's window, list editing and list display.
#include "TemplateTest.h"

#include "app/Wiring.h"

using namespace Templates;
using templatetest::data;
using templatetest::entry;
using templatetest::stored;

namespace {

// Runs the template operations and compares two separate results: the entries and count held in
// TemplateStore, and the rows, selections and show calls recorded by fake list windows. An entry
// is a run of data bytes, its length fixed by the kind, with the name behind it. Many tests start
// from fill, which sets up entries and rows together, then edit by row index, either through a
// function or through runTemplateCommand. Tests that write the store directly have to call a show
// function before they look at the list, since the rows are a copy of the names.
class Store : public templatetest::TemplateFixture {};

// Names are stored and displayed at a fixed 50 characters, so a short name in an expectation has
// to carry its trailing blanks: "a" becomes "a" and 49 blanks.
std::string pad(const std::string& name) { return Library::paddedName(name, 50); }

}  // namespace

// The lengths tell the other operations where the data part of an entry ends and the name begins,
// so they have to be in place without a window having been created.
TEST_F(Store, DataLengthsAreFilledBeforeAnyWindow) {
    // The index is the kind's number. Delay data takes 3 bytes, for example, and filter step data
    // 32 in the last place. The zeros at 5 to 8 are the numbers that OtherKindsDoNothing shows to
    // be without effect.
    const std::array<int32_t, 10> expected{4, 51, 5, 3, 3, 0, 0, 0, 0, 32};
    // A fresh run has none until the start-up fills them.
    EXPECT_EQ(entryDataLengths(), (std::array<int32_t, 10>{}));
    InitKinds();
    EXPECT_EQ(entryDataLengths(), expected);
    // A second run must set the same values again, not add to them.
    InitKinds();
    EXPECT_EQ(entryDataLengths(), expected);
}

// Each pass shows one kind and then looks at all ten fakes, so a window opened for the wrong kind
// is caught as well as one that fails to open.
TEST_F(Store, ShowOpensOnlyTheKindsWindow) {
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::DrumBeat, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb, TemplateKind::FilterSteps}) {
        showTemplateWindow(kind);
        for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(list(k).shows, k == static_cast<int32_t>(kind) ? 1 : 0) << kind << " showed " << k;
        // The window lists the kind it is shown for.
        EXPECT_EQ(list(kind).listedKind, kind);
        // The fake keeps its show count. Left at 1, it would make the next pass fail, which
        // expects 0 for this kind.
        list(kind).shows = 0;
    }
    // Windows of the list kinds are empty in a fresh run.
    EXPECT_TRUE(list(TemplateKind::DrumBeat).rows.empty());
    EXPECT_TRUE(list(TemplateKind::FilterSteps).rows.empty());
}

// Numbers 5 to 8 lie inside the range of kinds but have no data length; -1, 10 and 1000 lie
// outside it. Each operation has to return without touching the store, a list or the status text.
TEST_F(Store, OtherKindsDoNothing) {
    // Kind 5 holds something it should never hold: no operation may touch it.
    const TemplateKind five = TemplateStore::kindNumbered(5);
    // Two entries and a count of 2 give the moves and the delete something to work on, so that
    // nothing happening is a real result and not the effect of an empty kind.
    TemplateStore::storeEntry(five, 0, "x");
    TemplateStore::storeEntry(five, 1, "y");
    TemplateStore::setEntryCount(five, 2);
    for (int32_t n : {5, 6, 7, 8, -1, 10, 1000}) {
        const TemplateKind kind = TemplateStore::kindNumbered(n);
        showTemplateWindow(kind);
        showAllTemplates(kind);
        showAddedTemplate(kind, 0);
        showTemplateRow(kind, 0);
        renameTemplate(kind, 0, "new");
        moveTemplateUp(kind, 1);
        moveTemplateDown(kind, 0);
        deleteTemplate(kind, 0);
        // The same edits once more by command number. 0 to 6 is the range of known commands; 7 and
        // -1 are tried on a valid kind further down.
        for (int32_t command = 0; command <= 6; ++command) runTemplateCommand(kind, commandNumbered(command), 0);
        clearTemplates(kind);
        EXPECT_FALSE(loadTemplateFile(kind, "/nonexistent"));
        EXPECT_FALSE(saveTemplateFile(kind, "/nonexistent"));
    }
    // Had a delete of row 0 taken effect, the count would be 1 and "y" would have left slot 1.
    EXPECT_EQ(TemplateStore::entryCount(five), 2);
    EXPECT_EQ(TemplateStore::entries(five)[1], "y");
    for (const auto& l : lists) {
        EXPECT_EQ(l.shows, 0);
        EXPECT_TRUE(l.rows.empty());
    }
    EXPECT_TRUE(status().empty());
}

// The store must not depend on a window to carry out an edit. Entries a, b become b, a when row 1
// moves up, and deleting row 0 then leaves a.
TEST_F(Store, WithoutAWindowTheOperationsStillChangeTheStore) {
    Wiring::connectLogic();  // no factories: the do-nothing view answers
    TemplateStore::storeEntry(TemplateKind::Delay, 0, entry(data(TemplateKind::Delay, 1), "a"));
    TemplateStore::storeEntry(TemplateKind::Delay, 1, entry(data(TemplateKind::Delay, 2), "b"));
    TemplateStore::setEntryCount(TemplateKind::Delay, 2);
    showTemplateWindow(TemplateKind::Delay);
    moveTemplateUp(TemplateKind::Delay, 1);
    EXPECT_EQ(stored(TemplateKind::Delay), (std::vector<std::string>{entry(data(TemplateKind::Delay, 2), "b"), entry(data(TemplateKind::Delay, 1), "a")}));
    deleteTemplate(TemplateKind::Delay, 0);
    EXPECT_EQ(stored(TemplateKind::Delay), std::vector<std::string>{entry(data(TemplateKind::Delay, 1), "a")});
    // The fake list is not connected here, so it must have received no rows from the show, the
    // move or the delete.
    EXPECT_TRUE(list(TemplateKind::Delay).rows.empty());
}

// A rename replaces only what follows the data bytes. An amp entry is 5 data bytes and 50 name
// characters, so its size stays at 55 whether the new name is empty, short or too long.
TEST_F(Store, RenameKeepsTheDataAndPadsOrCutsTheName) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // "Clean" gets 45 blanks, sixty letters are cut after the fiftieth, and an empty name turns
    // into 50 blanks instead of a shorter entry.
    const Case cases[] = {
        {"five letters", "Clean", "Clean" + std::string(45, ' ')},
        {"sixty letters", std::string(50, 'a') + "bbbbbbbbbb", std::string(50, 'a')},
        {"empty", "", std::string(50, ' ')},
    };
    // Five different values, so a data byte that is lost, shifted or overwritten by the name shows
    // up in the comparison.
    const std::string amp{12, 50, 40, 60, 70};
    for (const Case& c : cases) {
        fill(TemplateKind::Amp, {"old", "other"});
        // Replaces the entry made by fill with one whose data is known. The list still shows the
        // old name until the rename rewrites the row.
        TemplateStore::storeEntry(TemplateKind::Amp, 0, entry(amp, "old"));
        renameTemplate(TemplateKind::Amp, 0, c.name);
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[0], amp + c.shown) << c.what;
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[0].size(), 55u) << c.what;
        EXPECT_EQ(list(TemplateKind::Amp).rows[0][1], c.shown) << c.what;
        EXPECT_EQ(list(TemplateKind::Amp).rows[0][0], "001") << c.what;
        EXPECT_EQ(list(TemplateKind::Amp).rows[1][1], pad("other")) << c.what;
        // A rename rewrites the row in place and must not select anything.
        EXPECT_TRUE(list(TemplateKind::Amp).selectionRuns.empty()) << c.what;
    }
}

// Row 2 of a, b, c, d, e moves up: c changes places with b, giving a, c, b, d, e, and the
// selection follows c to row 1.
TEST_F(Store, MoveUpExchangesWithTheRowAboveAndSelectsTheMovedEntry) {
    fill(TemplateKind::Effect, {"a", "b", "c", "d", "e"});
    // Whole entries are kept for the comparison, so the test also proves that the data bytes
    // travel with the name.
    const auto before = stored(TemplateKind::Effect);
    runTemplateCommand(TemplateKind::Effect, TemplateCommand::MoveUp, 2);
    EXPECT_EQ(stored(TemplateKind::Effect), (std::vector<std::string>{before[0], before[2], before[1], before[3], before[4]}));
    EXPECT_EQ(list(TemplateKind::Effect).names(), (std::vector<std::string>{pad("a"), pad("c"), pad("b"), pad("d"), pad("e")}));
    // Only the names moved; the numbers stay in order.
    EXPECT_EQ(list(TemplateKind::Effect).rows[1][0], "002");
    EXPECT_EQ(list(TemplateKind::Effect).rows[2][0], "003");
    // Exactly one selection, on the new row. A selection run on the old row first would appear
    // here as a second element.
    EXPECT_EQ(list(TemplateKind::Effect).selectionRuns, std::vector<int32_t>{1});
    EXPECT_EQ(list(TemplateKind::Effect).selected, 1);
}

// The mirror case: row 1 of a, b, c moves down, giving a, c, b, and the selection follows b to row
// 2, the last row.
TEST_F(Store, MoveDownExchangesWithTheRowBelowAndSelectsTheMovedEntry) {
    fill(TemplateKind::FilterSteps, {"a", "b", "c"});
    const auto before = stored(TemplateKind::FilterSteps);
    runTemplateCommand(TemplateKind::FilterSteps, TemplateCommand::MoveDown, 1);
    EXPECT_EQ(stored(TemplateKind::FilterSteps), (std::vector<std::string>{before[0], before[2], before[1]}));
    EXPECT_EQ(list(TemplateKind::FilterSteps).names(), (std::vector<std::string>{pad("a"), pad("c"), pad("b")}));
    EXPECT_EQ(list(TemplateKind::FilterSteps).selectionRuns, std::vector<int32_t>{2});
}

// Rows are checked against the entry count and not just against the size of the store. With five
// entries, row 5 is a slot that exists but holds nothing, and 1001 is past the last slot, 1000.
TEST_F(Store, EditsOfARowThatHoldsNoEntryChangeNothing) {
    // The edits capture nothing, so each lambda converts to a plain function pointer.
    struct Case {
        const char* what;
        void (*edit)();
    };
    // Five delay entries: rows 0 to 4.
    const Case cases[] = {
        {"up row 0", [] { moveTemplateUp(TemplateKind::Delay, 0); }},
        {"up no row", [] { moveTemplateUp(TemplateKind::Delay, -1); }},
        {"up past the end", [] { moveTemplateUp(TemplateKind::Delay, 5); }},
        {"up past the store", [] { moveTemplateUp(TemplateKind::Delay, 1001); }},
        {"down last row", [] { moveTemplateDown(TemplateKind::Delay, 4); }},
        {"down no row", [] { moveTemplateDown(TemplateKind::Delay, -1); }},
        {"down past the end", [] { moveTemplateDown(TemplateKind::Delay, 5); }},
        {"delete no row", [] { deleteTemplate(TemplateKind::Delay, -1); }},
        {"delete past the end", [] { deleteTemplate(TemplateKind::Delay, 5); }},
        {"delete past the store", [] { deleteTemplate(TemplateKind::Delay, 1001); }},
        {"rename no row", [] { renameTemplate(TemplateKind::Delay, -1, "new"); }},
        {"rename past the end", [] { renameTemplate(TemplateKind::Delay, 5, "new"); }},
        {"rename past the store", [] { renameTemplate(TemplateKind::Delay, 1001, "new"); }},
        {"command 7", [] { runTemplateCommand(TemplateKind::Delay, commandNumbered(7), 1); }},
        {"command -1", [] { runTemplateCommand(TemplateKind::Delay, commandNumbered(-1), 1); }},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so one edit that does change something cannot spoil the cases
        // after it.
        fill(TemplateKind::Delay, {"a", "b", "c", "d", "e"});
        const auto before = stored(TemplateKind::Delay);
        const auto shown = list(TemplateKind::Delay).rows;
        // Cleared after the fill, so that a selection found below can only come from the edit.
        list(TemplateKind::Delay).selectionRuns.clear();
        c.edit();
        EXPECT_EQ(stored(TemplateKind::Delay), before) << c.what;
        // Slot 5 is the first free one. A move or rename past the end would leave its text there
        // while the five counted entries still looked right.
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[5], "") << c.what;
        EXPECT_EQ(list(TemplateKind::Delay).rows, shown) << c.what;
        EXPECT_TRUE(list(TemplateKind::Delay).selectionRuns.empty()) << c.what;
    }
}

// Deleting row 0 of a, b, c leaves b, c with the numbers starting at "001" again. No neighbour is
// selected in place of the deleted row.
TEST_F(Store, DeleteMovesLaterEntriesUpAndRefillsWithoutSelection) {
    fill(TemplateKind::Reverb, {"a", "b", "c"});
    // Row 0 is selected and the record of it then cleared, so the -1 below proves that the refill
    // dropped a selection that existed.
    list(TemplateKind::Reverb).selectRow(0);
    list(TemplateKind::Reverb).selectionRuns.clear();
    const auto before = stored(TemplateKind::Reverb);
    runTemplateCommand(TemplateKind::Reverb, TemplateCommand::DeleteSelected, 0);
    EXPECT_EQ(stored(TemplateKind::Reverb), (std::vector<std::string>{before[1], before[2]}));
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), 2);
    // The slot given up at the end has to be emptied too, not only left out of the count.
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Reverb)[2], "");
    EXPECT_EQ(list(TemplateKind::Reverb).names(), (std::vector<std::string>{pad("b"), pad("c")}));
    EXPECT_EQ(list(TemplateKind::Reverb).rows[0][0], "001");
    EXPECT_EQ(list(TemplateKind::Reverb).selected, -1);
    EXPECT_TRUE(list(TemplateKind::Reverb).selectionRuns.empty());
}

// With all 1001 slots in use there is no slot behind the last one to copy from, so slot 1000 needs
// emptying by itself. Rows 0 and 1000 test the longest shift and no shift at all.
TEST_F(Store, DeleteOfAFullStoreEmptiesTheLastSlot) {
    for (int32_t row : {0, 1000}) {
        std::vector<std::string> names;
        for (int i = 0; i < 1001; ++i) names.push_back("t" + std::to_string(i));
        fill(TemplateKind::Amp, names);
        deleteTemplate(TemplateKind::Amp, row);
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Amp), 1000);
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[1000], "");
        // The name starts after 5 data bytes. Deleting row 0 brings "t1000" down to slot 999;
        // deleting row 1000 leaves "t999" there, read with one blank of its padding.
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[999].substr(5, 5), row == 0 ? "t1000" : "t999 ");
        EXPECT_EQ(list(TemplateKind::Amp).rowCount(), 1000);
    }
}

// Clearing empties each used slot of the kind as well as its count, and leaves the entries of
// another kind alone.
TEST_F(Store, ClearEmptiesTheKindOnly) {
    fill(TemplateKind::DrumBeat, {"a", "b"});
    fill(TemplateKind::FilterSteps, {"c"});
    // Row -1 stands for no selection: this command works on the whole list and must not be refused
    // for lack of a row.
    runTemplateCommand(TemplateKind::DrumBeat, TemplateCommand::ClearAll, -1);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 0);
    EXPECT_EQ(TemplateStore::entries(TemplateKind::DrumBeat)[0], "");
    EXPECT_EQ(TemplateStore::entries(TemplateKind::DrumBeat)[1], "");
    EXPECT_TRUE(list(TemplateKind::DrumBeat).rows.empty());
    EXPECT_EQ(stored(TemplateKind::FilterSteps).size(), 1u);
    clearTemplates(TemplateKind::DrumBeat);  // an empty list stays empty
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 0);
    EXPECT_TRUE(list(TemplateKind::DrumBeat).rows.empty());
}

// The number is the row index plus one, filled with zeros to three digits but not cut to three:
// row 41 reads "042" and row 999 reads "1000".
TEST_F(Store, RefillNumbersFromOneWithAtLeastThreeDigits) {
    std::vector<std::string> names(1001, "n");
    fill(TemplateKind::Effect, names);
    ASSERT_EQ(list(TemplateKind::Effect).rowCount(), 1001);
    EXPECT_EQ(list(TemplateKind::Effect).rows[0][0], "001");
    EXPECT_EQ(list(TemplateKind::Effect).rows[41][0], "042");
    EXPECT_EQ(list(TemplateKind::Effect).rows[999][0], "1000");
    EXPECT_EQ(list(TemplateKind::Effect).rows[1000][0], "1001");
    EXPECT_TRUE(list(TemplateKind::Effect).selectionRuns.empty());
    // The count is read on every pass: a smaller count, a smaller list.
    TemplateStore::setEntryCount(TemplateKind::Effect, 0);
    // Changing the count does not alter the rows by itself; this call brings the list into line.
    showAllTemplates(TemplateKind::Effect);
    EXPECT_TRUE(list(TemplateKind::Effect).rows.empty());
}

// Delay data is 3 bytes long, so the name starts at the fourth character and keeps its trailing
// blanks. "abc" ends where the name would begin and "ab" even earlier; both must give an empty
// cell, not a read beyond the text.
TEST_F(Store, NameCellShowsEverythingAfterTheDataPart) {
    TemplateStore::storeEntry(TemplateKind::Delay, 0, "abcName with blanks   ");
    TemplateStore::storeEntry(TemplateKind::Delay, 1, "abc");
    TemplateStore::storeEntry(TemplateKind::Delay, 2, "ab");
    TemplateStore::setEntryCount(TemplateKind::Delay, 3);
    showAllTemplates(TemplateKind::Delay);
    EXPECT_EQ(list(TemplateKind::Delay).names(), (std::vector<std::string>{"Name with blanks   ", "", ""}));
}

// Row 1 is changed in the store only, and showTemplateRow then brings that single row up to date,
// number and name, without a refill.
TEST_F(Store, OneRowIsRewrittenOnlyWhenTheListHasIt) {
    fill(TemplateKind::Amp, {"a", "b"});
    TemplateStore::storeEntry(TemplateKind::Amp, 1, entry(data(TemplateKind::Amp, 9), "renamed"));
    showTemplateRow(TemplateKind::Amp, 1);
    EXPECT_EQ(list(TemplateKind::Amp).rows[1], (std::array<std::string, 2>{"002", pad("renamed")}));
    // Rows the list does not have: left alone (the fake fails on a bad cell).
    TemplateStore::storeEntry(TemplateKind::Amp, 2, entry(data(TemplateKind::Amp, 9), "beyond"));
    // Row 2 has an entry in the store but no row in the list, so the check has to go by the list's
    // own row count.
    for (int32_t row : {-1, 2, 1000, 1001}) showTemplateRow(TemplateKind::Amp, row);
    EXPECT_EQ(list(TemplateKind::Amp).rowCount(), 2);
}

// A row is appended only when the index equals the number of rows already there. Index 0 fits the
// empty list; after that only 1 would fit, so 0 again, 2, -1 and 1001 are turned away.
TEST_F(Store, AddAppendsTheRowOfTheEntryJustStored) {
    TemplateStore::storeEntry(TemplateKind::Reverb, 0, entry(data(TemplateKind::Reverb, 1), "first"));
    showAddedTemplate(TemplateKind::Reverb, 0);
    ASSERT_EQ(list(TemplateKind::Reverb).rowCount(), 1);
    EXPECT_EQ(list(TemplateKind::Reverb).rows[0], (std::array<std::string, 2>{"001", pad("first")}));
    // Out of step with the list: nothing is appended.
    for (int32_t index : {0, 2, -1, 1001}) showAddedTemplate(TemplateKind::Reverb, index);
    EXPECT_EQ(list(TemplateKind::Reverb).rowCount(), 1);
    EXPECT_TRUE(list(TemplateKind::Reverb).selectionRuns.empty());
}
