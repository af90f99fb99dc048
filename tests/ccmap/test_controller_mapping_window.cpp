// The mapping window "Continuous Controllers Mapping " and its two pick lists,
// as the user works them: cells clicked, list rows picked, the channel pop-up,
// learn mode, the switch shared with "Midi Setup", closing and the File menu.
#include "ResetAll.h"
#include "app/Wiring.h"
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingMenuBar.h"
#include "ccmap/ControllerMappingWindow.h"
#include "ccmap/ControllerPickList.h"
#include "ccmap/ParameterPickList.h"
#include "core/App.h"
#include "core/Views.h"
#include "midi/MidiSetupWindow.h"
#include "midi/Transport.h"
#include "protocol/UnitCodes.h"

#include "CoreTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ControllerMap;
namespace fs = std::filesystem;

namespace {

// Runs the event loop in steps of 5 ms until the condition holds or the time is up, so timers and
// window events are handled meanwhile. The condition may be called many times and should change
// nothing. A false result means it timed out, so callers wrap the call in ASSERT_TRUE.
bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(5);
    // Asked once more after the loop, so a condition that comes true during the last wait still
    // counts.
    return done();
}

// Keeps the messages handed to the transport in order, so a test can show that a control change
// sent something or nothing.
struct SendLog : Transport::Sink {
    std::vector<std::string> sent;
    void deliver(const std::string& m) override { sent.push_back(m); }
};

