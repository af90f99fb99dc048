// The library window: its controls and layout, opening, hiding and the close
// at quit, the move target picked on the surface, keys, the list (painting,
// sorting, height), Auto Send, renaming a preset and a category in place, the
// drag mode switches and the push buttons.
#include "LibraryWindowTest.h"
#include "ActiveWindow.h"
#include "core/CategoryNames.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "midi/EchoGuard.h"
#include "protocol/PendingRequests.h"

namespace {

using namespace librarywindowtest;

// ---- Building ----

TEST_F(LibraryWindowTest, EveryControlStandsInItsPlaceWithItsTextAndLook) {
    LibraryWindow* w = open();
    EXPECT_EQ(LibraryWindow::get(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Preset Library");
    EXPECT_EQ(w->content()->size(), QSize(535, 619));
    // Equal minimum and maximum sizes keep the user from resizing the window, which the fixed
    // pixel places in the table below rely on.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // One row of the expected look. A pixels value of 0 skips the font check, and index decides
    // how the control is looked up: kSingle by name alone, any other value as a member of a
    // control array.
    struct Expect {
        const char* name;
        int index;
        const char* cls;
        QRect place;
        QString text;
        int pixels;
        bool bold;
        QColor colour;  // invalid: not a static text
        const char* tip;
    };
    const QColor none;
    const int S = WindowControls::kSingle;
    std::vector<Expect> table = {
        {"BankLab", 1, "LibraryWindowControls::BankLab", {13, 3, 138, 13}, "PRESET CATEGORY:", 12, true, QColor(0, 0, 0x40), ""},
        {"CatArr", S, "PopupArrow", {6, 22, 10, 10}, "", 0, false, none, ""},
        {"SSCommand1", 2, "LibraryWindowControls::SSCommand1", {206, 19, 30, 14}, " ", 0, false, none, ""},
        {"RadioButton1", 0, "LibraryWindowControls::RadioButton1", {251, 8, 106, 18}, "Drag and Drop", 10, false, none,
         "Enable Drag and Drop of patches"},
        {"RadioButton1", 1, "LibraryWindowControls::RadioButton1", {251, 24, 103, 20}, "Multi Select", 10, false, none,
         "Enable multi select of patches"},
        {"AutoL", S, "QCheckBox", {251, 44, 103, 18}, "Auto Send", 10, false, none, ""},
        {"Canvas2", S, "PictureCanvas", {387, 8, 121, 65}, "", 0, false, none, ""},
        {"PushBB", 7, "LibraryWindowControls::PushBB", {248, 79, 54, 20}, "New", 12, false, none, ""},
        {"PushBB", 5, "LibraryWindowControls::PushBB", {310, 79, 54, 20}, "Load", 12, false, none, ""},
        {"PushBB", 6, "LibraryWindowControls::PushBB", {372, 79, 54, 20}, "Save", 12, false, none, ""},
        {"PushBB", 8, "LibraryWindowControls::PushBB", {434, 79, 87, 20}, "Add Current", 12, false, none, "add Current Preset "},
        {"LbGrid", S, "ListBox", {248, 107, 260, 18}, "", 12, false, none, ""},
        {"RenTxT", S, "EditField", {254, 131, 75, 20}, "", 12, false, none, ""},
    };
    // The 32 category rows are generated. A name label covers x 16 to 155 and its count x 159 to
    // 200, so both end before the move button's column at 206.
    for (int i = 0; i < 32; ++i) {
        table.push_back({"CatN", i, "LibraryWindowControls::CatN", {16, LibraryWindow::rowTop(i), 140, 15}, "-", 12, false,
                         QColor(0, 0, 0), ""});
        table.push_back({"CatNu", i, "LibraryWindowControls::CatNu", {159, LibraryWindow::rowTop(i), 42, 15}, "-", 12, false,
                         QColor(0, 0, 0), ""});
    }
    for (const Expect& e : table) {
        const std::string id = std::string(e.name) + " " + std::to_string(e.index);
        QObject* o = e.index == S ? findControl(w, e.name) : findControlMember(w, e.name, e.index);
        auto* c = qobject_cast<QWidget*>(o);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_STREQ(c->metaObject()->className(), e.cls) << id;
        EXPECT_EQ(c->geometry(), e.place) << id;
        EXPECT_EQ(c->toolTip(), QString(e.tip)) << id;
        // The rename field is the one control in the table that starts hidden. isHidden() reads
        // the control's own flag, so the answer does not depend on the state of the window around
        // it.
        EXPECT_EQ(c->isHidden(), std::string(e.name) == "RenTxT") << id;
        EXPECT_TRUE(c->isEnabled()) << id;
        if (e.pixels) {
            EXPECT_EQ(c->font().pixelSize(), e.pixels) << id;
            EXPECT_EQ(c->font().bold(), e.bold) << id;
        }
        // Texts are compared for static texts and buttons alone. The list, the pictures and the
        // edit field match neither cast, so their empty text in the table is not checked.
        if (auto* t = qobject_cast<StaticText*>(c)) {
            // The opening puts the category names in the labels' place.
            const QString text = std::string(e.name) == "CatN" ? latin1(CategoryNames::names()[std::size_t(e.index)]) : e.text;
            EXPECT_EQ(t->text(), text) << id;
            EXPECT_EQ(t->palette().color(QPalette::WindowText), e.colour) << id;
            // Counts are centred in their narrow labels, while names and the heading start at the
            // left edge.
            const Qt::Alignment h = std::string(e.name) == "CatNu" ? Qt::AlignHCenter : Qt::AlignLeft;
            EXPECT_EQ(t->alignment() & Qt::AlignHorizontal_Mask, h) << id;
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            EXPECT_EQ(b->text(), e.text) << id;
        }
    }
    EXPECT_FALSE(w->AutoL->isChecked());
    EXPECT_TRUE(w->RadioButton1[0]->isChecked());
    EXPECT_FALSE(w->RadioButton1[1]->isChecked());
    EXPECT_EQ(w->SSCommand1[2]->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(w->SSCommand1[2]->icon().isNull());
    EXPECT_EQ(w->Canvas2->Backdrop(), Pictures::kcsmall());
    EXPECT_EQ(w->CatArr->Facing(), 0);
    EXPECT_EQ(w->moveTarget, 0);
    EXPECT_EQ(w->dragPosition, 0);
    EXPECT_EQ(w->renameMode, 0);
    EXPECT_EQ(w->renamedCategory, 0);

    // The rows run 0 to 23 from the top, then 31 down to 24.
    EXPECT_EQ(w->CatN[0]->y(), 19);
    // Rows lie 16 pixels apart: 19 + 23 * 16 = 387. Category 31 takes the next row at 19 + 24 * 16
    // = 403, and category 24 the last one at 19 + 31 * 16 = 515.
    EXPECT_EQ(w->CatN[23]->y(), 387);
    EXPECT_EQ(w->CatN[31]->y(), 403);
    EXPECT_EQ(w->CatN[24]->y(), 515);

    // Every visible text fits its control.
    for (StaticText* t : w->content()->findChildren<StaticText*>())
        EXPECT_LE(QFontMetrics(t->font()).horizontalAdvance(t->text()), t->width()) << t->objectName().toStdString();
    // Only direct children count, which leaves out buttons that a composite control such as the
    // list holds inside itself. The extra 12 pixels keep room beside the text for the frame or the
    // check mark.
    for (QAbstractButton* b : w->content()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 12, b->width()) << b->text().toStdString();
    EXPECT_TRUE(sink.sent.empty());
    saveShot(w, "lbank-created.png");
}

TEST_F(LibraryWindowTest, ControlsAreMadeInTheirOrderSoThatTheRenameFieldLiesAboveTheLabels) {
    LibraryWindow* w = open();
    std::vector<std::string> order;
    // Qt keeps child widgets in stacking order, a later one above an earlier one, and raising or
    // lowering a widget changes its place in this list. The list therefore shows both the creation
    // order and what covers what.
    for (QObject* o : w->content()->children()) {
        if (!o->isWidgetType() || o->objectName().isEmpty()) continue;
        const int i = WindowControls::indexOf(o);
        order.push_back(o->objectName().toStdString() + (i == WindowControls::kSingle ? "" : " " + std::to_string(i)));
    }
    std::vector<std::string> want = {"AutoL"};
    // Adds a run of array members in either direction: 16 to 23 counts up, 31 to 24 counts down,
    // with both ends included.
    auto add = [&](const char* name, int from, int to) {
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
            want.push_back(std::string(name) + " " + std::to_string(i));
    };
    // Names and counts come in separate runs, and for 15 to 0 the counts precede the names. The
    // comparison below is exact, so moving a single creation step breaks it.
    add("CatN", 31, 24);
    add("CatNu", 31, 24);
    add("CatN", 16, 23);
    add("CatNu", 16, 23);
    add("CatNu", 15, 0);
    add("CatN", 15, 0);
    want.insert(want.end(), {"BankLab 1", "LbGrid", "CatArr", "RenTxT", "RadioButton1 0", "RadioButton1 1",
                             "SSCommand1 2", "PushBB 7", "PushBB 5", "PushBB 6", "PushBB 8", "Canvas2"});
    EXPECT_EQ(order, want);

    Selection::selectCategory(5);
    w->CatN_DblClick(5);
    // childAt() returns the topmost visible child at a point. The field and label 5 both cover
    // this point, so the field is found only if it was created after the label.
    EXPECT_EQ(w->content()->childAt(w->CatN[5]->geometry().center()), w->RenTxT);
}

// ---- The list ----

TEST_F(LibraryWindowTest, TheListHasItsColumnsAndRowsAndFitsTwentyNineRowsWithoutAScrollBar) {
    LibraryWindow* w = open();
    ListBox* l = w->LbGrid;
    ASSERT_EQ(l->columnCount(), 4);
    EXPECT_EQ(l->horizontalHeaderItem(0)->text(), "No.");
    EXPECT_EQ(l->horizontalHeaderItem(1)->text(), "Preset");
    EXPECT_EQ(l->horizontalHeaderItem(2)->text(), "u");
    EXPECT_EQ(l->columnWidth(0), 40);
    EXPECT_EQ(l->columnWidth(1), 200);
    // Column 2 has no width but still holds text: the item's index in its category. Code that
    // starts from a row finds its item through this column, because sorting moves the rows.
    EXPECT_EQ(l->columnWidth(2), 0);
    EXPECT_EQ(l->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(l->RowDragging());
    // The heading and the frame together take 18 pixels, which is also the whole height of an
    // empty list.
    EXPECT_EQ(l->horizontalHeader()->height() + 2 * l->frameWidth(), 18);

    struct Case {
        int items, height;
        bool scrollBar;
    };
    // The list grows with its rows: 18 + 29 * 16 = 482 for 29 items. Thirty would need 18 + 480 =
    // 498, but the height stops at 486, so a scroll bar appears.
    for (const Case& c : {Case{0, 18, false}, Case{29, 482, false}, Case{30, 486, true}}) {
        Library::reset();
        addPresetsTo(6, c.items);
        Library::showCategory(6);
        QApplication::processEvents();
        ASSERT_EQ(l->rowCount(), c.items);
        EXPECT_EQ(l->height(), c.height) << c.items;
        EXPECT_EQ(l->verticalScrollBar()->isVisible(), c.scrollBar) << c.items;
        if (c.items == 0) continue;
        EXPECT_EQ(l->rowHeight(0), 16);
        const QRect last = l->visualRect(l->model()->index(c.items - 1, 1));
        // The last row lies wholly in view exactly when there is no scroll bar. With 30 items the
        // view is 486 - 18 = 468 pixels high and the rows need 480.
        EXPECT_EQ(l->viewport()->rect().contains(last), !c.scrollBar) << c.items;
    }
    // The list still shows the 30 items of the last case. The visible number starts at 1 and is
    // padded to three digits, while the hidden index starts at 0.
    EXPECT_EQ(l->Cell(0, 0), "001");
    EXPECT_EQ(l->Cell(29, 2), "29");
}

TEST_F(LibraryWindowTest, AHeadingPressSortsTheRowsAndARefillPutsThemBackInItemOrder) {
    LibraryWindow* w = open();
    // Even items are named "Alpha" and odd ones "beta", so the names alternate in item order and a
    // sort by name has to move rows. With 1001 items the numbers also grow past their three padded
    // digits.
    addPresetsTo(2, 1001, [](int i) { return i % 2 ? "beta " + std::to_string(i) : "Alpha " + std::to_string(i); });
    Library::showCategory(2);
    ListBox* l = w->LbGrid;

    pressHeading(w, 1);  // names, case ignored: every "Alpha" first
    EXPECT_TRUE(l->Cell(0, 1).startsWith("Alpha"));
    EXPECT_TRUE(l->Cell(1000, 1).startsWith("beta"));
    pressHeading(w, 0);  // numbers by their value
    EXPECT_EQ(l->Cell(0, 0), "001");
    // This row tells sorting by value from sorting by text. As text, "1000" would come straight
    // after "100" and take row 100, where "101" belongs.
    EXPECT_EQ(l->Cell(100, 0), "101");
    EXPECT_EQ(l->Cell(999, 0), "1000");
    pressHeading(w, 0);  // the same heading again: the other way
    EXPECT_EQ(l->Cell(0, 0), "1001");
    // The hidden index travels with its row: number 1001 is item 1000, wherever the sort puts it.
    EXPECT_EQ(l->Cell(0, 2), "1000");

    // Filling the list again drops the sort, so row and item index agree once more in every row
    // checked.
    Library::showCategory(2);
    for (int r : {0, 1, 500, 1000}) EXPECT_EQ(l->Cell(r, 2), QString::number(r));
    pressHeading(w, 0);  // after a refill the first press sorts upwards again
    EXPECT_EQ(l->Cell(0, 0), "001");
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(LibraryWindowTest, OnlyTheRowAtTheSelectionIndexHasBlackText) {
    LibraryWindow* w = open();
    addPresetsTo(0, 5, [](int i) { return "NAME" + std::to_string(i); });
    Library::showCategory(0);
    ListBox* l = w->LbGrid;
    // The rows are chosen in the order 3, 1, 2, so row 1 is neither the first nor the last one
    // chosen. The selection index is still 1, the lowest selected row.
    for (int r : {3, 1, 2}) selectAlso(l, r);
    ASSERT_EQ(l->ListIndex(), 1);
    QApplication::processEvents();
    const QImage shot = l->viewport()->grab().toImage();
    saveShot(w, "lbank-selection.png");

    struct Count {
        int green = 0, dark = 0;
    };
    // Counts bright green and nearly black pixels in a row's name cell. Black background would
    // count as dark too, so the dark count is used only for selected rows, where the highlight
    // covers the background.
    auto count = [&](int row) {
        const QRect cell = l->visualRect(l->model()->index(row, 1));
        Count n;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > 200 && c.red() < 80) ++n.green;
                if (c.red() + c.green() + c.blue() < 90) ++n.dark;
            }
        return n;
    };
    const QRect cell0 = l->visualRect(l->model()->index(0, 1));
    // The sample lies two pixels from the right edge of the 200 pixel column, well beyond a short
    // name, so it hits the background and not a letter.
    EXPECT_EQ(shot.pixelColor(cell0.right() - 2, cell0.center().y()), QColor(0, 0, 0));  // black behind
    EXPECT_GT(count(0).green, 10);                                                      // green names
    EXPECT_GT(count(1).dark, 10);  // the selection index: black text on the highlight
    EXPECT_EQ(count(1).green, 0);
    for (int r : {2, 3}) {
        EXPECT_GT(count(r).green, 10) << r;  // further selected rows keep their green
        EXPECT_EQ(count(r).dark, 0) << r;    // over the highlight, not black
    }
}

// ---- Auto Send ----

TEST_F(LibraryWindowTest, AutoSendSendsTheItemNamedInTheHiddenColumnOnEverySelectionChange) {
    LibraryWindow* w = open();
    const char* names[] = {"ZULU", "YANKEE", "XRAY", "WHISKY"};
    // The names run backwards through the alphabet, so a sort by name reverses the rows: row r
    // then holds item 3 - r. A send that took the row for the item would pick the wrong preset.
    addPresetsTo(3, 4, [&](int i) { return names[i]; });
    Library::showCategory(3);
    ListBox* l = w->LbGrid;
    // Builds the message expected for an item from its stored data, addressed to the edit buffer.
    auto dumpOf = [](int item) { return UnitMsg::PresetDump(UnitMsg::kEditPreset, categoryItems()[3][item]->Data); };

    selectOnly(l, 1);
    EXPECT_TRUE(sink.sent.empty()) << "not ticked: a choice only moves the highlight";
    w->AutoL->click();
    EXPECT_TRUE(sink.sent.empty()) << "ticking sends nothing by itself";

    selectOnly(l, 2);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].size(), 85u);
    EXPECT_EQ(sink.sent[0], dumpOf(2));
    ASSERT_TRUE(UnitData::editBufferPreset());
    // The pointers must differ while the data is equal. If the edit buffer shared the library's
    // object, an edit made there would change the stored preset.
    EXPECT_NE(UnitData::editBufferPreset(), categoryItems()[3][2]) << "a copy goes, never the item";
    EXPECT_EQ(UnitData::editBufferPreset()->Data, categoryItems()[3][2]->Data);
    EXPECT_EQ(categoryItems()[3][2]->Name, "XRAY");

    // Sorted by name the rows stand the other way round: row 0 is item 3.
    pressHeading(w, 1);
    ASSERT_EQ(l->Cell(0, 2), "3");
    // Cleared after the sort, so that the count below covers the click alone.
    sink.sent.clear();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(0, 1)).center());
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], dumpOf(3));
    // A shift click adds rows below: the selection index stays row 0.
    sink.sent.clear();
    // The selection grows from row 0 to rows 0 to 2, which is a change, so a message goes out. It
    // carries item 3 again, because the index stays at the lowest selected row.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ShiftModifier, l->visualRect(l->model()->index(2, 1)).center());
    EXPECT_EQ(l->ListIndex(), 0);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], dumpOf(3));

    // Nothing under the echo guard, nothing without a row, nothing on a refill.
    sink.sent.clear();
    {
        // The guard lasts until the closing brace. The selection still moves to row 3 within it,
        // and only the sending is held back.
        const EchoGuard::Scope showing;
        selectOnly(l, 3);
    }
    EXPECT_EQ(l->ListIndex(), 3);
    EXPECT_TRUE(sink.sent.empty()) << "under the echo guard";
    l->clearSelection();
    EXPECT_TRUE(sink.sent.empty()) << "no row";
    // A row has to be selected before the refill, so that the refill really takes a selection
    // away. The message this choice sends is cleared first.
    selectOnly(l, 1);
    sink.sent.clear();
    Library::showCategory(3);
    EXPECT_TRUE(sink.sent.empty()) << "refill";
}

