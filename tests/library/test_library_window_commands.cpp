// The library window's editing commands: choosing the current category and the
// move target, move, copy, cut, paste and delete, Add Current's drum beat
// road; drag and drop from the list onto the category labels; and what both
// do when the target category is full.
#include "LibraryWindowCommandTest.h"
#include "ActiveWindow.h"
#include "core/Selection.h"
#include "core/UnitData.h"

#include <QAction>

#include <algorithm>

namespace {

using namespace librarywindowtest;

using Strings = std::vector<std::string>;

// Drives a library window through its real entry points (menu actions, label clicks, key presses,
// synthetic drags) and then compares what must agree afterwards: the library's items, the list
// rows, the count labels, the clipboards and the main window's recorded messages. Library,
// selection, clipboards and edit buffer are static state that outlives a window, so tests looping
// over cases call Library::reset() first, and where window state matters they delete the old
// window too. A typical test fills a category, selects rows, runs one command and checks both
// source and target. Names such as P0 carry the item's original position, which makes a wrong
// order or a wrong removal readable in a failed comparison.
class LibraryWindowCommands : public LibraryWindowTest {
protected:
    // The window, showing category cat filled with n presets "<prefix>0"...
    LibraryWindow* openWith(int cat, int n, const std::string& prefix = "P") {
        // The window is opened before the presets exist, so showCategory() has to come last: it
        // makes cat the current category and fills the list with what was just added.
        LibraryWindow* w = open();
        addPresetsTo(cat, n, named(prefix));
        Library::showCategory(cat);
        return w;
    }
};

// ---- Copy, cut, paste, delete ----

TEST_F(LibraryWindowCommands, CopyHoldsTheSelectedRowsInRowOrderAndPasteAppendsThemEachTime) {
    LibraryWindow* w = openWith(3, 8, "R");
    EXPECT_FALSE(w->EditPaste()->isEnabled());
    selectRows(w, {6, 1, 4});  // rows 007, 002, 005, chosen out of order
    w->MnuCopy()->trigger();
    ASSERT_EQ(Clipboards::libraryPresets().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const PresetRef& entry = Clipboards::libraryPresets()[std::size_t(i)];
        // Maps clipboard entries 0, 1 and 2 to items 1, 4 and 6. The rows were selected as 6, 1,
        // 4, so a clipboard that kept the order of selection would fail here at its first entry.
        const PresetRef& item = categoryItems()[3][std::size_t(i == 0 ? 1 : i == 1 ? 4 : 6)];
        EXPECT_NE(entry, item) << "a copy, never the item";
        EXPECT_EQ(entry->Name, item->Name);
        EXPECT_EQ(entry->Data, item->Data);
        EXPECT_EQ(entry->Category, 3);
    }
    EXPECT_TRUE(w->EditPaste()->isEnabled());
    // Row 1 is the topmost selected row. It is still the list index because a copy does not refill
    // the list; the paste below does, and then the index is -1.
    EXPECT_EQ(w->LbGrid->ListIndex(), 1) << "copying shows nothing new";

    w->EditPaste()->trigger();
    const Strings once = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R1", "R4", "R6"};
    EXPECT_EQ(namesOf(3), once);
    // Item 8 is the first pasted one and stems from item 1, so the data must have travelled with
    // the name.
    EXPECT_EQ(categoryItems()[3][8]->Data, categoryItems()[3][1]->Data);
    EXPECT_EQ(w->LbGrid->rowCount(), 11);
    // The first column counts from one in three digits, so row 10 reads "011".
    EXPECT_EQ(w->LbGrid->Cell(10, 0), "011");
    EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    EXPECT_EQ(w->CatNu[3]->text(), "(11)");

    w->EditPaste()->trigger();
    EXPECT_EQ(categorySizes()[3], 14);
    const Strings twice = namesOf(3);
    // The first paste made 8 + 3 = 11 items, so the second one must fill positions 11 to 13, again
    // in row order.
    EXPECT_EQ(Strings(twice.begin() + 11, twice.end()), (Strings{"R1", "R4", "R6"}));
    EXPECT_EQ(Clipboards::libraryPresets().size(), 3u) << "the clipboard stays for further pastes";
    EXPECT_TRUE(main.messages.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(LibraryWindowCommands, CutThenPasteInAnotherCategoryMovesThePresets) {
    LibraryWindow* w = openWith(2, 5);
    addPresetsTo(5, 2, named("Q"));
    selectRows(w, {3, 1});
    w->EditCut()->trigger();
    EXPECT_EQ(namesOf(2), (Strings{"P0", "P2", "P4"}));
    // Each string is a row's three cells: number, name and the item's index in the category. After
    // the cut P4 is item 2, no longer 4. An index left over from before would make the next
    // command act on the wrong item.
    EXPECT_EQ(rowsOf(w->LbGrid), (Strings{"001 P0 0", "002 P2 1", "003 P4 2"}));
    EXPECT_TRUE(w->EditPaste()->isEnabled());

    // Paste goes to the current category, which a click on a name label changes; a click on a
    // count label would only set the move target.
    clickOn(w->CatN[5]);
    ASSERT_EQ(Selection::currentCategory(), 5);
    w->EditPaste()->trigger();
    EXPECT_EQ(namesOf(5), (Strings{"Q0", "Q1", "P1", "P3"}));
    // The presets were cut from category 2. Their own Category field must follow them, or item and
    // container would disagree.
    EXPECT_EQ(categoryItems()[5][2]->Category, 5);
    EXPECT_EQ(namesOf(2), (Strings{"P0", "P2", "P4"}));
    EXPECT_EQ(w->CatNu[2]->text(), "(3)");
    EXPECT_EQ(w->CatNu[5]->text(), "(4)");
}

// Removing several items one by one shifts the later ones: only the selected
// items may go, whatever order the rows stand in.
TEST_F(LibraryWindowCommands, DeleteRemovesExactlyTheSelectedItems) {
    // The rows are positions in the list as it stands, while left names the items that must
    // survive. The two differ once the list is sorted.
    struct Case {
        const char* what;
        bool sortedBackwards;
        std::vector<int> rows;
        Strings left;
    };
    const Case cases[] = {
        {"first and last of five", false, {0, 4}, {"P1", "P2", "P3"}},
        {"two neighbours", false, {1, 2}, {"P0", "P3", "P4"}},
        {"every row", false, {0, 1, 2, 3, 4}, {}},
        {"rows 001 and 002 of a list sorted backwards", true, {0, 1}, {"P0", "P1", "P2"}},
    };
    LibraryWindow* w = open();
    for (const Case& c : cases) {
        // The window is kept from case to case here, so each case also shows that the list
        // recovers from the deletion and sorting before it.
        Library::reset();
        addPresetsTo(1, 5);
        Library::showCategory(1);
        // Two presses on the number heading turn the order round: row 0 then holds P4 and row 1
        // holds P3. Deleting rows 0 and 1 must leave P0, P1 and P2; taking row numbers for item
        // indexes would remove P0 and P1 instead.
        if (c.sortedBackwards) {
            pressHeading(w, 0);
            pressHeading(w, 0);
        }
        w->LbGrid->clearSelection();
        for (int r : c.rows) selectAlso(w->LbGrid, r);
        w->EditDelete()->trigger();
        EXPECT_EQ(namesOf(1), c.left) << c.what;
        // Builds the expected rows in item order with fresh numbers and indexes, such as "001 P0
        // 0", for the backwards case too: the refill after a delete does not keep the sorting.
        Strings rows;
        for (std::size_t i = 0; i < c.left.size(); ++i)
            rows.push_back("00" + std::to_string(i + 1) + " " + c.left[i] + " " + std::to_string(i));
        EXPECT_EQ(rowsOf(w->LbGrid), rows) << c.what;
        EXPECT_EQ(w->LbGrid->ListIndex(), -1) << c.what;
        // An emptied category shows a dash, not "(0)".
        EXPECT_EQ(w->CatNu[1]->text().toStdString(), c.left.empty() ? "-" : "(" + std::to_string(c.left.size()) + ")");
    }
}

// ---- The move ----

TEST_F(LibraryWindowCommands, MoveOfThreeRowsAppendsThemToTheTargetAndTakesThemFromTheCategory) {
    LibraryWindow* w = openWith(1, 6);
    // The count label picks the target without showing it: the button moves beside row 20, and the
    // label keeps its dash until something arrives.
    clickOn(w->CatNu[20]);
    EXPECT_EQ(w->moveTarget, 20);
    EXPECT_EQ(w->SSCommand1[2]->y(), LibraryWindow::rowTop(20));
    EXPECT_EQ(w->CatNu[20]->text(), "-");

    // Selected as 5, 0, 2 but expected as P0, P2, P5: the move appends in row order, like the
    // copy.
    selectRows(w, {5, 0, 2});
    clickOn(w->SSCommand1[2]);
    EXPECT_EQ(namesOf(20), (Strings{"P0", "P2", "P5"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(categoryItems()[20][std::size_t(i)]->Category, 20);
    EXPECT_EQ(w->CatNu[20]->text(), "(3)");
    EXPECT_EQ(namesOf(1), (Strings{"P1", "P3", "P4"}));
    EXPECT_EQ(rowsOf(w->LbGrid), (Strings{"001 P1 0", "002 P3 1", "003 P4 2"}));
    EXPECT_EQ(w->CatNu[1]->text(), "(3)");
    // A move does not follow its presets. The source stays on show and the target stays set, so
    // further rows can be sent to the same place.
    EXPECT_EQ(Selection::currentCategory(), 1);
    EXPECT_EQ(w->moveTarget, 20);
    EXPECT_TRUE(main.messages.empty());
}

TEST_F(LibraryWindowCommands, CommandsWithNothingToActOnChangeNothing) {
    // Each case names a command and runs it in a state where it has no selection, no clipboard
    // content or no different target. The same function is called twice by the loop below, so it
    // must be repeatable.
    const std::vector<std::pair<const char*, std::function<void(LibraryWindow*)>>> cases = {
        {"move onto the current category",
         [](LibraryWindow* w) {
             selectRows(w, {0, 1});
             clickOn(w->CatNu[4]);
             clickOn(w->SSCommand1[2]);
         }},
        {"move without a selection",
         [](LibraryWindow* w) {
             clickOn(w->CatNu[9]);
             w->LbGrid->clearSelection();
             clickOn(w->SSCommand1[2]);
         }},
        {"paste before any copy", [](LibraryWindow* w) { w->pasteClipboard(); }},
        {"paste by its shortcut before any copy",
         [](LibraryWindow* w) { QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); }},
        {"copy without a selection", [](LibraryWindow* w) { w->MnuCopy()->trigger(); }},
        {"cut without a selection", [](LibraryWindow* w) { w->EditCut()->trigger(); }},
        {"delete without a selection", [](LibraryWindow* w) { w->EditDelete()->trigger(); }},
    };
    for (const auto& [what, act] : cases) {
        Library::reset();
        // Whether Paste is enabled belongs to the window and is not taken back once a copy has
        // been made, so each case needs a new one. processDeletes() finishes the old window's
        // deletion before open() is called.
        delete LibraryWindow::existing();
        processDeletes();
        LibraryWindow* w = openWith(4, 3);
        // Key presses reach a menu shortcut only in an active window, so without this the shortcut
        // case could pass without having tried anything.
        ASSERT_TRUE(testwindows::activate(w)) << what;
        w->LbGrid->clearSelection();
        act(w);  // the move target may change; the library, clipboard and list do not
        // Taken after the first run, which may already have moved the target. The second run then
        // has to leave the complete snapshot equal, with no field excepted.
        const Snapshot before = Snapshot::of(w);
        act(w);
        EXPECT_EQ(Snapshot::of(w), before) << what;
        EXPECT_EQ(namesOf(4), (Strings{"P0", "P1", "P2"})) << what;
        EXPECT_EQ(Clipboards::libraryPresets().size(), 0u) << what;
        EXPECT_FALSE(w->EditPaste()->isEnabled()) << what;
    }
}

TEST_F(LibraryWindowCommands, ACopyKeepsTheClipboardOfTheLastCopyThatCopied) {
    LibraryWindow* w = openWith(0, 3);
    selectRows(w, {2});
    w->MnuCopy()->trigger();
    // With nothing selected, neither the copy nor the cut may empty the clipboard: P2 from the
    // first copy has to survive both, and the cut must not remove an item.
    w->LbGrid->clearSelection();
    w->MnuCopy()->trigger();
    w->EditCut()->trigger();
    ASSERT_EQ(Clipboards::libraryPresets().size(), 1u);
    EXPECT_EQ(Clipboards::libraryPresets()[0]->Name, "P2");
    EXPECT_EQ(categorySizes()[0], 3);
}

// ---- The labels ----

TEST_F(LibraryWindowCommands, ACountLabelMovesOnlyTheButtonAndANameLabelShowsItsCategoryFromTheTop) {
    // Sixty rows, and forty in category 7, are more than the list can show at once, so that its
    // scroll position can tell the two kinds of label click apart.
    LibraryWindow* w = openWith(4, 60);
    addPresetsTo(7, 40, named("S"));
    selectRows(w, {2});
    w->LbGrid->scrollToBottom();
    const Snapshot before = Snapshot::of(w);

    clickOn(w->CatNu[26]);
    Snapshot after = Snapshot::of(w);
    EXPECT_EQ(w->moveTarget, 26);
    EXPECT_EQ(w->SSCommand1[2]->geometry(), QRect(206, LibraryWindow::rowTop(26), 30, 14));
    // Only the target and the button's position may differ. Putting the old values back into the
    // new snapshot lets one comparison cover all its other fields.
    after.moveTo = before.moveTo;
    after.buttonTop = before.buttonTop;
    EXPECT_EQ(after, before) << "nothing but the move target changes";
    EXPECT_GT(w->LbGrid->verticalScrollBar()->value(), 0);

    clickOn(w->CatN[7]);
    EXPECT_EQ(Selection::currentCategory(), 7);
    EXPECT_TRUE(w->CatN[7]->font().bold());
    EXPECT_EQ(w->LbGrid->rowCount(), 40);
    EXPECT_EQ(w->LbGrid->Cell(0, 1), "S0");
    EXPECT_EQ(w->LbGrid->verticalScrollBar()->value(), 0);
    // Showing another category leaves the move target alone, so a target picked earlier is still
    // valid for rows selected in the new list.
    EXPECT_EQ(w->moveTarget, 26);
    EXPECT_EQ(w->SSCommand1[2]->y(), LibraryWindow::rowTop(26));

    // The current category's own label brings its list back to the top.
    w->LbGrid->scrollToBottom();
    ASSERT_GT(w->LbGrid->verticalScrollBar()->value(), 0);
    clickOn(w->CatN[7]);
    EXPECT_EQ(w->LbGrid->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(sink.sent.empty());
}

// ---- Add Current answered by a drum beat dump ----

TEST_F(LibraryWindowCommands, TheDrumBeatRoadOfAddCurrentFilesTheEditBufferPreset) {
    LibraryWindow* w = openWith(6, 1);
    w->fileEditBufferPreset();  // no preset received or sent yet
    // A new, still blank record counts as nothing to file, just like a missing one: after both
    // calls the category holds only its first preset.
    UnitData::setEditBufferPreset(newPresetRecord());
    w->fileEditBufferPreset();
    EXPECT_EQ(categorySizes()[6], 1);

    const PresetRef edit = libraryPreset(9, "EDITBF");
    // A category unlike the current one, to show that the filed item takes 6 from the window and
    // not 17 from the edit buffer.
    edit->Category = 17;
    UnitData::setEditBufferPreset(edit);
    w->fileEditBufferPreset();
    ASSERT_EQ(categorySizes()[6], 2);
    const PresetRef& item = categoryItems()[6][1];
    // The library must hold a record of its own with equal data. If both shared one record, a
    // later change to the edit buffer would alter the library.
    EXPECT_NE(item, UnitData::editBufferPreset());
    EXPECT_EQ(item->Data, UnitData::editBufferPreset()->Data);
    EXPECT_EQ(item->Name, "EDITBF");
    EXPECT_EQ(item->Category, 6);
    EXPECT_EQ(rowsOf(w->LbGrid).back(), "002 EDITBF 1");
    EXPECT_EQ(w->CatNu[6]->text(), "(2)");
}

// ---- Drag and drop ----

TEST_F(LibraryWindowCommands, DraggingRow004OfCategory3OntoLabel7MovesThatPreset) {
    LibraryWindow* w = openWith(3, 6);
    addPresetsTo(7, 2, named("T"));
    // The drop moves the rows selected at that moment, so the dragged row has to be selected as
    // well; with the selection cleared a drop does nothing.
    selectRows(w, {3});
    auto data = dragRow(w, 3);
    ASSERT_TRUE(data);
    // The drag carries only a marker text. The preset is held in Clipboards::draggedPresets(), and
    // the rows to move come from the window's selection.
    EXPECT_EQ(data->formats(), QStringList{"Panel"});
    EXPECT_EQ(data->data("Panel"), "Lib Panel");
    EXPECT_EQ(w->dragPosition, 3);
    ASSERT_EQ(Clipboards::draggedPresets().size(), 1u);
    EXPECT_EQ(Clipboards::draggedPresets()[0]->Name, "P3");

    dropOn(w->CatN[7], *data);
    EXPECT_EQ(namesOf(7), (Strings{"T0", "T1", "P3"}));
    EXPECT_EQ(categoryItems()[7][2]->Category, 7);
    EXPECT_EQ(categoryItems()[7][2]->Data, libraryPreset(3, "")->Data);
    EXPECT_EQ(w->CatNu[7]->text(), "(3)");
    EXPECT_EQ(namesOf(3), (Strings{"P0", "P1", "P2", "P4", "P5"}));
    EXPECT_EQ(rowsOf(w->LbGrid), (Strings{"001 P0 0", "002 P1 1", "003 P2 2", "004 P4 3", "005 P5 4"}));
    EXPECT_EQ(w->CatNu[3]->text(), "(5)");
    EXPECT_EQ(Selection::currentCategory(), 3);
    // A completed drop empties the drag clipboard, so that no old preset is left there.
    EXPECT_EQ(Clipboards::draggedPresets().size(), 0u);
    EXPECT_TRUE(main.messages.empty());
}

TEST_F(LibraryWindowCommands, ADragLetGoNowhereLeavesItsPresetAndTheNextDragMovesOnlyItsOwn) {
    LibraryWindow* w = openWith(2, 5);
    ListBox* l = w->LbGrid;
    ASSERT_TRUE(testwindows::activate(w));
    // A real drag out of row 002, let go where nothing takes it.
    const QPoint from = l->visualRect(l->model()->index(1, 1)).center();
    // Three times Qt's start distance, so the movement counts as a drag and not as an unsteady
    // click.
    const QPoint to = from + QPoint(0, 3 * QApplication::startDragDistance());
    QTest::mousePress(l->viewport(), Qt::LeftButton, {}, from);
    // Qt's item views enter their dragging state on the first move and start the drag on a later
    // one, so a single move event would not be enough.
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, to, l->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &move);
    }
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, to);
    // Proves that the drag really began in row 1. Without this the unchanged names below would
    // also be found if nothing had happened at all.
    EXPECT_EQ(w->dragPosition, 1);
    EXPECT_EQ(namesOf(2), (Strings{"P0", "P1", "P2", "P3", "P4"}));

    selectRows(w, {4});
    auto data = dragRow(w, 4);
    ASSERT_TRUE(data);
    dropOn(w->CatN[11], *data);
    // Only P4 arrives. P1, whose drag was abandoned, must not be carried along by the next drop.
    EXPECT_EQ(namesOf(11), (Strings{"P4"}));
    EXPECT_EQ(namesOf(2), (Strings{"P0", "P1", "P2", "P3"}));
}

TEST_F(LibraryWindowCommands, ThreeSelectedRowsDraggedOntoALabelMoveInRowOrder) {
    LibraryWindow* w = openWith(0, 6);
    addPresetsTo(9, 1, named("N"));
    pressHeading(w, 1);
    pressHeading(w, 1);  // names backwards: row 0 holds P5
    selectRows(w, {4, 0, 2});  // P1, P5, P3
    // The drag starts on row 2, yet all three selected rows travel. They arrive from top to bottom
    // as the list stands, P5, P3, P1, which is neither the order of selection nor that of the
    // items.
    auto data = dragRow(w, 2);
    ASSERT_TRUE(data);
    dropOn(w->CatN[9], *data);
    EXPECT_EQ(namesOf(9), (Strings{"N0", "P5", "P3", "P1"}));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(categoryItems()[9][std::size_t(i)]->Category, 9);
    EXPECT_EQ(w->CatNu[9]->text(), "(4)");
    EXPECT_EQ(namesOf(0), (Strings{"P0", "P2", "P4"}));
    EXPECT_EQ(rowsOf(w->LbGrid), (Strings{"001 P0 0", "002 P2 1", "003 P4 2"}));
}

// The main window may show the target category: a drop of many rows has it
// filled again once, not once per preset (rows times items would freeze the
// program).
TEST_F(LibraryWindowCommands, ADropOfManyRowsTellsTheMainWindowOnce) {
    LibraryWindow* w = openWith(0, 6);
    addPresetsTo(9, 1, named("N"));
    selectRows(w, {0, 1, 2, 3, 4});
    auto data = dragRow(w, 0);
    ASSERT_TRUE(data);
    // Cleared after the drag has begun and just before the drop, so that only the drop's own
    // notifications are counted.
    main.libraryChanges.clear();
    dropOn(w->CatN[9], *data);
    EXPECT_EQ(namesOf(9), (Strings{"N0", "P0", "P1", "P2", "P3", "P4"}));
    EXPECT_EQ(w->CatNu[9]->text(), "(6)");
    // The target must be reported exactly once for five presets. For the source it is enough that
    // it is reported at all.
    EXPECT_EQ(std::count(main.libraryChanges.begin(), main.libraryChanges.end(), 9), 1);
    EXPECT_NE(std::find(main.libraryChanges.begin(), main.libraryChanges.end(), 0), main.libraryChanges.end())
        << "the category the presets left";
}

TEST_F(LibraryWindowCommands, DropsThatAreNotAMoveToAnotherCategoryChangeNothing) {
    using Drop = std::function<void(LibraryWindow*, const QMimeData& drag)>;
    // The cases vary one thing each: the widget dropped on, the origin or content of the data, or
    // the selection. Those that bring foreign data aim at label 8, which would take a genuine
    // drag, so the refusal can only come from the data.
    const std::vector<std::pair<const char*, Drop>> cases = {
        {"the current category's label", [](LibraryWindow* w, const QMimeData& d) { dropOn(w->CatN[5], d); }},
        {"a count label", [](LibraryWindow* w, const QMimeData& d) { dropOn(w->CatNu[8], d); }},
        {"the list", [](LibraryWindow* w, const QMimeData& d) { dropOn(w->LbGrid->viewport(), d); }},
        {"the window's surface", [](LibraryWindow* w, const QMimeData& d) { dropOn(w->content(), d); }},
        {"the same text from elsewhere", [](LibraryWindow* w, const QMimeData&) { dropOn(w->CatN[8], *foreignData()); }},
        {"another text", [](LibraryWindow* w, const QMimeData&) { dropOn(w->CatN[8], *foreignData("Panel", "Lib Panels")); }},
        {"plain text", [](LibraryWindow* w, const QMimeData&) { dropOn(w->CatN[8], *foreignData("text/plain")); }},
        {"no row selected any more",
         [](LibraryWindow* w, const QMimeData& d) {
             w->LbGrid->clearSelection();
             dropOn(w->CatN[8], d);
         }},
    };
    for (const auto& [what, drop] : cases) {
        Library::reset();
        delete LibraryWindow::existing();
        processDeletes();
        LibraryWindow* w = openWith(5, 4);
        selectRows(w, {1, 2});
        auto data = dragRow(w, 1);
        ASSERT_TRUE(data) << what;
        const Snapshot before = Snapshot::of(w);
        drop(w, *data);
        Snapshot after = Snapshot::of(w);
        // This case clears the selection itself, so that one field is set back before comparing.
        // The conversion to std::string is needed because comparing two char pointers would
        // compare addresses, not text.
        if (std::string(what) == "no row selected any more") after.selected = before.selected;
        EXPECT_EQ(after, before) << what;
        EXPECT_EQ(categorySizes()[8], 0) << what;
        EXPECT_EQ(rowsOf(w->LbGrid).size(), 4u) << what;
    }
    EXPECT_TRUE(main.messages.empty());
}

TEST_F(LibraryWindowCommands, ARowWithoutAnItemCannotBeDragged) {
    LibraryWindow* w = openWith(1, 2);
    // Column 2 ties a row to its item. The category has items 0 and 1 only, so index 7 leads
    // nowhere and row 1 cannot be resolved.
    w->LbGrid->setCell(1, 2, "7");  // names no item of the category
    // Puts a record into the drag clipboard beforehand, so that finding it empty afterwards shows
    // that the refused drag cleared it.
    Clipboards::dragPreset(newPresetRecord());
    EXPECT_EQ(dragRow(w, 1), nullptr);
    EXPECT_EQ(Clipboards::draggedPresets().size(), 0u);
    EXPECT_EQ(w->dragPosition, 0);
}

TEST_F(LibraryWindowCommands, MultiSelectDragsNoRowButDragAndDropDoes) {
    LibraryWindow* w = openWith(0, 5);
    ListBox* l = w->LbGrid;
    ASSERT_TRUE(testwindows::activate(w));
    // Presses on one row, moves to another with the button held and releases there. Both parts of
    // the test use this same gesture, so the radio button alone decides between selecting and
    // dragging.
    auto sweep = [&](int fromRow, int toRow) {
        const QPoint from = l->visualRect(l->model()->index(fromRow, 1)).center();
        const QPoint to = l->visualRect(l->model()->index(toRow, 1)).center();
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, from);
        for (int i = 0; i < 2; ++i) {
            QMouseEvent move(QEvent::MouseMove, to, l->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(l->viewport(), &move);
        }
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, to);
    };
    w->RadioButton1[1]->click();
    sweep(1, 3);
    EXPECT_EQ(Clipboards::draggedPresets().size(), 0u);
    EXPECT_EQ(w->dragPosition, 0);
    EXPECT_TRUE(l->Selected(1) && l->Selected(2) && l->Selected(3)) << "the sweep selects instead";

    w->RadioButton1[0]->click();
    // Rows 1 to 3 are still selected from the first sweep; the second one has to start without
    // them.
    l->clearSelection();
    sweep(2, 4);
    // One preset is held, that of row 2 where the button went down. It stays there because no
    // label took the drop, and the category still has its five items.
    EXPECT_EQ(Clipboards::draggedPresets().size(), 1u);
    EXPECT_EQ(w->dragPosition, 2);
    EXPECT_EQ(namesOf(0).size(), 5u);
}

// ---- A full target ----

TEST_F(LibraryWindowCommands, MoveAndDropIntoAFullTargetMoveWhatFitsAndKeepTheOthers) {
    auto move = [](LibraryWindow* w) {
        clickOn(w->CatNu[10]);
        clickOn(w->SSCommand1[2]);
    };
    auto drop = [](LibraryWindow* w) {
        // Starts the drag on the list index, which is one of the selected rows. A failed ASSERT
        // leaves only this lambda; the checks in the loop still run.
        auto data = dragRow(w, w->LbGrid->ListIndex());
        ASSERT_TRUE(data);
        dropOn(w->CatN[10], *data);
    };
    struct Case {
        const char* what;
        std::function<void(LibraryWindow*)> act;
        std::initializer_list<int> rows;
        // A category takes 5001 presets at most, so 5000 leaves room for one and 5001 for none.
        int targetHolds;
        Strings left;
    };
    const Case cases[] = {
        {"move of three, room for one", move, {0, 2, 4}, 5000, {"P1", "P2", "P3", "P4"}},
        {"drop of three, room for one", drop, {0, 2, 4}, 5000, {"P1", "P2", "P3", "P4"}},
        {"drop of one, no room", drop, {3}, 5001, {"P0", "P1", "P2", "P3", "P4"}},
    };
    for (const Case& c : cases) {
        Library::reset();
        main.messages.clear();
        delete LibraryWindow::existing();
        processDeletes();
        LibraryWindow* w = openWith(3, 5);
        addPresetsTo(10, c.targetHolds, named("F"));
        Library::showCategoryCounts();
        selectRows(w, c.rows);
        c.act(w);
        ASSERT_EQ(categorySizes()[10], 5001) << c.what;
        // With room for one, P0, the topmost selected row, lands in the last position, 5000. With
        // no room the last filler, F5000, must still be there.
        EXPECT_EQ(categoryItems()[10][5000]->Name, c.targetHolds == 5000 ? "P0" : "F5000") << c.what;
        EXPECT_EQ(namesOf(3), c.left) << c.what;
        EXPECT_EQ(w->LbGrid->rowCount(), int(c.left.size())) << c.what;
        EXPECT_EQ(w->CatNu[10]->text(), "(5001)") << c.what;
        // Three selected and one fitted gives 2; one selected and none fitted gives 1. The message
        // tells the number left behind, which are the presets that must remain in the source.
        const int notAdded = int(c.rows.size()) - (c.targetHolds == 5000 ? 1 : 0);
        EXPECT_EQ(main.messages, (Strings{fullMessage(10, notAdded)})) << c.what;
    }
}

TEST_F(LibraryWindowCommands, PasteAndAddCurrentIntoAFullCategoryFileWhatFitsAndTellOnce) {
    LibraryWindow* w = openWith(0, 3);
    selectRows(w, {0, 1, 2});
    w->MnuCopy()->trigger();
    // 4999 items leave two places: P0 and P1 go to positions 4999 and 5000, P2 finds none, and the
    // one message reports 1.
    addPresetsTo(2, 4999, named("F"));
    clickOn(w->CatN[2]);
    w->EditPaste()->trigger();
    EXPECT_EQ(categorySizes()[2], 5001);
    EXPECT_EQ(categoryItems()[2][4999]->Name, "P0");
    EXPECT_EQ(categoryItems()[2][5000]->Name, "P1");
    EXPECT_EQ(w->LbGrid->rowCount(), 5001);
    EXPECT_EQ(w->CatNu[2]->text(), "(5001)");
    EXPECT_EQ(main.messages, (Strings{fullMessage(2, 1)}));

    main.messages.clear();
    UnitData::setEditBufferPreset(libraryPreset(4, "EDITBF"));
    w->fileEditBufferPreset();
    EXPECT_EQ(categorySizes()[2], 5001);
    EXPECT_EQ(main.messages, (Strings{fullMessage(2, 1)}));

    main.messages.clear();
    w->EditPaste()->trigger();  // nothing fits: the list stays as it is
    // All three clipboard entries are refused now, so the count is 3, still in a single message.
    EXPECT_EQ(main.messages, (Strings{fullMessage(2, 3)}));
    EXPECT_EQ(w->LbGrid->rowCount(), 5001);
}

}  // namespace