// Gives each test no open windows, freshly reset program state and its own preferences folder.
// Windows are reached through their static get() and existing(), so one left over from a test
// would be picked up by the next.
class MappingWindow : public ::testing::Test {
protected:
    // The order matters: the preferences folder and the target names must be in place before a
    // window is built, because building reads the default map from that folder and shows target
    // names in its cells. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override {
        closeAll();
        resetAll();
        dir = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        UnitCodes::fillNameTables();
        Wiring::connectWindows();  // learn mode and the switch build the window
        Transport::setSink(&sink);
        Files::FileDialogs::set(&dialogs);
    }
    void TearDown() override {
        closeAll();
        resetAll();
    }
    // Deleting a null pointer does nothing, so windows that were not built need no check. A
    // deleted widget gets no close event from Qt, so this does not go through the path that the
    // closing tests exercise.
    static void closeAll() {
        delete ControllerMappingWindow::existing();
        delete ControllerPickList::existing();
        delete ParameterPickList::existing();
        delete MidiSetupWindow::existing();
        // A window closed during a test may still be waiting for its deferred deletion. Qt carries
        // that out here only because the event type is named explicitly; a plain processEvents()
        // would leave it pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window built, shown and in front.
    static ControllerMappingWindow* openInFront() {
        ControllerMappingWindow* w = ControllerMappingWindow::get();
        w->show();
        w->activateWindow();
        // The pick lists hide and the check boxes refresh as windows gain or lose the front, so
        // the tests need real activation before they go on. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    static QString cell(ControllerMappingWindow* w, int row, int column) {
        const QTableWidgetItem* item = w->PrGrid->item(row, column);
        // A missing item gives a text of its own, so it cannot be mistaken for a cell that is
        // present but blank.
        return item ? item->text() : QStringLiteral("<none>");
    }
    // A mouse click on a grid cell, as the user makes it: the pointer goes to
    // the cell (where the channel pop-up then opens), then clicks.
    static void clickCell(ControllerMappingWindow* w, int row, int column) {
        const QRect r = w->PrGrid->visualRect(w->PrGrid->model()->index(row, column));
        // Columns 4 to 6 have no width, so their rectangle is empty and no mouse click can reach
        // them; tests call PrGrid_Click for those. A failure here leaves this helper only, and the
        // calling test carries on.
        ASSERT_FALSE(r.isEmpty()) << "cell " << row << "," << column << " cannot be clicked";
        QTest::mouseMove(w->PrGrid->viewport(), r.center());
        QTest::mouseClick(w->PrGrid->viewport(), Qt::LeftButton, {}, r.center());
    }
    static QPoint rowPlace(QTreeWidget* list, int row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // The item rectangle depends on the scroll position, so the list is scrolled first.
        // Without this, a far row such as 68 of 128 would lie outside the viewport and the click
        // would miss it.
        list->scrollToItem(item);
        return list->visualItemRect(item).center();
    }
    static void clickRow(QTreeWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPlace(list, row));
    }
    // Press, release, the second press that makes it a double-click, release.
    static void doubleClickRow(QTreeWidget* list, int row) {
        // The place is taken once, so both presses fall on the same spot even if the first one
        // were to scroll the list.
        const QPoint at = rowPlace(list, row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Channels are counted from 1 here and menu actions from 0: channel 12 is action 11. Outside 1
    // to 16, value() gives a null pointer instead of reading past the list.
    static QAction* channelItem(ControllerMappingWindow* w, int channel) { return w->ChNo->actions().value(channel - 1); }

    // A map file with row 0 set, as the program writes it.
    static std::string fileWithRow0(int cc, int ch, int target, int on) {
        // The zero byte and the 15 characters of the heading fill bytes 0 to 15, so row 0 starts
        // at byte 16. The zero byte is made with a string constructor because a C string literal
        // would end at it.
        std::string f = std::string(1, '\0') + "Controller Map " + std::string(896, '\0');
        // The channel is stored from 0 and the target with 0 meaning none, so (7, 0, 24, 1) reads
        // back as controller 7, channel 1, "023 Volume", switched on. Bytes 19 to 21 stay zero.
        f[16] = char(cc), f[17] = char(ch), f[18] = char(target), f[22] = char(on);
        return f;
    }

    // File names are appended directly to this path, so it has to end in a separator.
    std::string dir;
    SendLog sink;
    // Stands in for the file dialogs of the File menu: its answer is the path that the next save
    // or load is given.
    coretest::FakeDialogs dialogs;
    coretest::ViewGuard status;
};

// ---- Building and showing ----

TEST_F(MappingWindow, FirstBuildWithoutADefaultMapShowsTheEmptyMapHidden) {
    ControllerMappingWindow* w = ControllerMappingWindow::get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ControllerMappingWindow::get(), w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Continuous Controllers Mapping ");
    EXPECT_EQ(w->width(), 406);
    EXPECT_EQ(w->content()->size(), QSize(406, 533));
    // The grid leaves 22 pixels above it and one on each other side: 406 - 2 = 404 wide and 533 -
    // 23 = 510 high.
    EXPECT_EQ(w->PrGrid->geometry(), QRect(1, 22, 404, 510));
    EXPECT_EQ(w->Check1->text(), "Activate CC Mapping");
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_EQ(w->CheckL->text(), "Learn");
    EXPECT_EQ(w->CheckL->toolTip(), "When Enabled, the editor selects received CC number automaticaly.");
    EXPECT_FALSE(w->CheckL->isChecked());
    EXPECT_EQ(w->editedRow, 0);
    EXPECT_EQ(w->editedSlot, 0);

    QStringList headings;
    for (int c = 0; c < ControllerMappingWindow::kColumns; ++c) headings << w->PrGrid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings.join('\t'), "No.\tController No.\tChn\tParameter \tParameter 2\tParameter 3\tParameter 4\tOn/Off");
    // The three zeros are the further parameter slots. Their cells still hold text and take picks,
    // but the user cannot see or click them.
    const int widths[] = {34, 140, 34, 140, 0, 0, 0, 50};
    for (int c = 0; c < ControllerMappingWindow::kColumns; ++c) EXPECT_EQ(w->PrGrid->columnWidth(c), widths[c]) << c;

    ASSERT_EQ(w->PrGrid->rowCount(), 24);
    for (int r = 0; r < 24; ++r) {
        SCOPED_TRACE(r);
        // Row indexes count from 0 and the shown number from 1, padded to three digits: row 4
        // reads "005".
        EXPECT_EQ(cell(w, r, 0), QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(cell(w, r, 1), "000 Bank Change");
        EXPECT_EQ(cell(w, r, 2), "1");
        for (int c = 3; c <= 6; ++c) EXPECT_EQ(cell(w, r, c), "     -");
        EXPECT_EQ(cell(w, r, 7), "-");
    }
    ASSERT_EQ(w->ChNo->actions().size(), 16);
    for (int c = 1; c <= 16; ++c) EXPECT_EQ(channelItem(w, c)->text(), QStringLiteral("Chn. %1").arg(c));
    // Index 0 stands for no target, so the number in a text is one less than its index: index 24
    // reads "023 Volume".
    EXPECT_EQ(w->targetTexts[1], "000 GLOBAL - Balance/SEP");
    EXPECT_EQ(w->targetTexts[24], "023 Volume");
    // Opening reads the default map and writes nothing.
    EXPECT_TRUE(coretest::listFolder(dir).empty());
    EXPECT_TRUE(status.view.messages.empty());
}

// The file has to be written before get(), since the default map is read while the window is being
// built. The values must then reach the cells although the rows are made after the load.
TEST_F(MappingWindow, OpensWithTheDefaultMapLoadedBeforeItsRowsExist) {
    coretest::writeAll(dir + "defult._cc", fileWithRow0(7, 0, 24, 1));
    ControllerMappingWindow* w = ControllerMappingWindow::get();
    EXPECT_EQ(cell(w, 0, 1), "007 Main Volume");
    EXPECT_EQ(cell(w, 0, 2), "1");
    EXPECT_EQ(cell(w, 0, 3), "023 Volume");
    EXPECT_EQ(cell(w, 0, 7), "ON");
    EXPECT_EQ(cell(w, 1, 1), "000 Bank Change");
}

TEST_F(MappingWindow, ADamagedDefaultMapStillOpensTheWindowWithTheMapInMemory) {
    // The heading is right but only 20 bytes follow it, where a whole map has 896. The filler is
    // not zero, so a load that copied part of the file before giving up would alter the map.
    coretest::writeAll(dir + "defult._cc", std::string(1, '\0') + "Controller Map " + std::string(20, '\x7F'));
    // Set before the window is built, so the value can only appear in the grid if the failed load
    // left the map in memory as it was.
    setRowController(2, 64);
    ControllerMappingWindow* w = ControllerMappingWindow::get();
    ASSERT_EQ(w->PrGrid->rowCount(), 24);
    EXPECT_EQ(cell(w, 2, 1), "064 Sustain Ped");
    EXPECT_EQ(status.view.messages.size(), 1u);
    EXPECT_TRUE(fs::exists(dir + "defult._cc.bad"));
}

// get() can return null for all three windows once the program is quitting, so a caller that may
// run at that time must check the pointer.
TEST_F(MappingWindow, NoWindowIsBuiltWhileTheProgramQuits) {
    App::setQuitting(true);
    EXPECT_EQ(ControllerMappingWindow::get(), nullptr);
    EXPECT_EQ(ControllerPickList::get(), nullptr);
    EXPECT_EQ(ParameterPickList::get(), nullptr);
    App::setQuitting(false);
}

TEST_F(MappingWindow, TheGridFollowsTheHeightAndTheWidthStaysFixed) {
    ControllerMappingWindow* w = openInFront();
    // The part of the window's height that the content does not get. resize() sets the height of
    // the whole window, so a wanted content height needs this added: asking for 300 + bar gives a
    // content of 300.
    const int bar = w->height() - w->content()->height();
    struct Case {
        QSize asked;
        // The content height expected after limiting: 1000 is cut to 533 and 10 is raised to 64.
        // The widths 600 and 200 both come back as 406.
        int height;
    } cases[] = {{{406, 300 + bar}, 300}, {{600, 1000}, 533}, {{200, 10}, 64}, {{406, 533 + bar}, 533}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.height());
        w->resize(c.asked);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->width(), 406);
        EXPECT_EQ(w->content()->height(), c.height);
        EXPECT_EQ(w->PrGrid->geometry(), QRect(1, 22, 404, c.height - 23));
    }
}

