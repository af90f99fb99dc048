// The list template windows "Step Templates" (StepTemplateWindow) and "Drum
// Beat Templates" (DrumBeatTemplateWindow) on the real template store, with
// every message to the unit recorded.
#include "../core/CoreTestSupport.h"
#include "ActiveWindow.h"
#include "../protocol/FakeViews.h"
#include "../protocol/ProtocolTest.h"
#include "ListWindowKit.h"

#include "app/AppQt.h"
#include "app/Wiring.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "core/App.h"
#include "core/CurrentValues.h"
#include "core/Library.h"
#include "core/ScreenPlace.h"
#include "core/UnitData.h"
#include "templates/TemplateMenuBar.h"
#include "templates/TemplateViews.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <functional>
#include <filesystem>

using namespace listkit;

namespace {

// The two kinds store data parts of different length, 32 bytes for steps and kDrumPackedLen for a
// drum beat, each followed by a 50-byte name. Tests loop over both where the behaviour must not
// depend on that.
const TemplateKind kKinds[] = {TemplateKind::FilterSteps, TemplateKind::DrumBeat};

// The name as the store holds it: exactly 50 bytes, filled up with trailing blanks. An empty name
// becomes 50 blanks, and a name of 50 characters gets none.
std::string padded(const std::string& name) { return Library::paddedName(name, 50); }

// Runs the list windows against a fake main window, fake dialogs and a recorded message sink. A
// test usually gets its window from withRows, acts on the controls, then compares the store, the
// row texts and sentChanges() with what it expects.
class ListWindows : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        // Starts from no windows at all, so rows, selection or the auto send box of an earlier
        // test cannot leak into this one. The wiring follows once the old windows are gone.
        deleteWindows();
        Wiring::connectWindows();
        // Any file dialog the code asks for lands in dialogs.asked, so a test can prove that none
        // was opened.
        Files::FileDialogs::set(&dialogs);
    }
    void TearDown() override {
        // The windows go first, while the fake views and the base fixture they may still talk to
        // are in place.
        deleteWindows();
        // The quitting state belongs to App and outlives the fixture. Left on after the quit test,
        // it would make get() return null for the tests that follow.
        App::setQuitting(false);
        ProtocolTest::TearDown();
    }

    // A window of kind with templates named names, added by its own button;
    // nothing sent so far.
    TemplateListWindow* withRows(TemplateKind kind, const std::vector<std::string>& names) {
        // The current name is handed over by address because the kit changes it before each click
        // on the button. The second template added holds currentData(kind, 20), which the auto
        // send test relies on.
        TemplateListWindow* w = shown(kind);
        addThroughButton(w, &main.curPName, names);
        // Forgets whatever was sent while the rows were made, so a test sees just the messages of
        // its own actions.
        sink.sent.clear();
        return w;
    }

    // The parameter changes sent, as "p=v"; a drum beat dump as "drum" and the
    // packed drum beat after its command.
    std::vector<std::string> sentChanges() const {
        // Turns the recorded messages into readable text in the order they were sent, so one
        // comparison of vectors checks content, order and number together.
        std::vector<std::string> out;
        for (const std::string& m : sink.sent) {
            // Bytes are read as unsigned, since a plain char may be signed and would turn 0x80 and
            // above into negative numbers.
            auto b = [&](std::size_t i) { return static_cast<unsigned char>(m[i]); };
            // The length is tested first, so the later byte reads stay inside the message. The
            // parameter number is byte 11 and the value is split into two nibbles, low one first:
            // bytes 4 and 1 give 4 + 16 * 1 = 20.
            if (m.size() == 15 && b(8) == 0x01 && b(9) == 0x02 && b(10) == 0x00)
                out.push_back(std::to_string(b(11)) + "=" + std::to_string(b(12) + 16 * b(13)));
            else if (m.size() == UnitMsg::kDrumDumpLen && b(8) == 0x0D)
                out.push_back("drum " + Hex(m.substr(UnitMsg::kCommandAt + 1, kDrumPackedLen - 2)));
            else
                out.push_back("other " + Hex(m));
        }
        // Unknown messages stay in the list as "other", so an unexpected one makes a comparison
        // fail instead of passing unnoticed.
        return out;
    }

    // What applying the template with data part d sends.
    static std::vector<std::string> applying(TemplateKind kind, const std::string& d) {
        // Builds the expected counterpart of sentChanges(), in the same text form. Change the
        // wording in one and the other must follow.
        std::vector<std::string> out;
        if (kind == TemplateKind::FilterSteps) {
            // Step s goes to parameter 32 + s, in rising order. For currentData(kind, 20) the list
            // runs from "32=20" to "63=51".
            for (int s = 0; s < 32; ++s)
                out.push_back(std::to_string(32 + s) + "=" + std::to_string(static_cast<unsigned char>(d[static_cast<std::size_t>(s)])));
        } else {
            // One application of a drum beat is expected to send the same dump twice, so a single
            // dump fails the test as much as a third one would.
            out.assign(2, "drum " + Hex(d.substr(2)));
        }
        return out;
    }

    // Declared before mainViews, which is built on it: members are destroyed in reverse order, so
    // main outlives the views registered for it.
    FakeMain main;
    ScopedView<StatusView, PresetControlsView, CurrentItemView> mainViews{main};
    coretest::FakeDialogs dialogs;
};

