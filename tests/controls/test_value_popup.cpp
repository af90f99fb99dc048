// The value pop-up: where it opens, what it lists and selects, what it sends
// for each selection change and what it requests when it goes away.
#include "ControlsTest.h"
#include "ResetAll.h"
#include "controls/ValuePopup.h"
#include "core/CurrentValues.h"
#include "core/ScreenPlace.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"

#include <QDir>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Keeps the delivered messages in order of sending, so a test can compare whole sequences as well
// as single messages. Nothing empties it between openings. A test that opens several lists clears
// sent itself.
struct Recorder : Transport::Sink {
    std::vector<std::string> sent;
    void deliver(const std::string& m) override { sent.push_back(m); }
};

// The main window's content area at screen place (100, 50) with the controls
// the pop-up places itself by, at their layout places, on a screen with room
// for every list at its place.
class ValuePopupTest : public ::testing::Test {
protected:
    // Builds the surroundings before any pop-up exists. The sink is in place before the first
    // opening, so a message sent by the opening itself would be recorded too.
    void SetUp() override {
        resetAll();
        ValueLabels::LoadLabels();
        Transport::setSink(&sink);
        UnitMsg::setMessageHeader();
        // Without a frame, the widget's own position is also where its contents start. A control
        // at (395, 283) therefore lies at screen place (495, 333), which is how the tests write
        // their expected places: 100 + x, 50 + y.
        content = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        content->setGeometry(100, 50, 887, 569);
        add("ParC", 0, 395, 283, 116, 38);
        add("ParC", 4, 676, 283, 116, 38);
        add("ParC", 13, 395, 194, 101, 38);
        add("ParC", 17, 154, 411, 116, 38);
        add("PrGrid", -1, 24, 185, 246, 213);
        add("ParM", 3, 766, 30, 93, 38);
        add("ParM", 4, 766, 67, 93, 38);
        add("ParM", 5, 669, 30, 93, 38);
        add("ParM", 6, 669, 67, 93, 38);
        add("ParM", 10, 518, 30, 77, 38);
        add("ParM", 12, 600, 30, 64, 38);
        ValuePopup::setMainContent(content.get());
    }
    // Event_Deactivate only hides the pop-up, so one may still be current here. It goes first,
    // while the content widget and the sink it was used with still exist. The descriptions setting
    // is static and outlives the pop-up, so it is put back by hand for the next test.
    void TearDown() override {
        if (ValuePopup* s = ValuePopup::current()) delete s;
        ValuePopup::setMainContent(nullptr);
        ValuePopup::setShowsDescriptions(false);
        resetAll();
    }
    void add(const char* name, int index, int l, int t, int w, int h) {
        auto* c = new QWidget(content.get());
        c->setObjectName(name);
        if (index >= 0) c->setProperty("Index", index);
        c->setGeometry(l, t, w, h);
    }
    ValuePopup* openPresetList(int tag) {
        ValuePopup* s = ValuePopup::get();
        s->showPresetList(tag);
        return s;
    }
    ValuePopup* openGlobalList(int tag) {
        ValuePopup* s = ValuePopup::get();
        s->showGlobalList(tag);
        return s;
    }
    // The row highlighted in the list, or -1 when none is. Only rows selected across their full
    // width count.
    static int selectedRow(ValuePopup* s) {
        const auto rows = s->FMList->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    Recorder sink;
    std::unique_ptr<QWidget> content;
    // In force from the fixture's construction, so before SetUp. It is optional so that a test can
    // end it early and set a smaller room.
    std::optional<ScreenPlace::ScopedRoom> room{std::in_place, QRect(0, 0, 1600, 1200)};
};

struct Place {
    const char* what;
    bool global;
    int tag;
    bool descriptions;
    QRect want;  // screen place and size of the pop-up
    int rows;
};

TEST_F(ValuePopupTest, OpensAtItsPlaceWithItsSize) {
    // Usually a list opens at its control's left edge, directly beneath it: "ParC" 13 has its top
    // at 194 and is 38 high, so its list starts at 232. Two cases differ. The FX list with
    // descriptions moves left from 676 to 410, and the drum beats open at (290, 60) instead of
    // under their control at (154, 411).
    const Place places[] = {
        {"amp models", false, 0, false, QRect(100 + 395, 50 + 321, 190, 200), 40},
        {"amp models, descriptions", false, 0, true, QRect(100 + 395, 50 + 321, 480, 200), 40},
        {"FX types", false, 4, false, QRect(100 + 676, 50 + 321, 190, 200), 121},
        {"FX types, descriptions", false, 4, true, QRect(100 + 410, 50 + 321, 480, 200), 121},
        {"pedal targets", false, 13, false, QRect(100 + 395, 50 + 232, 190, 200), 11},
        {"drum beats", false, 17, false, QRect(100 + 290, 50 + 60, 190, 500), 100},
        {"footswitch 1", true, 3, false, QRect(100 + 766, 50 + 68, 133, 200), 12},
        {"footswitch 2", true, 4, false, QRect(100 + 766, 50 + 105, 133, 200), 12},
        {"FX sync source", true, 5, false, QRect(100 + 669, 50 + 68, 133, 32), 2},
        {"FX input source", true, 6, false, QRect(100 + 669, 50 + 105, 133, 200), 6},
        {"tempo source", true, 10, false, QRect(100 + 518, 50 + 68, 117, 45), 3},
        {"MIDI channel", true, 12, false, QRect(100 + 600, 50 + 68, 104, 255), 17},
    };
    // Nothing closes the pop-up between cases, so each opening must replace the rows, the column
    // width and the triangle left by the one before. The descriptions setting is made before the
    // opening, which reads it.
    for (const Place& p : places) {
        ValuePopup::setShowsDescriptions(p.descriptions);
        ValuePopup* s = p.global ? openGlobalList(p.tag) : openPresetList(p.tag);
        EXPECT_EQ(s->geometry(), p.want) << p.what;
        EXPECT_EQ(s->FMList->rowCount(), p.rows) << p.what;
        EXPECT_EQ(s->opt->isVisible(), !p.global) << p.what;
        // The triangle takes up the left 30 pixels of a preset list. A global list has no triangle
        // and starts at the edge.
        EXPECT_EQ(s->FMList->x(), p.global ? 0 : 30) << p.what;
        EXPECT_EQ(s->FMList->columnWidth(1), p.descriptions ? 350 : 0) << p.what;
        EXPECT_EQ(s->ListKind, p.global ? ValuePopup::ValueList::Global : ValuePopup::ValueList::Preset) << p.what;
    }
    EXPECT_TRUE(sink.sent.empty());  // opening sends nothing
}

// On a screen smaller than the main window, every list lies wholly inside
// what the screen has free: moved up from the bottom, in from the right.
TEST_F(ValuePopupTest, OnASmallScreenEveryListLiesWhollyOnIt) {
    // Ends the fixture's wide room first, so that the small one is the only one set.
    room.reset();
    // The room covers x from 0 to 899 and y from 22 to 521, while the main window reaches to 987
    // and 619.
    const QRect small(0, 22, 900, 500);  // a panel above; the main window hangs over the right and the bottom
    const ScreenPlace::ScopedRoom smallRoom(small);
    struct Case { const char* what; bool global; int tag; bool descriptions; QPoint at; };
    // Each axis is corrected by itself and only as far as needed. The plain FX list wants x 776
    // and would end at 966, so it moves to 900 - 190 = 710. Footswitch 1 moves in x but keeps its
    // y. The drum beats want y 110 and would end at 610. Moved up, their 500 pixels fill the
    // height exactly, from 22.
    const Case cases[] = {
        {"drum beats: 500 high", false, 17, false, QPoint(100 + 290, 22)},
        {"FX types, descriptions", false, 4, true, QPoint(900 - 480, 22 + 500 - 200)},
        {"FX types", false, 4, false, QPoint(900 - 190, 22 + 500 - 200)},
        {"footswitch 1", true, 3, false, QPoint(900 - 133, 50 + 68)},
        {"MIDI channel: room enough at its place", true, 12, false, QPoint(100 + 600, 50 + 68)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuePopup::setShowsDescriptions(c.descriptions);
        ValuePopup* s = c.global ? openGlobalList(c.tag) : openPresetList(c.tag);
        EXPECT_TRUE(small.contains(s->frameGeometry())) << s->frameGeometry().x() << "," << s->frameGeometry().y();
        EXPECT_EQ(s->pos(), c.at);
    }
    // The triangle's move too: opened, the list would stand left of its place.
    ValuePopup::setShowsDescriptions(false);
    ValuePopup* s = openPresetList(4);
    // At its usual place the opened list would span 510 to 990, which is 90 past the right edge,
    // so the move must be held within the room as an opening is.
    s->opt_Action(true);
    EXPECT_TRUE(small.contains(s->frameGeometry()));
}

// The move left belongs to the effect list alone, but the open or closed state is shared by the
// preset lists and survives hiding the pop-up.
TEST_F(ValuePopupTest, TriangleMovesTheEffectListAndIsRemembered) {
    ValuePopup* s = openPresetList(4);
    s->opt_Action(true);
    EXPECT_TRUE(ValuePopup::showsDescriptions());
    // 676 - 116 - 150 = 410, the same place as when the list opens with descriptions already on.
    // Closing the column must bring it back to 676 exactly.
    EXPECT_EQ(s->geometry(), QRect(100 + 676 - 116 - 150, 50 + 321, 480, 200));
    s->opt_Action(false);
    EXPECT_EQ(s->geometry(), QRect(100 + 676, 50 + 321, 190, 200));
    s->opt_Action(true);
    s->Event_Deactivate();
    s = openPresetList(0);  // another preset list opens with the column open
    EXPECT_EQ(s->width(), 480);
    EXPECT_EQ(s->FMList->item(3, 1)->text(), QString::fromStdString(ValueLabels::ampModelDescriptions()[3]));
    s->Event_Deactivate();
    s = openPresetList(17);  // the drum beat list does not move
    const QPoint before = s->pos();
    // The setting is still on from the effect list, so this is a real change from open to closed,
    // and the place must hold all the same.
    s->opt_Action(false);
    EXPECT_EQ(s->pos(), before);
}

TEST_F(ValuePopupTest, FootswitchRowsCarryTheFunctionCodes) {
    // Set before the opening, because the list picks its highlighted row from the current value.
    // The footswitch value is a function code and not a row: 48 stands at index 4 of the codes
    // below, hence row 4.
    CurrentValues::setGlobalValue(3, 48);
    ValuePopup* s = openGlobalList(3);
    ASSERT_EQ(s->FMList->rowCount(), 12);
    EXPECT_EQ(selectedRow(s), 4);  // "Tap Tempo", highlighted without a send
    EXPECT_EQ(s->FMList->item(4, 0)->text(), QString::fromStdString(ValueLabels::globalValueText(3, 48)));
    EXPECT_TRUE(sink.sent.empty());
    const int codes[12] = {33, 34, 36, 40, 48, 80, 35, 76, 193, 194, 196, 200};
    // Each of these rows differs from the one selected before it, so each makes one selection
    // change and one message, four in all. Row 5 must send 80, the code it carries, and not 5.
    for (int r : {0, 5, 8, 11}) {
        s->FMList->selectRow(r);
        ASSERT_FALSE(sink.sent.empty());
        EXPECT_EQ(sink.sent.back(), UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Global, 3, codes[r])) << r;
    }
    EXPECT_EQ(sink.sent.size(), 4u);
    EXPECT_EQ(s->FMList->columnWidth(1), 0);  // the code column stays hidden
}

TEST_F(ValuePopupTest, CodeNotInTheTableHighlightsNothing) {
    // 99 is not among the twelve footswitch codes. Drum beat 100 is one past the last row, as 100
    // rows run from 0 to 99. Either way the list opens without a highlight and sends nothing,
    // instead of falling back to some row.
    CurrentValues::setGlobalValue(4, 99);
    ValuePopup* s = openGlobalList(4);
    EXPECT_EQ(selectedRow(s), -1);
    CurrentValues::setPresetValue(17, 100);  // drum beat 100: no such row
    s = openPresetList(17);
    EXPECT_EQ(s->FMList->rowCount(), 100);
    EXPECT_EQ(selectedRow(s), -1);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(ValuePopupTest, EverySelectionChangeSendsOnce) {
    CurrentValues::setPresetValue(0, 2);
    ValuePopup* s = openPresetList(0);
    EXPECT_EQ(selectedRow(s), 2);
    s->FMList->setFocus();
    // From row 2 the keys lead to rows 3, 4 and 3 again. The second 3 is sent like the first: a
    // value is not held back for having been sent earlier.
    QTest::keyClick(s->FMList, Qt::Key_Down);
    QTest::keyClick(s->FMList, Qt::Key_Down);
    QTest::keyClick(s->FMList, Qt::Key_Up);
    const std::vector<std::string> want = {UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 0, 3), UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 0, 4),
                                           UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 0, 3)};
    EXPECT_EQ(sink.sent, want);
    EXPECT_EQ(CurrentValues::presetValues()[0], 3);
    // The drum beat list selects the beat on the unit.
    s->Event_Deactivate();
    // Cleared after the deactivation, which itself sends a request that would otherwise be counted
    // with the beat.
    sink.sent.clear();
    s = openPresetList(17);
    s->FMList->selectRow(42);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], UnitMsg::SelectDrum(42));
    // Global lists other than the footswitches send the row.
    s->Event_Deactivate();
    sink.sent.clear();
    s = openGlobalList(12);
    s->FMList->selectRow(16);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Global, 12, 16));
}