TEST_F(MappingWindow, CellsAreCreamWithBlackTextOnTheSelectedRowAndGreyElsewhere) {
    // Both rows carry the same text, so a difference in the darkest pixel can only come from the
    // selection.
    setRowController(0, 11);  // "011 Expression"
    setRowController(1, 11);
    ControllerMappingWindow* w = openInFront();
    w->PrGrid->selectRow(1);
    QCoreApplication::processEvents();
    const QImage shot = w->PrGrid->viewport()->grab().toImage();
    const auto rectOf = [&](int row, int column) {
        // Pulled in from the cell's edges to keep grid lines out of the samples.
        return w->PrGrid->visualRect(w->PrGrid->model()->index(row, column)).adjusted(1, 1, -2, -2);
    };
    // The darkest pixel of a cell is its text colour at full cover.
    const auto darkest = [&](const QRect& r) {
        // Starts at the lightest colour, so the first darker pixel replaces it.
        QColor best(Qt::white);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.lightness() < best.lightness()) best = c;
            }
        return best.name();
    };
    const QRect row0 = rectOf(0, 1);
    // The right end of the cell at mid height lies beyond the short text, so the pixel there is
    // background.
    EXPECT_EQ(shot.pixelColor(row0.right(), row0.center().y()).name(), "#fef5d8");
    EXPECT_EQ(darkest(row0), "#3d3d3d");
    EXPECT_EQ(darkest(rectOf(1, 1)), "#000000");
}

// ---- Cells ----

TEST_F(MappingWindow, TheChannelCellOpensThePopUpAfterTheClickAndAChannelIsStored) {
    ControllerMappingWindow* w = openInFront();
    QElapsedTimer since;
    since.start();
    clickCell(w, 4, 2);  // the row numbered 005
    EXPECT_FALSE(w->ChNo->isVisible()) << "the pop-up opens after the click has been handled";
    EXPECT_EQ(w->editedRow, 4);
    ASSERT_TRUE(waitFor([&] { return w->ChNo->isVisible(); }));
    // The time is counted from before the click, so it covers the whole delay. Together with the
    // check just after the click, it shows that the menu opens from a timer and not inside the
    // click handler.
    EXPECT_GE(since.elapsed(), 19);

    // The pointer goes from the cell down to the item and clicks it: a pop-up
    // menu may take a click on the spot where it opened as no choice.
    QAction* twelve = channelItem(w, 12);
    QTest::mouseMove(w->ChNo, w->ChNo->actionGeometry(twelve).center());
    QTest::mouseClick(w->ChNo, Qt::LeftButton, {}, w->ChNo->actionGeometry(twelve).center());
    // "Chn. 12" is stored as 11 and shown as 12 again. The rows on either side must keep channel
    // 0.
    EXPECT_EQ(rowChannel(4), 11);
    EXPECT_EQ(cell(w, 4, 2), "12");
    for (int r : {3, 5}) EXPECT_EQ(rowChannel(r), 0) << r;

    // Dismissed without a choice: nothing changes.
    clickCell(w, 4, 2);
    ASSERT_TRUE(waitFor([&] { return w->ChNo->isVisible(); }));
    QTest::keyClick(w->ChNo, Qt::Key_Escape);
    EXPECT_FALSE(w->ChNo->isVisible());
    EXPECT_EQ(rowChannel(4), 11);
    EXPECT_EQ(cell(w, 4, 2), "12");
}