// ---- Layout ----

TEST_F(ListWindows, BothWindowsShowOneLayout) {
    // Both windows must agree in everything but object name, title and listed kind, so only those
    // three vary here.
    struct Case {
        TemplateKind kind;
        const char* name;
        const char* title;
    } cases[] = {{TemplateKind::FilterSteps, "StepTemplateWindow", "Step Templates"}, {TemplateKind::DrumBeat, "DrumBeatTemplateWindow", "Drum Beat Templates"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateListWindow* w = shown(c.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->listedKind, c.kind);
        // The size is that of the content area. The menu bar and the frame come on top of it and
        // depend on the platform.
        EXPECT_EQ(w->content()->size(), QSize(410, 254));
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

        EXPECT_EQ(w->AutoL->geometry(), QRect(293, 132, 113, 14));
        EXPECT_EQ(w->AutoL->text(), "Auto Send");
        EXPECT_FALSE(w->AutoL->isChecked());
        EXPECT_EQ(w->RenTxT->geometry(), QRect(20, 24, 196, 18));
        EXPECT_TRUE(w->RenTxT->styleSheet().contains("#d4ff23"));
        EXPECT_EQ(w->LbGrid->geometry(), QRect(8, 46, 240, 200));
        EXPECT_EQ(w->LbGrid->columnCount(), 3);
        // The number and name columns together take 360 pixels in a grid 240 wide, so the list can
        // scroll sideways. The third column exists but has no width.
        EXPECT_EQ(w->LbGrid->columnWidth(0), 40);
        EXPECT_EQ(w->LbGrid->columnWidth(1), 320);
        EXPECT_EQ(w->LbGrid->columnWidth(2), 0);
        EXPECT_TRUE(w->LbGrid->horizontalHeader()->isHidden());
        // The index is the place in PushB, which the other tests use bare: 3 moves up, 4 moves
        // down, 5 deletes and 6 adds.
        const struct {
            int index;
            QRect place;
            const char* caption;
        } buttons[] = {{6, {293, 6, 106, 20}, "Add Current"},
                       {3, {293, 36, 106, 20}, "Up"},
                       {4, {293, 68, 106, 20}, "Down"},
                       {5, {293, 100, 106, 20}, "Delete"}};
        for (const auto& b : buttons) {
            ASSERT_NE(w->PushB[b.index], nullptr) << b.index;
            EXPECT_EQ(w->PushB[b.index]->geometry(), b.place) << b.index;
            EXPECT_EQ(w->PushB[b.index]->text(), b.caption);
            // Exactly one of the four is the default button. That is what lets Return add a
            // template from other controls.
            EXPECT_EQ(w->PushB[b.index]->isDefault(), b.index == 6);
            // Looking the button up by array name and index must give the very same object as the
            // member.
            EXPECT_EQ(findControlMember(w, "PushB", b.index), w->PushB[b.index]);
        }
        EXPECT_EQ(w->PushC->geometry(), QRect(320, 220, 53, 20));
        EXPECT_EQ(w->PushC->text(), "Close");
        EXPECT_EQ(w->StaticText1->geometry(), QRect(58, 2, 152, 20));
        EXPECT_EQ(w->StaticText1->text(), c.title);
        for (QWidget* control : w->content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(control->font().pixelSize(), 12) << control->objectName().toStdString();
        // For review.
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        // Without the variable no picture is written. The picture is not compared with anything.
        if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath(QString(c.name) + ".png"));
    }
}

TEST_F(ListWindows, EachAccessorMakesItsWindowHiddenListingItsOwnKind) {
    TemplateListWindow* d = StepTemplateWindow::get();
    TemplateListWindow* s = DrumBeatTemplateWindow::get();
    EXPECT_EQ(d->listedKind, TemplateKind::FilterSteps);
    EXPECT_EQ(s->listedKind, TemplateKind::DrumBeat);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(s->isVisible());
    // The registry hands out the TemplateView part of the window, so the window pointer is cast to
    // that base before the two are compared.
    EXPECT_EQ(TemplateViews::get(TemplateKind::FilterSteps), static_cast<TemplateView*>(d));
    EXPECT_EQ(TemplateViews::get(TemplateKind::DrumBeat), static_cast<TemplateView*>(s));
    // A wrong kind is put in on purpose: showing the window has to set the kind anew, not trust
    // what is there.
    d->listedKind = TemplateKind::Effect;
    Templates::showTemplateWindow(TemplateKind::FilterSteps);
    EXPECT_EQ(d->listedKind, TemplateKind::FilterSteps);
    EXPECT_TRUE(d->isVisible());
    // Shown again after the user minimised it, it is on screen, not an icon.
    d->showMinimized();
    Templates::showTemplateWindow(TemplateKind::FilterSteps);
    EXPECT_FALSE(d->isMinimized());
    EXPECT_TRUE(d->isVisible());
}

// ---- The list and its edits ----

TEST_F(ListWindows, AnEmptyListStaysEmpty) {
    for (TemplateKind kind : kKinds) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = shown(kind);
        // With no rows at all, typing leaves no text in the field. With rows but no selection the
        // text stays, as WithRowsButNoSelectionNothingChanges shows.
        QTest::keyClicks(w->RenTxT, "abc");
        EXPECT_EQ(w->RenTxT->text(), "");
        for (int b : {3, 4, 5}) w->PushB[b]->click();
        // Saving an empty list is silent: no dialog and no status line, whereas a filled list
        // reports that its templates are kept in memory.
        w->menuItem("FileSaveTemplate")->trigger();
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_TRUE(main.status.empty());
        w->menuItem("FileClearAll")->trigger();
        EXPECT_EQ(w->LbGrid->rowCount(), 0);
        EXPECT_EQ(w->RenTxT->text(), "");
        EXPECT_EQ(TemplateStore::entryCount(kind), 0);
        EXPECT_TRUE(sink.sent.empty());
    }
}