// Covers a nested path: the choice sends a preset, the preset placed in the edit buffer completes
// the waiting add, and that add refills the list whose selection handler is still running.
TEST_F(LibraryWindowTest, AnAutoSendWhoseEchoServesAPendingAddCurrentSendsOnce) {
    LibraryWindow* w = open();
    addPresetsTo(4, 2);
    Library::showCategory(4);
    w->AutoL->click();
    PendingRequests::requestLibraryAdd();  // asked for, and no unit answered
    selectOnly(w->LbGrid, 1);
    ASSERT_EQ(sink.sent.size(), 1u) << "the refill the filing makes sends nothing more";
    EXPECT_FALSE(PendingRequests::libraryAddRequested());
    // Two items plus the filed copy of item 1 make three. The copy goes to the end, so the
    // existing items keep their indices.
    ASSERT_EQ(categorySizes()[4], 3);
    EXPECT_EQ(categoryItems()[4][2]->Data, categoryItems()[4][1]->Data);
    EXPECT_EQ(w->LbGrid->rowCount(), 3);
    // The refill leaves no row selected, so Auto Send has nothing to send a second time.
    EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    EXPECT_EQ(w->CatNu[4]->text(), "(3)");
}

// ---- Renaming a preset ----

TEST_F(LibraryWindowTest, APresetIsRenamedThroughTheDialogByItsHiddenIndex) {
    LibraryWindow* w = open();
    const char* names[] = {"ZULU", "YANKEE", "XRAY", "WHISKY"};
    addPresetsTo(1, 4, [&](int i) { return names[i]; });
    Library::showCategory(1);
    ListBox* l = w->LbGrid;

    // A double click needs a selected row, and filling the list selects none. No dialog opens and
    // the list stays enabled.
    w->LbGrid_DblClick(1);  // no row selected
    EXPECT_EQ(RenameDialog::existing(), nullptr);
    EXPECT_TRUE(l->isEnabled());

    pressHeading(w, 1);
    const int row = rowOfItem(w, 2);
    // Sorted by name, XRAY stands in row 1 but is item 2. The check makes sure that row and item
    // differ; otherwise a rename that used the row number would pass unnoticed.
    ASSERT_NE(row, 2);
    selectOnly(l, row);
    w->LbGrid_DblClick(2);  // only mode 1 renames
    EXPECT_EQ(RenameDialog::existing(), nullptr);

    bool listOffMeanwhile = false;
    QString shown;
    // The first function starts the rename and the second works on the dialog while it is open.
    // What can be seen only during that time is kept in the variables above and checked
    // afterwards.
    renameAnd([&] { w->LbGrid_DoubleClick(); },
              [&](RenameDialog* d) {
                  listOffMeanwhile = !l->isEnabled();
                  shown = d->EditF->text();
                  {
                      // The text is set under the echo guard, and OK still takes it: the new name
                      // is read from the field.
                      const EchoGuard::Scope typed;
                      d->EditF->setText("JAZZ");
                  }
                  d->PushButton2->click();
              });
    EXPECT_TRUE(listOffMeanwhile);
    EXPECT_EQ(shown, "XRAY");
    // The typed name is padded with blanks to six characters before it is stored.
    EXPECT_EQ(categoryItems()[1][2]->Name, "JAZZ  ");
    // The name lives in two places, the item's Name and six codes at offset 32 of its unpacked
    // data. A rename has to change both, or the library and the preset would disagree.
    EXPECT_EQ(Packing::unpack(categoryItems()[1][2]->Data).substr(32, 6), UnitCodes::toNameCode("JAZZ  "));
    EXPECT_EQ(l->Cell(row, 1), "JAZZ") << "the row shows the name without its padding";
    EXPECT_EQ(l->Cell(row, 2), "2");
    for (int n : {0, 1, 3}) EXPECT_EQ(categoryItems()[1][n]->Name, names[n]);
    EXPECT_TRUE(l->isEnabled());
    EXPECT_TRUE(sink.sent.empty());
}