TEST_F(MappingWindow, TheOnOffCellTogglesAndKeepsTheRowBeingEdited) {
    ControllerMappingWindow* w = openInFront();
    // Set to a row other than the one clicked, so it would show if the On/Off click took over the
    // row being edited. A following pick or learned controller still goes to row 2.
    w->editedRow = 2;
    clickCell(w, 5, 7);
    EXPECT_EQ(rowOn(5), 1);
    EXPECT_EQ(cell(w, 5, 7), "ON");
    EXPECT_EQ(w->editedRow, 2);
    clickCell(w, 5, 7);
    EXPECT_EQ(rowOn(5), 0);
    EXPECT_EQ(cell(w, 5, 7), "-");
    EXPECT_EQ(w->editedRow, 2);
}

TEST_F(MappingWindow, ControllerAndTargetCellsOpenTheirListWithTheRowsValueHighlighted) {
    setRowController(3, 7);
    setRowController(5, 100);
    setRowTarget(8, 0, 24);
    setRowTarget(9, 2, 5);
    ControllerMappingWindow* w = openInFront();
    struct Case {
        int row, column;
        bool controller;
        // The highlighted list row equals the stored value, since the lists hold their values in
        // order from 0. The slot is the column less 3, so column 5 gives slot 2.
        int highlighted, slot;
    } cases[] = {
        {3, 0, true, 7, 0},    // "No."
        {5, 1, true, 100, 0},  // "Controller No."
        {6, 3, false, 0, 0},   // "Parameter ", no target: the "    -" row
        {8, 3, false, 24, 0},
        {9, 5, false, 5, 2},   // "Parameter 3", a column without width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        if (w->PrGrid->columnWidth(c.column) > 0)
            clickCell(w, c.row, c.column);
        else
            w->PrGrid_Click(c.row, c.column);
        // The two list classes are cast to their common base because a conditional expression
        // cannot join two unrelated pointer types.
        PickList* list = c.controller ? static_cast<PickList*>(ControllerPickList::existing())
                                      : static_cast<PickList*>(ParameterPickList::existing());
        ASSERT_NE(list, nullptr);
        // The list hides when it loses the front, so it must have gained it first. Otherwise
        // bringing the mapping window forward might cause no change, and the wait below would time
        // out.
        ASSERT_TRUE(waitFor([&] { return list->isActiveWindow(); }));
        EXPECT_EQ(list->selectedRow(), c.highlighted);
        EXPECT_EQ(w->editedRow, c.row);
        if (!c.controller) {
            EXPECT_EQ(w->editedSlot, c.slot);
        }
        // The list stands in front until the mapping window is clicked again.
        w->activateWindow();
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
    }
}

TEST_F(MappingWindow, PicksGoIntoTheRowAndSlotBeingEdited) {
    ControllerMappingWindow* w = openInFront();
    clickCell(w, 3, 1);
    ControllerPickList* controllers = ControllerPickList::existing();
    ASSERT_NE(controllers, nullptr);
    clickRow(controllers->CntNo, 9);
    EXPECT_EQ(rowController(3), 9);
    EXPECT_EQ(cell(w, 3, 1), "009 CC# 09");
    EXPECT_TRUE(controllers->isVisible());  // open for further picks
    // A second pick without another cell click goes to the same row and replaces the first.
    clickRow(controllers->CntNo, 68);
    EXPECT_EQ(cell(w, 3, 1), "068 CC# 68");

    clickCell(w, 3, 3);
    ParameterPickList* targets = ParameterPickList::existing();
    ASSERT_NE(targets, nullptr);
    clickRow(targets->CntPar, 24);
    EXPECT_EQ(rowTarget(3, 0), 24);
    EXPECT_EQ(cell(w, 3, 3), "023 Volume");
    // List row 0 is the empty target: picking it clears the slot, and the cell goes back to the
    // dash.
    clickRow(targets->CntPar, 0);
    EXPECT_EQ(rowTarget(3, 0), 0);
    EXPECT_EQ(cell(w, 3, 3), "     -");

    // A hidden slot (its column has no width) takes the pick; slot 0 keeps its own.
    setRowTarget(3, 0, 2);
    // Column 6 is slot 3 and has no width, so the grid's handler is called directly. Slot 0 was
    // given 2 just before, which shows that the pick does not spill into it.
    w->PrGrid_Click(3, 6);
    clickRow(targets->CntPar, 5);
    EXPECT_EQ(rowTarget(3, 3), 5);
    EXPECT_EQ(cell(w, 3, 6), QString::fromStdString(w->targetTexts[5]));
    EXPECT_EQ(rowTarget(3, 0), 2);
    for (int r : {2, 4}) EXPECT_EQ(rowController(r), 0) << r;
}