TEST_F(ListWindows, AddCurrentAppendsARowAndKeepsTheSelection) {
    for (TemplateKind kind : kKinds) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = withRows(kind, {"Lead", "Rhythm"});
        clickRow(w, 0);
        // Changes the current data and name after the rows were made, so the new row can only
        // match if the button reads them at the moment of the click.
        setCurrent(kind, 70);
        main.curPName = "Solo";
        w->PushB[6]->click();
        ASSERT_EQ(w->LbGrid->rowCount(), 3);
        EXPECT_EQ(w->LbGrid->Cell(2, 0), "003");
        EXPECT_EQ(w->LbGrid->Cell(2, 1), "Solo");
        // An entry is the data part directly followed by the padded name, with nothing in between.
        EXPECT_EQ(stored(kind, 2), currentData(kind, 70) + padded("Solo"));
        // Adding selects nothing: the new template is row 2, but row 0 stays selected and the
        // field keeps its name.
        EXPECT_EQ(w->LbGrid->ListIndex(), 0);
        EXPECT_EQ(w->RenTxT->text(), "Lead");
    }
}

TEST_F(ListWindows, ReturnPressesAddCurrentWhereverTheFocusIs) {
    TemplateListWindow* w = withRows(TemplateKind::FilterSteps, {"Lead"});
    // Focus and key presses need an active window, so the test stops here if the window cannot
    // become active.
    ASSERT_TRUE(testwindows::activate(w));
    for (QWidget* focus : std::initializer_list<QWidget*>{w->RenTxT, w->LbGrid, w->AutoL}) {
        // Counted afresh for each control, since every Return adds a row: the list grows from 1 to
        // 4 over the three.
        const int before = w->LbGrid->rowCount();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(w->LbGrid->rowCount(), before + 1) << focus->objectName().toStdString();
    }
}