// A library name is kept blank-padded to 50 characters. The Rename dialog
// opens with all of it selected from its first character, so the field shows
// the name, and what is typed at once replaces it.
TEST_F(LibraryWindowTest, TheRenameDialogTypedIntoAtOnceGivesTheTypedName) {
    LibraryWindow* w = open();
    // Four letters and 46 blanks make the full 50 characters.
    const std::string stored = "ROCK" + std::string(46, ' ');
    addPresetsTo(3, 1, [&](int) { return stored; });
    Library::showCategory(3);
    selectOnly(w->LbGrid, 0);

    QString selected;
    int cursor = -1;
    bool typedIntoTheField = false;
    renameAnd([&] { w->LbGrid_DoubleClick(); },
              [&](RenameDialog* d) {
                  selected = d->EditF->selectedText();
                  cursor = d->EditF->cursorPosition();
                  // Qt reports a focus widget only in an active window, so the test waits for that
                  // before it looks at the focus.
                  EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                  saveShot(d, "rename-dialog.png");
                  QWidget* focus = QApplication::focusWidget();
                  typedIntoTheField = focus == d->EditF;
                  // The keys go to whichever widget has the focus, or to the dialog if none has.
                  // Sending them straight to the field would hide a dialog that opens with the
                  // focus elsewhere.
                  QTest::keyClicks(focus ? focus : d, "JAZZ");
                  d->PushButton2->click();
              });
    EXPECT_EQ(selected.toStdString(), stored);
    // A selection made forwards would leave the cursor after the last blank, at 50. With the
    // cursor at 0 a narrow field shows the start of the name.
    EXPECT_EQ(cursor, 0);
    EXPECT_TRUE(typedIntoTheField);
    EXPECT_EQ(categoryItems()[3][0]->Name, "JAZZ  ");
    EXPECT_EQ(w->LbGrid->Cell(0, 1), "JAZZ");
}