TEST_F(MappingWindow, OnlyAMouseClickOnARowPicks) {
    ControllerMappingWindow* w = openInFront();
    clickCell(w, 1, 1);
    ControllerPickList* list = ControllerPickList::existing();
    ASSERT_TRUE(waitFor([&] { return list->isActiveWindow(); }));
    list->CntNo->setFocus();
    // Moves the highlight from row 0 to row 2. The map must stay at controller 0, so picking
    // cannot hang on the list's selection signal; select(40) checks the same for a highlight set
    // by the program.
    QTest::keyClick(list->CntNo, Qt::Key_Down);
    QTest::keyClick(list->CntNo, Qt::Key_Down);
    EXPECT_EQ(list->selectedRow(), 2);
    list->select(40);
    EXPECT_EQ(rowController(1), 0);
    EXPECT_EQ(cell(w, 1, 1), "000 Bank Change");

    // A double-click passes the row through its first press, then hides.
    doubleClickRow(list->CntNo, 12);
    EXPECT_EQ(rowController(1), 12);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(ControllerPickList::existing(), list);  // only hidden
}

TEST_F(MappingWindow, ValuesWithoutARowOrChannelAreIgnored) {
    ControllerMappingWindow* w = ControllerMappingWindow::get();
    // Row 4 and slot 1 make the target land in column 4, away from the starting values of 0 for
    // both.
    w->editedRow = 4;
    w->editedSlot = 1;
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t no, ch, par;  // row 4 afterwards
    } cases[] = {
        {"controller 9", [&] { w->CntNo_Click(9); }, 9, 0, 0},
        {"controller -1", [&] { w->CntNo_Click(-1); }, 9, 0, 0},
        {"controller 128", [&] { w->CntNo_Click(128); }, 9, 0, 0},
        {"target 24", [&] { w->CntPar_Click(24); }, 9, 0, 24},
        {"target -1", [&] { w->CntPar_Click(-1); }, 9, 0, 24},
        {"target 25", [&] { w->CntPar_Click(25); }, 9, 0, 24},
        {"\"Chn. 7\"", [&] { w->ChNo_Click("Chn. 7"); }, 9, 6, 24},
        {"learn's \"16\"", [&] { w->ChNo_Click("16"); }, 9, 15, 24},
        {"\"05\"", [&] { w->ChNo_Click("05"); }, 9, 4, 24},
        {"\"00\"", [&] { w->ChNo_Click("00"); }, 9, 4, 24},
        {"\"17\"", [&] { w->ChNo_Click("17"); }, 9, 4, 24},
        {"\"Chn. \"", [&] { w->ChNo_Click("Chn. "); }, 9, 4, 24},
        {"empty", [&] { w->ChNo_Click(""); }, 9, 4, 24},
    };
    // The cases run in order on the same row, so each one's numbers are the state left by all the
    // calls so far. Accepted are controllers 0 to 127, targets 0 to 24 and channel texts 1 to 16,
    // stored one lower: "05" gives 4, then "00", "17" and the texts without a number leave it at
    // 4.
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(rowController(4), c.no) << c.what;
        EXPECT_EQ(rowChannel(4), c.ch) << c.what;
        EXPECT_EQ(rowTarget(4, 1), c.par) << c.what;
        EXPECT_EQ(cell(w, 4, 2), QString::number(c.ch + 1)) << c.what;
    }
    EXPECT_EQ(cell(w, 4, 1), "009 CC# 09");
    EXPECT_EQ(cell(w, 4, 4), "023 Volume");
}

// ---- Learn mode and the switch ----