TEST_F(ListWindows, SelectingARowWithAutoSendOffShowsItsNameOnly) {
    for (TemplateKind kind : kKinds) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = withRows(kind, {"Lead", "Rhythm Part"});
        // Taken before the selection, to prove that with auto send off neither the preset values
        // nor the drum beat in the edit buffer change.
        const auto steps = CurrentValues::presetValues();
        const DrumBeatRef drum = UnitData::editBufferDrumBeat();
        clickRow(w, 0);
        // The second row is reached by keyboard, so both ways of selecting are covered.
        QTest::keyClick(w->LbGrid, Qt::Key_Down);
        EXPECT_EQ(w->LbGrid->ListIndex(), 1);
        EXPECT_EQ(w->LbGrid->horizontalScrollBar()->value(), 0) << "the numbers stay in view";
        // The name without the blanks that pad it in the store.
        EXPECT_EQ(w->RenTxT->text(), "Rhythm Part");
        EXPECT_EQ(w->LbGrid->Cell(1, 1), "Rhythm Part");
        EXPECT_TRUE(sink.sent.empty());
        EXPECT_EQ(CurrentValues::presetValues(), steps);
        EXPECT_EQ(UnitData::editBufferDrumBeat(), drum);
    }
}

TEST_F(ListWindows, SelectingARowWithAutoSendOnAppliesIt) {
    for (TemplateKind kind : kKinds) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = withRows(kind, {"One", "Two", "Three"});
        w->AutoL->setChecked(true);
        clickRow(w, 1);
        EXPECT_EQ(sentChanges(), applying(kind, currentData(kind, 20)));
        if (kind == TemplateKind::FilterSteps) {
            // Applying also updates the program's own copy of the values, not just the unit.
            // Parameter 32 holds 20 and parameter 63 holds 51.
            for (int s = 0; s < 32; ++s) EXPECT_EQ(CurrentValues::presetValues()[static_cast<std::size_t>(32 + s)], (20 + s) % 100);
        } else {
            ASSERT_TRUE(UnitData::editBufferDrumBeat());
            EXPECT_EQ(UnitData::editBufferDrumBeat()->Data, currentData(TemplateKind::DrumBeat, 20));
        }
        // Moving the template applies it again, and the selection follows it.
        sink.sent.clear();
        // Moves the template from row 1 to row 2. Comparing the whole list of messages also
        // catches a move that applies the template more than once.
        w->PushB[4]->click();
        EXPECT_EQ(w->LbGrid->ListIndex(), 2);
        EXPECT_EQ(w->RenTxT->text(), "Two");
        EXPECT_EQ(sentChanges(), applying(kind, currentData(kind, 20)));
        sink.sent.clear();
        // Two moves up take it from row 2 to row 0, and each move applies it, so the expected
        // messages are one application repeated.
        w->PushB[3]->click();
        w->PushB[3]->click();
        EXPECT_EQ(w->LbGrid->ListIndex(), 0);
        std::vector<std::string> twice = applying(kind, currentData(kind, 20));
        // A separate copy is needed because a vector must not be given a range of its own elements
        // to insert.
        const std::vector<std::string> once = twice;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(sentChanges(), twice);
    }
}

TEST_F(ListWindows, WithRowsButNoSelectionNothingChanges) {
    for (TemplateKind kind : kKinds) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = withRows(kind, {"One", "Two", "Three"});
        const std::vector<std::string> before = {stored(kind, 0), stored(kind, 1), stored(kind, 2)};
        QTest::keyClicks(w->RenTxT, "New");
        // The text stays in the field but renames nothing, as there is no selected row it could
        // belong to.
        EXPECT_EQ(w->RenTxT->text(), "New");
        for (int b : {3, 4, 5}) w->PushB[b]->click();
        EXPECT_EQ((std::vector<std::string>{stored(kind, 0), stored(kind, 1), stored(kind, 2)}), before);
        EXPECT_EQ(TemplateStore::entryCount(kind), 3);
        // An index of -1 means no selection; the three button clicks must not create one.
        EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    }
}