// The list is disabled while the dialog is open, so each way out has to enable it again. An ending
// that missed this would leave the list dead for the rest of the session.
TEST_F(LibraryWindowTest, EveryEndOfTheRenameDialogGivesTheListBack) {
    LibraryWindow* w = open();
    addPresetsTo(0, 2);
    Library::showCategory(0);
    selectOnly(w->LbGrid, 1);
    const std::vector<std::pair<const char*, std::function<void(RenameDialog*)>>> endings = {
        {"OK", [](RenameDialog* d) { d->PushButton2->click(); }},
        {"Cancel", [](RenameDialog* d) { d->PushButton1->click(); }},
        {"Escape", [](RenameDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](RenameDialog* d) { d->close(); }},
    };
    for (const auto& ending : endings) {
        const char* how = ending.first;
        const auto& end = ending.second;
        // Starts as false for each ending, so that a result from the round before cannot count.
        bool off = false;
        renameAnd([&] { w->LbGrid_DoubleClick(); },
                  [&](RenameDialog* d) {
                      off = !w->LbGrid->isEnabled();
                      end(d);
                  });
        EXPECT_TRUE(off) << how;
        EXPECT_TRUE(w->LbGrid->isEnabled()) << how;
        // The dialog must be gone before the next round, which starts from a new double click.
        EXPECT_EQ(RenameDialog::existing(), nullptr) << how;
    }
}

// ---- Renaming a category in place ----