TEST_F(MappingWindow, LearnFillsTheRowBeingEditedAndSendsNothing) {
    // Row 0 would fire for this message, were learn mode not on.
    setRowController(0, 21), setRowChannel(0, 1), setRowTarget(0, 0, 24), setRowOn(0, true);
    setMappingOn(true);
    ControllerMappingWindow* w = openInFront();
    w->editedRow = 2;  // the row numbered 003
    QTest::mouseClick(w->CheckL, Qt::LeftButton);
    ASSERT_TRUE(ControllerMap::learnMode());

    // The channel counts from 0, so 1 is channel 2 and matches row 0. In learn mode the message
    // fills row 2 instead, and row 0 does not fire.
    ControllerMapping::get()->applyControlChange(1, 21, 100);  // B1 15 64 from the controller port
    EXPECT_EQ(cell(w, 2, 1), "021 CC# 21");
    EXPECT_EQ(cell(w, 2, 2), "2");
    EXPECT_EQ(rowController(2), 21);
    EXPECT_EQ(rowChannel(2), 1);
    EXPECT_TRUE(sink.sent.empty());

    QTest::mouseClick(w->CheckL, Qt::LeftButton);
    EXPECT_FALSE(ControllerMap::learnMode());
    ControllerMapping::get()->applyControlChange(1, 21, 100);
    // Row 2 now has the same controller and channel as row 0, but it is switched off and has no
    // target. That leaves row 0 as the one row that sends.
    EXPECT_EQ(sink.sent.size(), 1u);  // applied again
}

TEST_F(MappingWindow, LearnEndsWhenAPickListOpens) {
    ControllerMappingWindow* w = openInFront();
    QTest::mouseClick(w->CheckL, Qt::LeftButton);
    ASSERT_TRUE(ControllerMap::learnMode());
    clickCell(w, 0, 1);
    // The list may not exist yet on the first polls, so it is tested for null before it is asked
    // whether it is active.
    ASSERT_TRUE(waitFor([] { return ControllerPickList::existing() && ControllerPickList::existing()->isActiveWindow(); }));
    EXPECT_FALSE(w->CheckL->isChecked());
    EXPECT_FALSE(ControllerMap::learnMode());
}

TEST_F(MappingWindow, ActivateCCMappingFollowsMidiSetupAndTheOtherWayRound) {
    MidiSetupWindow* setup = MidiSetupWindow::get();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(ControllerMappingWindow::existing(), nullptr);
    // Switching the mapping on reaches the mapping window through its view, which builds the
    // window when there is none but does not show it.
    setup->CheckMS->setChecked(true);
    ControllerMappingWindow* w = ControllerMappingWindow::existing();
    ASSERT_NE(w, nullptr) << "the box builds the mapping window";
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_TRUE(mappingOn());

    w = openInFront();
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    EXPECT_FALSE(mappingOn());
    // Called directly in place of bringing the setup window to the front: the box takes over the
    // mapping switch at that moment.
    setup->Event_Activate();
    EXPECT_FALSE(setup->CheckMS->isChecked());

    // A change made while the window is behind shows when it comes to the front.
    setup->show();
    setup->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup));
    // Changes the map's switch without telling a window. The setup window was put in front first
    // so that activating the mapping window is a real change and makes it read the switch again.
    setMappingOn(true);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(w->Check1->isChecked());
}

// ---- Closing and the File menu ----