TEST_F(ListWindows, MovesStopAtTheEndsAndTheSelectionFollowsTheMovedTemplate) {
    TemplateListWindow* w = withRows(TemplateKind::FilterSteps, {"One", "Two", "Three"});
    // The entries in their first order. Each case is compared with these, not with the state the
    // case before it left.
    const std::vector<std::string> before = {stored(TemplateKind::FilterSteps, 0), stored(TemplateKind::FilterSteps, 1), stored(TemplateKind::FilterSteps, 2)};
    struct Case {
        const char* what;
        int row, button;
        std::vector<int> order;  // former rows, top to bottom
        int selected;
    } cases[] = {
        {"Up on the first row", 0, 3, {0, 1, 2}, 0},
        {"Down on the last row", 2, 4, {0, 1, 2}, 2},
        {"Up on the last row", 2, 3, {0, 2, 1}, 1},
        {"Down on the first row", 0, 4, {2, 0, 1}, 1},
    };
    std::vector<int> order = {0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickRow(w, c.row);
        w->PushB[c.button]->click();
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(stored(TemplateKind::FilterSteps, r), before[static_cast<std::size_t>(c.order[static_cast<std::size_t>(r)])]) << r;
            // The number belongs to the row, not to the template, so it reads 001 to 003 from the
            // top after any move.
            EXPECT_EQ(w->LbGrid->Cell(r, 0).toStdString(), "00" + std::to_string(r + 1));
        }
        EXPECT_EQ(w->LbGrid->ListIndex(), c.selected);
        EXPECT_EQ(w->RenTxT->text(), w->rowName(c.selected));
    }
}

TEST_F(ListWindows, DeleteRemovesTheSelectedTemplateAndEmptiesTheField) {
    TemplateListWindow* w = withRows(TemplateKind::DrumBeat, {"One", "Two", "Three"});
    // Remembered so that the last template can be recognised, data and name, once it has moved up
    // into the gap.
    const std::string third = stored(TemplateKind::DrumBeat, 2);
    clickRow(w, 1);
    w->PushB[5]->click();
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 2);
    EXPECT_EQ(stored(TemplateKind::DrumBeat, 1), third);
    ASSERT_EQ(w->LbGrid->rowCount(), 2);
    EXPECT_EQ(w->LbGrid->Cell(1, 1), "Three");
    // The selection does not pass to the template that took the deleted one's place, so a second
    // click on Delete would not remove it too.
    EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    EXPECT_EQ(w->RenTxT->text(), "");
}

TEST_F(ListWindows, TheNameFollowsTheFieldKeyByKey) {
    TemplateListWindow* w = withRows(TemplateKind::FilterSteps, {"Lead", "Rhythm"});
    // The 32 data bytes of the step template, which renaming must leave alone. The name starts
    // right behind them.
    const std::string data = stored(TemplateKind::FilterSteps, 1).substr(0, 32);
    clickRow(w, 1);
    // With the old name selected the first key replaces it; otherwise the letters would be added
    // to "Rhythm".
    w->RenTxT->selectAll();
    const std::string name = "Fifty characters of a step template name, exactly!";
    // Guards the literal: at exactly 50 characters the last key leaves no padding, which the test
    // of the 51st depends on.
    ASSERT_EQ(name.size(), 50u);
    std::string typed;
    for (char c : name) {
        QTest::keyClick(w->RenTxT, c);
        typed.push_back(c);
        // The store is checked after every key, so no Return or change of focus is needed for a
        // rename. After the first key the name is "F" and 49 blanks.
        ASSERT_EQ(stored(TemplateKind::FilterSteps, 1), data + padded(typed)) << typed;
    }
    EXPECT_EQ(w->LbGrid->Cell(1, 1).toStdString(), name);
    // A 51st character is cut off by the store, not by the field.
    QTest::keyClick(w->RenTxT, 'X');
    EXPECT_EQ(stored(TemplateKind::FilterSteps, 1), data + name);
    EXPECT_EQ(w->RenTxT->text().size(), 51);
    // Emptied: a name of blanks only.
    w->RenTxT->selectAll();
    QTest::keyClick(w->RenTxT, Qt::Key_Backspace);
    EXPECT_EQ(stored(TemplateKind::FilterSteps, 1), data + std::string(50, ' '));
    EXPECT_EQ(w->LbGrid->Cell(1, 1), "") << "the row shows no padding";
    EXPECT_EQ(stored(TemplateKind::FilterSteps, 0).substr(32), padded("Lead"));
}