TEST_F(ValuePopupTest, DeactivationRequestsWhatTheUnitHoldsAndHides) {
    // Opened and closed without a selection change, so the request is the only message. Its first
    // argument depends on the kind of list: 10 after a preset list, 14 after a global one.
    ValuePopup* s = openPresetList(13);
    s->Event_Deactivate();
    EXPECT_FALSE(s->isVisible());
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], UnitMsg::DumpRequest(10, 0, 0));
    EXPECT_EQ(ValuePopup::get(), s);  // only hidden: the next opening reuses it
    sink.sent.clear();
    s = openGlobalList(10);
    s->Event_Deactivate();
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0], UnitMsg::DumpRequest(14, 0, 0));
}

TEST_F(ValuePopupTest, EscapeClosesRequestsAndDiscards) {
    CurrentValues::setPresetValue(4, 7);
    ValuePopup* s = openPresetList(4);
    s->FMList->setFocus();
    QTest::keyClick(s->FMList, Qt::Key_Escape);
    // The pop-up is discarded by a deferred delete, which Qt carries out from an event loop. None
    // runs here, so the pending deletion is delivered by hand before current() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ValuePopup::current(), nullptr);
    ASSERT_EQ(sink.sent.size(), 1u);  // no value, only the request
    EXPECT_EQ(sink.sent[0], UnitMsg::DumpRequest(10, 0, 0));
}