TEST_F(MappingWindow, ClosingWritesTheDefaultMapAndTheNextWindowShowsIt) {
    struct Case {
        const char* how;
        std::function<void(ControllerMappingWindow*)> close;
    } cases[] = {
        {"Escape", [](ControllerMappingWindow* w) { QTest::keyClick(w->PrGrid, Qt::Key_Escape); }},
        {"Ctrl+W", [](ControllerMappingWindow* w) { QTest::keyClick(w->PrGrid, Qt::Key_W, Qt::ControlModifier); }},
        {"File > Close", [](ControllerMappingWindow* w) { w->Menu->FileClose->trigger(); }},
        {"close box", [](ControllerMappingWindow* w) { w->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The file and the map are both cleared for each way of closing. Otherwise a way that
        // wrote nothing could pass on what the case before it had left.
        fs::remove(dir + "defult._cc");
        resetMap();
        ControllerMappingWindow* w = openInFront();
        w->editedRow = 6;
        w->CntNo_Click(74);
        w->ChNo_Click("Chn. 3");
        w->CntPar_Click(9);
        w->PrGrid_Click(6, 7);
        // Learn mode is switched on after the edits, so that closing can be seen to end it.
        QTest::mouseClick(w->CheckL, Qt::LeftButton);
        const std::string map = MapContent();

        c.close(w);
        // The window must stop being the current one at once, although its object may live until
        // the deferred deletion below. A get() in between would otherwise hand out a window that
        // is about to go.
        EXPECT_EQ(ControllerMappingWindow::existing(), nullptr);
        EXPECT_FALSE(ControllerMap::learnMode());
        // The file is the map's content behind one zero byte, the same layout that fileWithRow0
        // builds.
        EXPECT_EQ(coretest::readAll(dir + "defult._cc"), std::string(1, '\0') + map);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        resetMap();  // so that the next window can only have it from the file
        w = ControllerMappingWindow::get();
        EXPECT_EQ(cell(w, 6, 1), "074 CC# 74");
        EXPECT_EQ(cell(w, 6, 2), "3");
        EXPECT_EQ(cell(w, 6, 3), "008 DLY - Time");
        EXPECT_EQ(cell(w, 6, 7), "ON");
        EXPECT_EQ(w->editedRow, 0);
        // The next round has to build its own window; with this one left, openInFront() would only
        // show it again with its old cells.
        delete w;
    }
}

TEST_F(MappingWindow, AfterTheWindowClosesNoListIsVisibleAndAPickChangesNoRow) {
    ControllerMappingWindow* w = openInFront();
    clickCell(w, 0, 1);
    ControllerPickList* controllers = ControllerPickList::existing();
    ASSERT_TRUE(waitFor([&] { return controllers->isVisible(); }));
    w->PrGrid_Click(0, 3);
    ParameterPickList* targets = ParameterPickList::existing();
    ASSERT_TRUE(targets->isVisible());
    // Opening the target list can have hidden this one as it lost the front. It is shown again so
    // that closing the mapping window has two visible lists to hide.
    controllers->showPick();
    ASSERT_TRUE(controllers->isVisible());

    w->close();
    EXPECT_FALSE(controllers->isVisible());
    EXPECT_FALSE(targets->isVisible());

    const std::string before = MapContent();
    // The lists outlive the mapping window and can still be shown and clicked. With no window
    // there is no row being edited, so the pick must be dropped rather than written to some row.
    controllers->showPick();
    clickRow(controllers->CntNo, 9);
    targets->showPick();
    clickRow(targets->CntPar, 4);
    EXPECT_EQ(MapContent(), before);
    EXPECT_EQ(ControllerMappingWindow::existing(), nullptr) << "a pick builds no mapping window";
}

TEST_F(MappingWindow, TheFileMenuRunsTheMapCommands) {
    ControllerMappingWindow* w = openInFront();
    QStringList items;
    for (QAction* a : w->Menu->FileMenu->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(w->Menu->FileMenu->title(), "&File");
    EXPECT_EQ(items.join('|'), "New CC Map|Load CC Map|Save CC Map|-|Close");
    EXPECT_EQ(w->Menu->FileClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));

    w->editedRow = 1;
    w->CntNo_Click(93);
    w->PrGrid_Click(1, 7);
    // The name has no extension; saving adds ".ccm", as the check below shows.
    dialogs.answer = dir + "mine";
    w->Menu->FileSave->trigger();
    ASSERT_TRUE(fs::exists(dir + "mine.ccm"));

    // Clears the map and the cells, so the values seen after loading must come from the saved
    // file.
    w->Menu->FileNew->trigger();
    EXPECT_EQ(rowController(1), 0);
    EXPECT_EQ(cell(w, 1, 1), "000 Bank Change");
    EXPECT_EQ(cell(w, 1, 7), "-");

    dialogs.answer = dir + "mine.ccm";
    w->Menu->FileLoad->trigger();
    EXPECT_EQ(cell(w, 1, 1), "093 Chorus Depth");
    EXPECT_EQ(cell(w, 1, 7), "ON");
    EXPECT_FALSE(fs::exists(dir + "defult._cc")) << "the menu commands leave the default map alone";

    // Hides the window and keeps its object, unlike Close, after which existing() gives null.
    EXPECT_FALSE(w->FileQuit_Action());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ControllerMappingWindow::existing(), w);  // hidden only
}

// ---- The pick lists on their own ----

TEST_F(MappingWindow, TheListsHoldEveryValueInRowOrder) {
    ControllerPickList* c = ControllerPickList::get();
    ASSERT_NE(c, nullptr);
    // Unlike the mapping window, a pick list is shown as soon as get() builds it.
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->windowTitle(), "Controller Select");
    EXPECT_EQ(c->size(), QSize(274, 413));
    EXPECT_EQ(c->CntNo->geometry(), QRect(0, 0, 272, 411));
    EXPECT_EQ(c->CntNo->headerItem()->text(0), "No");
    EXPECT_EQ(c->CntNo->headerItem()->text(1), "Controler");
    EXPECT_EQ(c->CntNo->topLevelItemCount(), 128);

    ParameterPickList* p = ParameterPickList::get();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), "Parameter Select");
    EXPECT_EQ(p->size(), QSize(210, 376));
    EXPECT_EQ(p->CntPar->geometry(), QRect(1, 1, 208, 374));
    EXPECT_EQ(p->CntPar->headerItem()->text(0), "No.");
    EXPECT_EQ(p->CntPar->headerItem()->text(1), "Parameter");
    // The 24 targets and the empty row 0.
    EXPECT_EQ(p->CntPar->topLevelItemCount(), 25);

    // The target list numbers its rows by stored value, so Volume is "024" here, while a grid cell
    // shows the same target as "023 Volume". The empty row has no number at all.
    struct Row {
        QTreeWidget* list;
        int row;
        const char* no;
        const char* name;
    } rows[] = {
        {c->CntNo, 0, "000", "Bank Change"}, {c->CntNo, 7, "007", "Main Volume"},
        {c->CntNo, 9, "009", "CC# 09"},      {c->CntNo, 68, "068", "CC# 68"},
        {c->CntNo, 127, "127", "CC# 127"},   {p->CntPar, 0, "", "    -"},
        {p->CntPar, 1, "001", "GLOBAL - Balance/SEP"}, {p->CntPar, 24, "024", "Volume"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.list->headerItem()->text(1).toStdString() << " " << r.row);
        EXPECT_EQ(r.list->topLevelItem(r.row)->text(0), r.no);
        EXPECT_EQ(r.list->topLevelItem(r.row)->text(1), r.name);
    }
}