// Seven characters are typed and seven bytes must be stored before the padding: the accented
// letter is the single byte E9, and the two blanks before the 5 are the typed one and the one
// standing for the euro sign.
TEST_F(ListWindows, TypedNamesAreStoredAsLatin1Bytes) {
    TemplateListWindow* w = withRows(TemplateKind::DrumBeat, {"x"});
    clickRow(w, 0);
    w->RenTxT->clear();
    // Typed as a keyboard with these characters would type them.
    for (QChar c : QString::fromUtf8("Caf\u00e9 \u20ac5")) {
        // The character travels in the event's text, which is what the field inserts, so the key
        // code can stay unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->RenTxT, &press);
    }
    // The euro sign, beyond Latin-1, is a blank.
    EXPECT_EQ(stored(TemplateKind::DrumBeat, 0).substr(kDrumPackedLen), padded("Caf\xE9 " " " "5"));
    // Shown back as Latin-1.
    EXPECT_EQ(w->LbGrid->Cell(0, 1), QString::fromUtf8("Caf\u00e9  5"));
}

TEST_F(ListWindows, ClearingTheSelectionEmptiesTheField) {
    TemplateListWindow* w = withRows(TemplateKind::FilterSteps, {"One", "Two"});
    clickRow(w, 1);
    ASSERT_EQ(w->RenTxT->text(), "Two");
    // Three row heights below the centre of the last row. The check that follows makes sure the
    // point hits no item before it is clicked.
    const QPoint below = rowCentre(w, 1) + QPoint(0, 3 * w->LbGrid->rowHeight(1));
    ASSERT_FALSE(w->LbGrid->indexAt(below).isValid());
    QTest::mouseClick(w->LbGrid->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    EXPECT_EQ(w->RenTxT->text(), "");
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::FilterSteps), 2);
}

TEST_F(ListWindows, ClearAllEmptiesListStoreAndField) {
    TemplateListWindow* w = withRows(TemplateKind::DrumBeat, {"One", "Two"});
    clickRow(w, 0);
    w->menuItem("FileClearAll")->trigger();
    EXPECT_EQ(w->LbGrid->rowCount(), 0);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 0);
    // Asking the kit for an entry past the end gives an empty string, so this shows that the data
    // is gone as well as the count.
    EXPECT_EQ(stored(TemplateKind::DrumBeat, 0), "");
    EXPECT_EQ(w->RenTxT->text(), "");
}