TEST_F(ValuePopupTest, DoubleClickSendsANewRowOnceThenCloses) {
    CurrentValues::setGlobalValue(5, 0);
    ValuePopup* s = openGlobalList(5);
    s->FMList->selectRow(1);  // the double-click's first click
    // The first click has already changed the selection and sent the value, so the double-click
    // must only close. The value has to come before the request, since the request asks for what
    // the unit holds then.
    s->FMList_DoubleClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<std::string> want = {UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Global, 5, 1), UnitMsg::DumpRequest(14, 0, 0)};
    EXPECT_EQ(sink.sent, want);
    EXPECT_EQ(ValuePopup::current(), nullptr);
    // On the highlighted row: no value, the request only.
    sink.sent.clear();
    CurrentValues::setGlobalValue(5, 1);
    s = openGlobalList(5);
    // Row 1 is highlighted from the opening, so selecting it again is no selection change and
    // sends no value.
    s->FMList->selectRow(1);
    s->FMList_DoubleClick();
    EXPECT_EQ(sink.sent, std::vector<std::string>{UnitMsg::DumpRequest(14, 0, 0)});
}

// The hidden pop-up is used again, so the triangle, the 30 pixel offset and the open column of the
// preset list must all be undone, even though the descriptions setting stays on.
TEST_F(ValuePopupTest, GlobalListAfterAHiddenPresetListHasNoTriangle) {
    ValuePopup::setShowsDescriptions(true);
    ValuePopup* s = openPresetList(0);
    s->Event_Deactivate();
    s = openGlobalList(6);
    EXPECT_FALSE(s->opt->isVisible());
    EXPECT_EQ(s->FMList->x(), 0);
    EXPECT_EQ(s->FMList->columnWidth(1), 0);
    EXPECT_EQ(s->FMList->item(0, 0)->text(), QString::fromStdString(ValueLabels::globalValueText(6, 0)));
}

TEST_F(ValuePopupTest, NothingIsSentWhileTheEchoGuardIsSet) {
    ValuePopup* s = openPresetList(0);
    {
        // Guards this block only. The selection still changes in the list, but the change must not
        // reach the sink, not even once the guard has ended.
        const EchoGuard::Scope showing;
        s->FMList->selectRow(9);
    }
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(ValuePopupTest, ScreenshotOfThePopUp) {
    // For review: the pop-up over a dark window, description column open.
    ValuePopup::setShowsDescriptions(true);
    CurrentValues::setPresetValue(4, 12);
    ValuePopup* s = openPresetList(4);
    // Without this variable no picture is written and only the highlighted row is checked. The
    // second picture relies on the folder made for the first.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) s->grab().save(QDir(dir).filePath("selector-fx.png"));
    EXPECT_EQ(selectedRow(s), 12);
    s->opt_Action(false);
    if (!dir.isEmpty()) s->grab().save(QDir(dir).filePath("selector-fx-closed.png"));
}

}  // namespace