TEST_F(MappingWindow, AValueWithNoRowHighlightsNothing) {
    ControllerPickList* c = ControllerPickList::get();
    // A valid row is highlighted first, so the -1 below proves that the highlight was cleared and
    // not merely never set.
    c->select(30);
    EXPECT_EQ(c->selectedRow(), 30);
    for (int value : {128, -1}) {
        c->select(value);
        EXPECT_EQ(c->selectedRow(), -1) << value;
    }
    ParameterPickList* p = ParameterPickList::get();
    // The rows run from 0 to 24, so 25 is the first value past the end.
    p->select(25);
    EXPECT_EQ(p->selectedRow(), -1);
}

TEST_F(MappingWindow, AListHidesWhenAnotherWindowComesToTheFrontAndItsCloseBoxEndsIt) {
    QWidget other;
    other.show();
    for (const bool controllers : {true, false}) {
        SCOPED_TRACE(controllers);
        PickList* list = controllers ? static_cast<PickList*>(ControllerPickList::get()) : ParameterPickList::get();
        list->showPick();
        // The list hides on losing the front, so it must hold it before the other window is
        // activated.
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        other.activateWindow();
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        EXPECT_EQ(controllers ? static_cast<PickList*>(ControllerPickList::existing()) : ParameterPickList::existing(), list);

        list->showPick();
        list->close();
        EXPECT_EQ(controllers ? static_cast<PickList*>(ControllerPickList::existing()) : ParameterPickList::existing(), nullptr);
        // The closed list is really deleted here, before get() is asked for a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PickList* again = controllers ? static_cast<PickList*>(ControllerPickList::get()) : ParameterPickList::get();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isVisible());
    }
}

// A list minimised with its own button hides once the mapping window is in
// front again; the next cell click must bring it back on screen, not as an icon.
TEST_F(MappingWindow, AMinimisedListOpensAgainOnScreen) {
    ControllerMappingWindow* w = openInFront();
    clickCell(w, 1, 1);
    ControllerPickList* list = ControllerPickList::existing();
    ASSERT_TRUE(waitFor([&] { return list->isActiveWindow(); }));
    // Qt keeps the minimised state of a window while it is hidden, so a plain show() would bring
    // it back as an icon. Opening the list has to clear that state, which is why isMinimized() is
    // checked as well as isVisible().
    list->showMinimized();
    w->activateWindow();
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));

    clickCell(w, 2, 1);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isMinimized());
    EXPECT_TRUE(waitFor([&] { return list->isActiveWindow(); }));
}

TEST_F(MappingWindow, MaximisingAListKeepsItsWidth) {
    for (const bool controllers : {true, false}) {
        SCOPED_TRACE(controllers);
        PickList* list = controllers ? static_cast<PickList*>(ControllerPickList::get()) : ParameterPickList::get();
        QTreeWidget* rows = controllers ? ControllerPickList::existing()->CntNo : ParameterPickList::existing()->CntPar;
        const int width = list->width();
        list->showMaximized();
        // The lists start 413 and 376 pixels high, so a height above 500 shows that maximising has
        // taken effect. The window system may do it later, hence the wait.
        ASSERT_TRUE(waitFor([&] { return list->height() > 500; }));
        EXPECT_EQ(list->width(), width);
        // The rows must grow with the window, keeping two pixels less each way as at the normal
        // size.
        EXPECT_EQ(rows->size(), list->size() - QSize(2, 2));
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MappingWindow, ReopeningFromAnotherRowHighlightsThatRowsValue) {
    setRowController(1, 10);
    setRowController(2, 20);
    ControllerMappingWindow* w = openInFront();
    clickCell(w, 1, 1);
    ControllerPickList* list = ControllerPickList::existing();
    EXPECT_EQ(list->selectedRow(), 10);
    doubleClickRow(list->CntNo, 33);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(rowController(1), 33);
    // Column 0 opens the controller list too. The highlight must be row 2's own 20, not the 33
    // just picked for row 1 in the same list object.
    clickCell(w, 2, 0);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->selectedRow(), 20);
}

}  // namespace