// "Save Template" and "Load Template" of these kinds open no dialog and say so.
TEST_F(ListWindows, SaveAndLoadTemplateSayTheTemplatesAreKeptInMemory) {
    struct Case {
        TemplateKind kind;
        const char* said;
    } cases[] = {{TemplateKind::FilterSteps, "Step Templates are kept in memory only"}, {TemplateKind::DrumBeat, "Drum Beat Templates are kept in memory only"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TemplateListWindow* w = withRows(c.kind, {"One", "Two"});
        clickRow(w, 1);
        // Setting the text from code is not typing and renames nothing: the row is still called
        // "Two", which Load then puts back into the field.
        w->RenTxT->setText("edited");
        // Leaves just the lines of the next two commands, so the comparison finds one line from
        // each and nothing older.
        main.status.clear();
        w->menuItem("FileSaveTemplate")->trigger();
        w->menuItem("FileLoadTemplate")->trigger();
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_EQ(main.status, (std::vector<std::string>{c.said, c.said}));
        EXPECT_EQ(TemplateStore::entryCount(c.kind), 2);
        // Load sets the field from the list as it stands.
        EXPECT_EQ(w->RenTxT->text(), "Two");
        // The selection is cleared before the text is set, because clearing it empties the field
        // by itself and would hide what Load does.
        w->LbGrid->clearSelection();
        w->RenTxT->setText("edited");
        w->menuItem("FileLoadTemplate")->trigger();
        EXPECT_EQ(w->RenTxT->text(), "");
    }
}

// ---- Hiding and showing ----

TEST_F(ListWindows, EveryWayOfHidingKeepsTheListAndItsSelection) {
    struct Way {
        const char* what;
        std::function<void(TemplateListWindow*)> hide;
    } ways[] = {
        {"close box", [](TemplateListWindow* w) { EXPECT_FALSE(w->close()) << "the close is cancelled"; }},
        {"Close button", [](TemplateListWindow* w) { w->PushC->click(); }},
        {"File Close", [](TemplateListWindow* w) { w->menuItem("FileClose")->trigger(); }},
        {"Escape in the list", [](TemplateListWindow* w) { QTest::keyClick(w->LbGrid, Qt::Key_Escape); }},
        {"Escape in the field", [](TemplateListWindow* w) { QTest::keyClick(w->RenTxT, Qt::Key_Escape); }},
    };
    for (TemplateKind kind : kKinds) {
        TemplateListWindow* w = withRows(kind, {"One", "Two", "Three"});
        w->AutoL->setChecked(true);
        clickRow(w, 2);
        // Selecting a row with auto send on has just applied it. Those messages are dropped so
        // that the check after the loop sees only hiding and showing.
        sink.sent.clear();
        for (const Way& way : ways) {
            SCOPED_TRACE(std::to_string(static_cast<int32_t>(kind)) + " " + way.what);
            way.hide(w);
            EXPECT_FALSE(w->isVisible());
            // Showing must bring back the same window, not a new one filled from the store, which
            // would have lost the selection.
            EXPECT_EQ(shown(kind), w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->LbGrid->rowCount(), 3);
            EXPECT_EQ(w->LbGrid->ListIndex(), 2);
            EXPECT_EQ(w->RenTxT->text(), "Three");
            EXPECT_TRUE(w->AutoL->isChecked());
        }
        EXPECT_TRUE(sink.sent.empty()) << "showing again applies nothing";
    }
}

// On the right of the drum beat window where the screen has room there, else
// on its left, and where it has room on neither side (a 1400-pixel screen),
// moved onto the screen: the window always lies wholly on it.
TEST_F(ListWindows, DrumBeatTemplatesOpenBesideTheDrumBeatWindow) {
    DrumBeatWindow* seq = DrumBeatWindow::get();
    seq->show();
    // Null until the first case has shown it, which is why the loop tests it before hiding.
    TemplateListWindow* s = nullptr;
    struct Case {
        const char* what;
        QRect room;
        int seqLeft;
        int seqTop;
        // Worked out from the real frames, whose widths depend on the platform. As QRect::right()
        // is the last column inside, one more is the first free one.
        std::function<int(QRect seqFrame, int width)> left;
        int top;
    };
    const Case cases[] = {
        {"room on the right", QRect(0, 0, 1600, 1000), 40, 30, [](QRect f, int) { return f.right() + 1; }, 30},
        {"room on the left only", QRect(0, 0, 1600, 1000), 1600 - 1000, 30, [](QRect f, int w) { return f.left() - w; },
         30},
        {"room on neither side", QRect(0, 0, 1400, 1000), 40, 30, [](QRect, int w) { return 1400 - w; }, 30},
        {"neither, below a panel", QRect(0, 24, 1400, 700), 40, 10, [](QRect, int w) { return 1400 - w; }, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the screen's room for this case only; the next case sets its own.
        const ScreenPlace::ScopedRoom room(c.room);
        // The place is chosen when the window is shown, so it has to be hidden before the drum
        // beat window moves.
        if (s) s->hide();
        seq->move(c.seqLeft, c.seqTop);
        s = shown(TemplateKind::DrumBeat);
        // It is a child of the drum beat window and still a window of its own, with its own frame
        // and title bar.
        EXPECT_EQ(s->parentWidget(), seq);
        EXPECT_EQ(s->windowType(), Qt::Window);
        EXPECT_TRUE(s->isWindow());
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->frameGeometry().left(), c.left(seq->frameGeometry(), s->frameGeometry().width()));
        // The top follows the drum beat window, except in the last case: there it would be 10,
        // above the room's upper edge, and is moved down to 24.
        EXPECT_EQ(s->frameGeometry().top(), c.top);
        EXPECT_TRUE(c.room.contains(s->frameGeometry())) << "on screen";
    }

    // Step templates open on their own.
    TemplateListWindow* d = shown(TemplateKind::FilterSteps);
    EXPECT_EQ(d->parentWidget(), nullptr);
    EXPECT_EQ(d->windowType(), Qt::Window);

    // They go when the drum beat window goes.
    addThroughButton(s, &main.curPName, {"Kept"});
    // Hiding the parent takes the child window along; nothing here hides the templates window
    // directly.
    seq->hide();
    EXPECT_FALSE(s->isVisible());

    // Without a shown drum beat window the drum beat templates open on their
    // own too, with their list as it was.
    s = shown(TemplateKind::DrumBeat);
    EXPECT_EQ(s->parentWidget(), nullptr);
    EXPECT_EQ(s->windowType(), Qt::Window);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->LbGrid->Cell(0, 1), "Kept");
}