TEST_F(LibraryWindowTest, TheArrowStartsACategoryRenameThatFollowsEveryKey) {
    CategoryNames::reset();
    CategoryNames::rename(0, "- Not Assigned -");
    // The blanks around "Rock" show when the name is trimmed: the field opens with "Rock", while
    // the stored name keeps its blanks until a key changes the text.
    CategoryNames::rename(2, "  Rock ");
    CategoryNames::rename(5, "Blues");
    LibraryWindow* w = open();
    Library::showCategory(2);
    EditField* f = w->RenTxT;

    EXPECT_TRUE(controlstest::press(w->CatArr, 4, 4));
    controlstest::release(w->CatArr, 4, 4);
    ASSERT_FALSE(f->isHidden());
    // The field takes the label's left edge, top and width but is 20 pixels high instead of 15, so
    // it covers the label and reaches into the row below.
    EXPECT_EQ(f->geometry(), QRect(16, LibraryWindow::rowTop(2), 140, 20));
    EXPECT_EQ(f->text(), "Rock");
    EXPECT_EQ(CategoryNames::names()[2], "  Rock ") << "opening the field renames nothing";
    // Mode 2 marks a category rename in progress; a window just opened has 0. The category is kept
    // apart from the current one, so later selections do not redirect the typing.
    EXPECT_EQ(w->renameMode, 2);
    EXPECT_EQ(w->renamedCategory, 2);
    ASSERT_TRUE(testwindows::activate(w));
    EXPECT_TRUE(f->hasFocus());

    QTest::keyClicks(f, "y");
    // Each key stores the whole field text at once, in the name table and in the label. There is
    // no separate confirming step, so Return only closes the field.
    EXPECT_EQ(CategoryNames::names()[2], "Rocky");
    EXPECT_EQ(w->CatN[2]->text(), "Rocky");
    QTest::keyClick(f, Qt::Key_Escape);  // Esc goes to the field like any key
    EXPECT_FALSE(f->isHidden());

    // Another category becomes current: the field still renames category 2.
    Library::showCategory(5);
    // Backspace turns "Rocky" into "Rock" in category 2, the one the field was opened for,
    // although category 5 is now current.
    QTest::keyClick(f, Qt::Key_Backspace);
    EXPECT_EQ(CategoryNames::names()[2], "Rock");
    EXPECT_EQ(CategoryNames::names()[5], "Blues");

    // The arrow moves the field to the current category.
    w->CatArr_MouseUp(0, 0);
    EXPECT_EQ(f->geometry().topLeft(), QPoint(16, LibraryWindow::rowTop(5)));
    EXPECT_EQ(f->text(), "Blues");
    EXPECT_EQ(w->renamedCategory, 5);
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);  // an empty name
    // An empty name is stored as it is, with no default put in its place.
    EXPECT_EQ(CategoryNames::names()[5], "");
    EXPECT_EQ(w->CatN[5]->text(), "");

    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(CategoryNames::names()[5], "");
    EXPECT_EQ(CategoryNames::names()[2], "Rock");

    // "Auto Send" ends a rename too.
    w->CatArr_MouseUp(0, 0);
    // The field has to be open again first, since Return closed it above. Otherwise the hidden
    // check after the click would prove nothing.
    ASSERT_FALSE(f->isHidden());
    w->AutoL->click();
    EXPECT_TRUE(f->isHidden());
    EXPECT_TRUE(sink.sent.empty());
}

// Text reaches the field in three ways here: pasted, set as a whole and inserted at the cursor.
// Each time the breaks must be gone from the stored name, the label and the field alike.
TEST_F(LibraryWindowTest, LineBreaksNeverReachACategoryName) {
    LibraryWindow* w = open();
    Library::showCategory(1);
    w->CatN_DblClick(1);
    EditField* f = w->RenTxT;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[f] {
             f->clear();
             QGuiApplication::clipboard()->setText("ROCK\nPOP");
             f->paste();
         },
         "ROCKPOP"},
        {[f] { f->setText("ROCK\r\nPOP\r"); }, "ROCKPOP"},
        {[f] {
             // The break, the dash and the break go in after "A" at position 1. Only the dash
             // stays, giving "A-B" with the cursor at 1 + 1 = 2.
             f->setText("AB");
             f->setCursorPosition(1);
             f->insert("\n-\n");
         },
         "A-B"},
    };
    // The order matters: the cursor check after the loop reads the state the insert case leaves.
    for (const auto& [put, name] : cases) {
        put();
        EXPECT_EQ(CategoryNames::names()[1], name);
        EXPECT_EQ(w->CatN[1]->text(), latin1(name));
        EXPECT_EQ(f->text(), latin1(name));
    }
    EXPECT_EQ(f->cursorPosition(), 2) << "the cursor stays behind what was inserted";
}

// ---- Category labels and drops ----