// The drum beat window's bar shares Ctrl+S, Ctrl+L and Ctrl+E with the
// template bar; in front, the templates window's own items act, and none of
// the drum beat window's.
TEST_F(ListWindows, BesideTheDrumBeatWindowItsOwnShortcutsAct) {
    DrumBeatWindow* seq = DrumBeatWindow::get();
    seq->show();
    TemplateListWindow* s = withRows(TemplateKind::DrumBeat, {"Beat"});
    ASSERT_EQ(s->parentWidget(), seq);
    // Counts the drum beat window's menu commands that have a shortcut, whichever of them fires.
    // It must still be 0 after all the keys.
    int seqCommands = 0;
    for (QAction* a : seq->menuBar()->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) QObject::connect(a, &QAction::triggered, [&seqCommands] { ++seqCommands; });
    // Shortcuts go by the active window, so the test means something only while the templates
    // window is in front.
    ASSERT_TRUE(testwindows::activate(s));
    ASSERT_EQ(QApplication::activeWindow(), s);
    s->LbGrid->setFocus();

    main.status.clear();
    QTest::keyClick(s->LbGrid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(main.status, std::vector<std::string>{"Drum Beat Templates are kept in memory only"});
    QTest::keyClick(s->LbGrid, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(s->LbGrid, Qt::Key_E, Qt::ControlModifier);
    // By now the shortcuts have hidden the templates window. The drum beat window must stay,
    // although it has a Ctrl+E of its own.
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(seq->isVisible());
    EXPECT_EQ(seqCommands, 0);
}

TEST_F(ListWindows, AtQuitTheWindowsCloseAndWriteNothing) {
    const std::string folder = coretest::scratch();
    ASSERT_TRUE(App::setPreferencesFolder(folder));
    // Saving on exit is switched on, so the folder staying empty shows that these kinds are left
    // out, not that saving was off.
    App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    // A QPointer turns null when its window is deleted, so the check after quitting can tell a
    // hidden window from a destroyed one.
    QPointer<TemplateListWindow> d = withRows(TemplateKind::FilterSteps, {"One"});
    QPointer<TemplateListWindow> s = withRows(TemplateKind::DrumBeat, {"Two"});
    App::closeAllAndQuit();
    ASSERT_TRUE(d && s);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(coretest::listFolder(folder).empty());
    // While the program quits no window is made again, and the template logic
    // reaches none.
    delete d.data();
    // With the step window deleted, get() would normally make a new one; while quitting it returns
    // null, so callers must be ready for that.
    EXPECT_EQ(StepTemplateWindow::get(), nullptr);
    EXPECT_NE(TemplateViews::get(TemplateKind::FilterSteps), static_cast<TemplateView*>(s.data()));
    // Asking for the window by kind must neither crash nor create it.
    Templates::showTemplateWindow(TemplateKind::FilterSteps);
    EXPECT_EQ(StepTemplateWindow::existing(), nullptr);
}

}  // namespace