TEST_F(LibraryWindowTest, TheLabelsAnswerThePointerAndTakeOnlyLibraryDrops) {
    LibraryWindow* w = open();
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(w->CatN[7], &enter);
    EXPECT_EQ(w->CatN[7]->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    // Only the label under the pointer changes colour; its neighbour stays black.
    EXPECT_EQ(w->CatN[6]->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->CatN[7], &leave);
    EXPECT_EQ(w->CatN[7]->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    auto takes = [](QWidget* target, const QString& format) {
        QMimeData data;
        data.setData(format, "Lib Panel");
        QDragEnterEvent e(QPoint(3, 3), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so an accepted one shows that a handler took it.
        e.setAccepted(false);
        QApplication::sendEvent(target, &e);
        // Qt may offer an enter event to the parents of a widget that does not take it, so
        // acceptance alone does not prove that this target took it. The target must accept drops
        // itself as well.
        return e.isAccepted() && target->acceptDrops();
    };
    EXPECT_TRUE(takes(w->CatN[0], "Panel"));
    EXPECT_TRUE(takes(w->CatN[24], "Panel"));
    EXPECT_TRUE(takes(w->LbGrid->viewport(), "Panel"));
    EXPECT_FALSE(takes(w->CatN[0], "text/plain"));
    EXPECT_FALSE(takes(w->LbGrid->viewport(), "text/plain"));
    // The counts and the bare surface refuse even the library's own format. A drop needs a name
    // label or the list as its target.
    EXPECT_FALSE(takes(w->CatNu[0], "Panel"));
    EXPECT_FALSE(takes(w->content(), "Panel"));
}

// ---- Drag mode ----

TEST_F(LibraryWindowTest, TheRadioButtonsSwitchRowDragging) {
    LibraryWindow* w = open();
    w->RadioButton1[1]->click();
    EXPECT_FALSE(w->RadioButton1[0]->isChecked());
    EXPECT_FALSE(w->LbGrid->RowDragging());
    // The selection mode is the same in both drag modes; what the radio buttons switch is whether
    // rows can be dragged.
    EXPECT_EQ(w->LbGrid->selectionMode(), QAbstractItemView::ExtendedSelection);
    w->RadioButton1[0]->click();
    EXPECT_FALSE(w->RadioButton1[1]->isChecked());
    EXPECT_TRUE(w->LbGrid->RowDragging());
}

// ---- The move target ----

TEST_F(LibraryWindowTest, APressInTheMoveButtonsColumnPicksTheCategoryOfItsRow) {
    LibraryWindow* w = open();
    auto* button = w->SSCommand1[2];
    struct Case {
        int x, y;
        int picked;  // -1: nothing changes
    };
    std::vector<Case> cases;
    // These are the first and last rows of both blocks, 0 to 23 and 31 to 24. A wrong turn in the
    // upward numbering of the lower block shows at its ends.
    for (int row : {0, 23, 31, 24}) {
        const int top = LibraryWindow::rowTop(row);
        // The borders do not count. For x, 206 and 236 miss while 207 and 235 hit; in a row,
        // offsets 1 to 15 hit. Offset 16 is offset 0 of the next row, so y = 35, between rows 0
        // and 1, picks neither.
        for (int x : {206, 207, 235, 236})
            for (int dy : {0, 1, 15, 16}) {
                const bool inside = x > 206 && x < 236 && dy > 0 && dy < 16;
                cases.push_back({x, top + dy, inside ? row : -1});
            }
    }
    cases.push_back({220, 19, -1});
    // 515 + 16 = 531 is the lower border of the last row, which belongs to no category.
    cases.push_back({220, 531, -1});
    cases.push_back({220, 5, -1});
    for (const Case& c : cases) {
        // Each case starts from category 9, which none of the presses picks. A miss then shows as
        // 9, and a hit cannot be left over from the case before.
        w->moveTarget = 9;
        button->move(206, LibraryWindow::rowTop(9));
        // The handler returns false for hits and misses alike; what it did shows in moveTarget and
        // in the button's place.
        EXPECT_FALSE(w->Event_MouseDown(c.x, c.y));
        const int want = c.picked < 0 ? 9 : c.picked;
        EXPECT_EQ(w->moveTarget, want) << c.x << "," << c.y;
        EXPECT_EQ(button->y(), LibraryWindow::rowTop(want)) << c.x << "," << c.y;
        EXPECT_EQ(button->x(), 206);
    }
    // A real press on the surface between the counts and the list.
    QTest::mouseClick(w->content(), Qt::LeftButton, {}, QPoint(221, LibraryWindow::rowTop(12) + 8));
    EXPECT_EQ(w->moveTarget, 12);
    EXPECT_EQ(button->y(), LibraryWindow::rowTop(12));
}

// ---- Keys ----

TEST_F(LibraryWindowTest, KeysTheControlsDoNotKeepGoToTheSingleKeyControl) {
    // This window records in keys whatever reaches its single-key handler, so the test can tell
    // keys passed on from keys a control kept.
    auto* w = new KeyedLibraryWindow;
    made = w;
    w->openAndShow();
    ASSERT_TRUE(testwindows::activate(w));
    addPresetsTo(0, 3);
    Library::showCategory(0);
    w->LbGrid->setFocus();
    QTest::mouseClick(w->LbGrid->viewport(), Qt::LeftButton, {},
                      w->LbGrid->visualRect(w->LbGrid->model()->index(0, 1)).center());
    ASSERT_EQ(w->LbGrid->ListIndex(), 0);
    // A Qt item view normally searches its rows for typed letters. Here the letters go on to the
    // window instead, and the selected row stays.
    QTest::keyClicks(w->LbGrid, "ux");
    EXPECT_EQ(w->keys, (std::vector<std::string>{"u", "x"}));
    EXPECT_EQ(w->LbGrid->ListIndex(), 0) << "no type-ahead search";
    QTest::keyClick(w->LbGrid, Qt::Key_Down);  // the list's own
    EXPECT_EQ(w->LbGrid->ListIndex(), 1);
    EXPECT_EQ(w->keys.size(), 2u);

    w->CatN_DblClick(0);
    // While a name is being typed, letters must not run single-key commands, so neither "q" nor
    // Escape is recorded.
    QTest::keyClicks(w->RenTxT, "q");
    QTest::keyClick(w->RenTxT, Qt::Key_Escape);
    EXPECT_EQ(w->keys.size(), 2u) << "the rename field keeps its keys";

    QTest::keyClick(w, Qt::Key_Left);
    ASSERT_EQ(w->keys.size(), 3u);
    // A key without text of its own arrives as a one-character code, for Left 0x1C.
    EXPECT_EQ(w->keys[2], std::string(1, '\x1C'));
    // The qualified call passes by the recording override and asks the window's own handler, which
    // returns false for this key.
    EXPECT_FALSE(w->LibraryWindow::Event_KeyDown("a"));
}

// A click on a button leaves the keys where they were: Space and Return typed
// after it reach the single-key control and press no button again.
TEST_F(LibraryWindowTest, APressOnAButtonLeavesTheKeysWithTheSingleKeyControl) {
    auto* w = new KeyedLibraryWindow;
    made = w;
    w->openAndShow();
    ASSERT_TRUE(testwindows::activate(w));
    w->LbGrid->setFocus();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{w->AutoL, w->RadioButton1[0],
                                                                      w->RadioButton1[1], w->PushBB[7],
                                                                      w->PushBB[5], w->PushBB[6], w->PushBB[8]}) {
        SCOPED_TRACE(b->text().toStdString());
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        // Sliding off before the release presses the button without clicking it. The focus can be
        // tested this way without running New, Load, Save or Add Current.
        controlstest::pressAndSlideOff(b);
        // The list must keep the focus. A focused button would take Space for itself and click.
        EXPECT_EQ(w->focusWidget(), w->LbGrid);
        w->keys.clear();
        // The keys enter at the native window and take the way of real typing, so Qt chooses the
        // receiving widget by the focus.
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(w->keys, (std::vector<std::string>{" ", "\r"}));
    }
}

// The count of a full category fits its label, which stays clear of the
// category's name and of the move target beside it.
TEST_F(LibraryWindowTest, TheCountOfAFullCategoryFitsItsLabel) {
    LibraryWindow* w = open();
    addPresetsTo(5, Library::kItemsPerCategory);
    // Only the text of the count is needed, so it is taken while the category is full, and the
    // 5001 items are dropped before the labels are tried.
    const std::string full = Library::countLabel(5);
    Library::emptyCategories();
    ASSERT_EQ(full, "(5001)");
    for (int i : {0, 5, 23, 24, 31}) {
        SCOPED_TRACE(i);
        // Writes the text straight into a label without filling its category, so the widest count
        // can be tried in rows of both blocks.
        w->showCategoryCount(i, full);
        const LibraryWindowControls::CatNu* count = w->CatNu[std::size_t(i)];
        EXPECT_LE(QFontMetrics(count->font()).horizontalAdvance(count->text()), count->width());
        // Qt's right() is the last pixel inside: the name ends at 155 before the count at 159, and
        // the count ends at 159 + 42 - 1 = 200 before the button at 206.
        EXPECT_GT(count->x(), w->CatN[std::size_t(i)]->geometry().right());
        EXPECT_LT(count->geometry().right(), w->SSCommand1[2]->x());
    }
}

// ---- Opening, hiding, quitting ----

TEST_F(LibraryWindowTest, TheOpeningShowsTheNamesAndReadsTheAutomaticFileOnce) {
    // Without a file the window keeps its creation look.
    {
        LibraryWindow* w = open();
        EXPECT_EQ(w->CatN[0]->text(), "- Not Assigned -");
        EXPECT_EQ(w->CatN[12]->text(), "Soft");
        EXPECT_EQ(w->CatN[31]->text(), "-");
        for (int i = 0; i < 32; ++i) {
            // Without a library file the counts keep the dash they were created with, and no
            // category is marked as current.
            EXPECT_EQ(w->CatNu[i]->text(), "-");
            EXPECT_FALSE(w->CatN[i]->font().bold()) << i;
        }
        EXPECT_EQ(w->LbGrid->rowCount(), 0);
        EXPECT_FALSE(SectionFiles::libraryTextLoaded());
        // The window must be gone before the second part, so that the next opening builds a new
        // one and goes through the first read again.
        delete w;
        processDeletes();
    }
    // With one: the counts and the current category.
    addPresetsTo(0, 2);
    addPresetsTo(3, 5);
    ASSERT_TRUE(Library::saveLibraryTo(Library::automaticLibraryPath()));
    // Emptied after saving, so that whatever the window shows next must have come from the file.
    Library::reset();
    // The current category is chosen before the window exists; the opening has to pick it up and
    // mark it.
    Selection::selectCategory(3);
    LibraryWindow* w = open();
    EXPECT_TRUE(SectionFiles::libraryTextLoaded());
    EXPECT_EQ(w->CatNu[0]->text(), "(2)");
    EXPECT_EQ(w->CatNu[3]->text(), "(5)");
    // A category without items keeps the dash and does not show "(0)".
    EXPECT_EQ(w->CatNu[4]->text(), "-");
    EXPECT_EQ(w->LbGrid->rowCount(), 5);
    EXPECT_TRUE(w->CatN[3]->font().bold());
    // The current category's label is bold and one pixel larger than the 12 of the others.
    EXPECT_EQ(w->CatN[3]->font().pixelSize(), 13);
    // The arrow stands 4 pixels below the top of the current row: 19 + 3 * 16 + 4 = 71.
    EXPECT_EQ(w->CatArr->y(), LibraryWindow::rowTop(3) + 4);
    EXPECT_TRUE(sink.sent.empty()) << "first sent: " << (sink.sent.empty() ? std::string() : Hex(sink.sent[0]));
}

// The file is read once for the whole program, not once for each window. If that read has already
// happened, the opening still has to fill the counts and the list from the library in memory.
TEST_F(LibraryWindowTest, AfterTheMainWindowReadTheFileTheOpeningShowsTheLibraryWithoutReadingAgain) {
    addPresetsTo(1, 4);
    ASSERT_TRUE(Library::saveLibraryTo(Library::automaticLibraryPath()));
    Library::reset();
    ASSERT_TRUE(Library::loadAutomaticLibraryOnce());  // the main window's Library button
    Selection::selectCategory(1);
    LibraryWindow* w = open();
    EXPECT_EQ(categorySizes()[1], 4);
    EXPECT_EQ(w->CatNu[1]->text(), "(4)");
    EXPECT_EQ(w->LbGrid->rowCount(), 4);
    EXPECT_TRUE(w->CatN[1]->font().bold());
}

// The first open shows the window before it waits for the library file's
// read: what that read tells (here, a damaged file kept aside) comes with
// the window already on screen.
TEST_F(LibraryWindowTest, TheFirstOpenShowsTheWindowWhileTheLibraryFileIsRead) {
    struct SeeingView : coretest::RecordingView {
        std::vector<bool> windowShown;
        void showMessage(const std::string& text) override {
            // Notes at the moment of the message whether the window is on screen. It asks
            // existing(), because get() could make a window and spoil the answer.
            windowShown.push_back(LibraryWindow::existing() && LibraryWindow::existing()->isVisible());
            RecordingView::showMessage(text);
        }
    } seeing;
    const ScopedView<StatusView, PresetListView> registration{seeing};
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: one zero and seven letters make 8.
    coretest::writeAll(Library::automaticLibraryPath(), std::string("\0garbage", 8));
    LibraryWindow* w = open();
    // Comparing the whole vector checks two things: exactly one message came, and the window was
    // visible when it did.
    EXPECT_EQ(seeing.windowShown, std::vector<bool>{true});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->LbGrid->rowCount(), 0);
}

// A blank name is a valid stored name. The opening must not take blanks for missing names and fill
// in defaults, neither in the labels nor in the table.
TEST_F(LibraryWindowTest, StoredNamesStayAsTheyAreEvenWithCategoryZeroBlank) {
    CategoryNames::reset();
    CategoryNames::rename(1, "Funk");
    CategoryNames::rename(30, "Mine");
    LibraryWindow* w = open();
    EXPECT_EQ(w->CatN[0]->text(), "");
    EXPECT_EQ(w->CatN[1]->text(), "Funk");
    EXPECT_EQ(w->CatN[2]->text(), "");
    EXPECT_EQ(w->CatN[30]->text(), "Mine");
    EXPECT_EQ(CategoryNames::names()[2], "");
}

TEST_F(LibraryWindowTest, TheCloseBoxOnlyHidesAndShowingAgainGivesEverythingBack) {
    addPresetsTo(4, 6);
    ASSERT_TRUE(Library::saveLibraryTo(Library::automaticLibraryPath()));
    Library::reset();
    LibraryWindow* w = open();
    Library::showCategory(4);
    // From here on each piece of state gets a value that differs from the one at opening, so that
    // a window built anew or set back would show in the checks below.
    selectOnly(w->LbGrid, 1);
    selectAlso(w->LbGrid, 4);
    w->AutoL->setChecked(true);
    w->RadioButton1[1]->click();
    w->Event_MouseDown(220, LibraryWindow::rowTop(7) + 5);
    sink.sent.clear();

    w->close();
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prefs) + "kcubplib.dat.tmp"));
    // Damaged bytes now stand in the file. A second read at the next showing would lose the six
    // items, and a late write would replace these bytes.
    coretest::writeAll(Library::automaticLibraryPath(), std::string("\0garbage", 8));
    // Runs deletions that are still waiting. A window that deleted itself on closing would be gone
    // after this step.
    processDeletes();
    ASSERT_EQ(LibraryWindow::existing(), w);
    LibraryWindow::get()->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(categorySizes()[4], 6) << "the file is not read again";
    EXPECT_EQ(Selection::currentCategory(), 4);
    EXPECT_TRUE(w->CatN[4]->font().bold());
    EXPECT_TRUE(w->AutoL->isChecked());
    EXPECT_TRUE(w->RadioButton1[1]->isChecked());
    EXPECT_FALSE(w->LbGrid->RowDragging());
    EXPECT_EQ(w->moveTarget, 7);
    EXPECT_EQ(w->SSCommand1[2]->y(), LibraryWindow::rowTop(7));
    EXPECT_TRUE(w->LbGrid->Selected(1));
    EXPECT_TRUE(w->LbGrid->Selected(4));
    EXPECT_EQ(w->LbGrid->ListIndex(), 1);
    EXPECT_EQ(coretest::readAll(Library::automaticLibraryPath()), std::string("\0garbage", 8))
        << "hiding writes nothing";
    EXPECT_TRUE(sink.sent.empty());
}

// The same close has two meanings: in normal use it hides the window, and once the quitting flag
// is set it writes the library. The flag therefore has to be set before the windows are closed.
TEST_F(LibraryWindowTest, WhileTheProgramQuitsTheCloseWritesTheLibraryFile) {
    LibraryWindow* w = open();
    w->close();  // hidden first: the quit closes hidden windows too
    App::setQuitting(true);
    // An existing window is still handed out during the quit; only the making of a new one stops.
    EXPECT_EQ(LibraryWindow::get(), w);
    w->close();
    // An empty library's file is one zero byte and the 40 marker characters. The zero is built
    // apart, since a plain literal that began with it would end there.
    EXPECT_EQ(coretest::readAll(Library::automaticLibraryPath()),
              std::string(1, '\0') + "Kuvo Cube PRESETLIB><Kuvo Cube PRESETLIB");
    delete w;
    processDeletes();
    EXPECT_EQ(LibraryWindow::get(), nullptr) << "none is made while the program quits";
}

// ---- Push buttons ----

TEST_F(LibraryWindowTest, SaveOnAnEmptyLibrarySaysSoAndOpensNoDialog) {
    KeyDialogs dialogs;
    // The recording dialogs take the place of the real ones, which would open and wait for a user.
    Files::FileDialogs::set(&dialogs);
    LibraryWindow* w = open();
    w->PushBB[6]->click();
    EXPECT_EQ(main.messages, (std::vector<std::string>{"Nothing in the Library!"}));
    EXPECT_TRUE(dialogs.asked.empty());
    // The single keys must work again after the command, even though it ended early with a
    // message.
    EXPECT_FALSE(ComputerKeys::keysDisabled());
}

TEST_F(LibraryWindowTest, ThePushButtonsRunTheirCommandsWithSingleKeysOff) {
    KeyDialogs dialogs;
    Files::FileDialogs::set(&dialogs);
    LibraryWindow* w = open();
    addPresetsTo(2, 3);
    const std::string file = prefs + "mine.kcl";

    // The same path answers both the Save and the Load question, so Load reads back what Save
    // wrote.
    dialogs.answer = file;
    w->PushBB[6]->click();  // Save
    EXPECT_TRUE(main.messages.empty());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // rfind() with start 0 can match only at the beginning, so this is a test for the prefix; the
    // rest of the question is left open.
    EXPECT_EQ(dialogs.asked[0].rfind("save|Save Kuvo Cube Library|", 0), 0u) << dialogs.asked[0];
    const std::string saved = coretest::readAll(file);
    // One leading byte, 40 marker characters and 125 bytes for each of the three items make 416.
    EXPECT_EQ(saved.size(), 1u + 40u + 3u * 125u);

    // The library is emptied, so the three items found after Load can come only from the file.
    Library::reset();
    w->PushBB[5]->click();  // Load
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1].rfind("open|Load Kuvo Cube Library|", 0), 0u) << dialogs.asked[1];
    EXPECT_EQ(categorySizes()[2], 3);
    EXPECT_EQ(w->CatNu[2]->text(), "(3)");

    Library::reset();
    w->PushBB[7]->click();  // New, on an empty library
    EXPECT_EQ(main.messages, (std::vector<std::string>{"Nothing in the Library!"}));

    // One entry for each dialog, noted while it was being asked: single keys were off both times.
    // New on an empty library asked nothing and adds no entry.
    EXPECT_EQ(dialogs.keysOff, (std::vector<bool>{true, true}));
    EXPECT_FALSE(ComputerKeys::keysDisabled());
}

// Adding takes two steps. The press only sends a request and marks the add as pending; the preset
// is filed when the answer arrives, so nothing is stored if the unit stays silent.
TEST_F(LibraryWindowTest, AddCurrentAsksForTheEditBufferAndFilesTheAnswerIntoTheCurrentCategory) {
    LibraryWindow* w = open();
    Library::showCategory(6);
    sink.sent.clear();

    w->PushBB[8]->click();
    EXPECT_TRUE(PendingRequests::libraryAddRequested());
    // The keys come back as soon as the request is sent and do not wait for the answer.
    EXPECT_FALSE(ComputerKeys::keysDisabled());
    EXPECT_EQ(sink.hex(), (std::vector<std::string>{"F0 00 01 05 01 00 02 00 0A F7"}));

    // The unit's answer is filed and shown.
    UnitLink::handleEditPresetDump(dumps::preset(0x0B, dumps::presetBlock(7)));
    // The mark is cleared by the answer, so one press files one preset, and a later dump is not
    // added by mistake.
    EXPECT_FALSE(PendingRequests::libraryAddRequested());
    ASSERT_EQ(categorySizes()[6], 1);
    EXPECT_EQ(w->LbGrid->rowCount(), 1);
    EXPECT_EQ(w->CatNu[6]->text(), "(1)");
}

}  // namespace
