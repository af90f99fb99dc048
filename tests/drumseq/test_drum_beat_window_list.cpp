// The drum beat window's list: choosing a drum beat, refilling, its colours,
// the contextual menu and its commands, Edit > Copy and Paste, renaming, the
// write request and its expiry, the bank buttons, the "Pointer" box and the
// templates item.
#include "DrumBeatWindowTest.h"

#include "../core/CoreTestSupport.h"
#include "controls/PresetNameField.h"
#include "controls/StepPointer.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/MainCommands.h"
#include "midi/EchoGuard.h"
#include "protocol/PendingRequests.h"
#include "protocol/RenameDialog.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitWrites.h"
#include "templates/TemplateViews.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The opening bytes shared by the short messages the tests expect. The trailing blank lets a
// command follow directly, so kHead + "0C F7" reads as one evenly spaced hex string.
const std::string kHead = "F0 00 01 05 01 00 02 00 ";

// Gives each test two full banks and an empty edit buffer and clipboard. The helpers work through
// real clicks and menu items, and the tests then compare the messages collected in sink with the
// program's own state.
class DrumBeatWindowListTest : public DrumBeatWindowTest {
protected:
    void SetUp() override {
        DrumBeatWindowTest::SetUp();
        // User row 4 becomes "  Beat 4  " and factory row 11 becomes " Factory 11  ". The blanks
        // on both sides show where a name is trimmed and where it is kept whole, and the differing
        // first argument tells the rows apart.
        for (const Bank b : UnitData::kBanks)
            for (int i = 0; i < 100; ++i)
                UnitData::storeDrumBeat(b, i, drumRecord(60 + i, (b == Bank::User ? "  Beat " : " Factory ") + std::to_string(i) + "  "));
        // The edit buffer and the clipboard start from a new record, whose Data is empty. The menu
        // test relies on this when it expects a blank middle item.
        UnitData::setEditBufferDrumBeat(newDrumBeatRecord());
        Clipboards::holdDrumBeat(newDrumBeatRecord());
    }

    // The window shown with user row `current` chosen, and nothing recorded yet.
    DrumBeatWindow* windowWithCurrent(int current) {
        DrumBeatWindow* w = DrumBeatWindow::get();
        w->show();
        // Several tests call this more than once while row `current` may still be chosen. Clearing
        // first makes the click a real change of selection.
        w->PrGrid->clearSelection();
        clickRow(w, current);
        EXPECT_EQ(Selection::currentDrumBeatNumber(), current);
        // Choosing the row has just sent its selection messages. They are dropped here, so a later
        // count holds only what the tested command sends.
        sink.sent.clear();
        return w;
    }

    // The texts come in menu order, and an item without text still counts as "", so positions in
    // the result match the indexes given to chooseFromMenu.
    static QStringList menuTexts(DrumBeatWindow* w) {
        QStringList t;
        for (QAction* a : w->PopBankMenu->actions()) t << a->text();
        return t;
    }

    // The contextual menu opened on row, then its item `item` chosen.
    static void chooseFromMenu(DrumBeatWindow* w, int row, int item) {
        clickRow(w, row, Qt::RightButton);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(w->PopBankMenu->isVisible());
        // trigger() runs the item without a mouse click on the menu, so the menu stays open and
        // has to be hidden afterwards.
        w->PopBankMenu->actions().at(item)->trigger();
        w->PopBankMenu->hide();
    }

    // The edit-buffer drum beat dump as the unit answers a request.
    static void unitAnswersEditDrum(int tempo) {
        // The dump enters where incoming messages are handled, so a pending copy or write request
        // meets its answer as it would in use.
        UnitLink::handleMessage(dumps::drum(0x0D, dumps::drumBlock(0x0D, tempo)));
    }
};

// ---- Choosing a drum beat ----

TEST_F(DrumBeatWindowListTest, ChoosingARowSelectsThatDrumBeatOnTheUnitAndAsksForIt) {
    struct Case {
        Bank bank;
        int value;  // the unit's number of the drum beat
        std::vector<std::string> sent;
    };
    // The unit counts user beats from 100, so user row 5 is 105, or 0x69, sent low half first as
    // 09 06. Factory row 5 stays 5, sent as 05 00. The last message asks for the contents: for the
    // user bank it carries the row, 5 and not 105; for the factory bank it is the edit buffer
    // request that Edit > Copy also sends.
    const Case cases[] = {
        {Bank::User, 105, {kHead + "01 02 00 18 09 06 F7", kHead + "01 02 02 01 09 06 F7", kHead + "06 05 00 F7"}},
        {Bank::Factory, 5, {kHead + "01 02 00 18 05 00 F7", kHead + "01 02 02 01 05 00 F7", kHead + "0C F7"}},
    };
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    for (const Case& c : cases) {
        // The bank button comes first because a refill leaves no row chosen. Row 5 is therefore a
        // new choice in the second case too.
        w->BevelB[UnitData::numberOf(c.bank)]->click();
        sink.sent.clear();
        clickRow(w, 5);
        EXPECT_EQ(w->PrGrid->ListIndex(), 5);
        EXPECT_EQ(w->PrGrid->columnViewportPosition(0), 0) << "the numbers stay in view";
        EXPECT_EQ(sink.hex(), c.sent) << UnitData::numberOf(c.bank);
        // The program's own selection keeps the row within its bank, while the two value tables
        // checked below hold the unit's number, 105 or 5.
        EXPECT_EQ(Selection::currentDrumBeatNumber(), 5);
        EXPECT_EQ(Selection::shownDrumBeatBank(), c.bank);
        EXPECT_EQ(CurrentValues::presetValues()[24], c.value);
        EXPECT_EQ(CurrentValues::globalValues()[1], c.value);
    }
}

TEST_F(DrumBeatWindowListTest, ARefillAndASelectionUnderTheEchoGuardSendNothing) {
    DrumBeatWindow* w = windowWithCurrent(7);
    // Going to the factory bank and back makes each press a change of bank, so the list is filled
    // anew twice.
    for (Bank bank : {Bank::Factory, Bank::User}) {
        w->BevelB[UnitData::numberOf(bank)]->click();
        EXPECT_EQ(Selection::shownDrumBeatBank(), bank);
        // A refill drops the chosen row in the list but not the current number, which is still 7
        // at the end of the test.
        EXPECT_EQ(w->PrGrid->ListIndex(), -1);
        EXPECT_EQ(w->PrGrid->rowCount(), 100);
    }
    {
        // The scope ends with this block, so the guard covers the selection and is gone before the
        // checks.
        const EchoGuard::Scope showing;  // as while a received drum beat is shown
        w->PrGrid->selectRow(3);
    }
    // The list follows the guarded selection to row 3, yet nothing is sent and the current drum
    // beat stays 7.
    EXPECT_EQ(w->PrGrid->ListIndex(), 3);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);
}

TEST_F(DrumBeatWindowListTest, TheLibraryButtonShowsTheLibraryWindow) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    // The third button stands beside the two bank buttons but is no bank: the shown bank has to
    // stay User and no message may go out.
    w->BevelB[2]->click();
    QWidget* library = topWindowOf("LibraryWindow");
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(Selection::shownDrumBeatBank(), Bank::User);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowListTest, CellsAreBlackWithGreenTextAndTheSelectedRowHasBlackTextOnTheHighlight) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    // A fixed highlight colour makes the pixel checks independent of the platform's palette.
    const QColor highlight(0x80, 0x80, 0xFF);
    QPalette p = w->PrGrid->palette();
    p.setColor(QPalette::Highlight, highlight);
    w->PrGrid->setPalette(p);
    w->show();
    {
        const EchoGuard::Scope showing;
        // Row 1 is chosen and row 0 stays plain, so both looks are compared within one picture.
        w->PrGrid->selectRow(1);
    }
    // visualRect answers in viewport coordinates, so the viewport is grabbed and not the whole
    // list, where a frame or header would shift the pixels.
    const QImage shot = w->PrGrid->viewport()->grab().toImage();
    // The part of a cell the list shows (the name column runs under the scroll bar).
    auto cell = [&](int row, int column) {
        // The intersection keeps pixelColor from being asked for points outside the picture.
        return w->PrGrid->visualRect(w->PrGrid->model()->index(row, column)) & shot.rect();
    };
    // Both loops include their end value, since QRect's right() and bottom() are the last pixels
    // inside the rectangle.
    auto count = [&](QRect r, const std::function<bool(QColor)>& is) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += is(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The limits leave room for smoothed letter edges. Neither background counts as green: black
    // has green 0, and the highlight has 128, well below 200.
    auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
    // The highlight's lightness is (255 + 128) / 2, about 191, and pure green's is about 127, so
    // in the chosen cell only near-black text is counted. In a plain cell the black background
    // would count as well, which is why dark is asked of the chosen cell alone.
    auto dark = [](QColor c) { return c.lightness() < 40; };
    for (int column : {0, 1}) {
        const QRect plain = cell(0, column), chosen = cell(1, column);
        // The far right of each cell holds no text.
        EXPECT_EQ(shot.pixelColor(plain.right() - 1, plain.center().y()), QColor(Qt::black)) << column;
        EXPECT_EQ(shot.pixelColor(chosen.right() - 1, chosen.center().y()), highlight) << column;
        EXPECT_GT(count(plain, green), 5) << column;
        EXPECT_EQ(count(chosen, green), 0) << column;
        EXPECT_GT(count(chosen, dark), 5) << column;
    }
    // A picture for looking at is saved when the variable names a folder; without it the test
    // writes no file.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("lseq-list.png"));
}

// ---- The contextual menu ----

TEST_F(DrumBeatWindowListTest, TheContextualMenuNamesTheClickedRowAndChoosesNothing) {
    // The current row is 7 while the right clicks go to rows 4 and 11, so a click that also chose
    // its row would show in ListIndex and in the current number.
    DrumBeatWindow* w = windowWithCurrent(7);

    // The factory bank has no menu, and the click chooses no row there either.
    w->BevelB[1]->click();
    clickRow(w, 4, Qt::RightButton);
    EXPECT_FALSE(w->PopBankMenu->isVisible());
    EXPECT_EQ(w->PrGrid->ListIndex(), -1);
    EXPECT_TRUE(sink.sent.empty());
    // Returning to the user bank leaves no row chosen, so row 7 is chosen again and its messages
    // are dropped before the menu is tried.
    w->BevelB[0]->click();
    clickRow(w, 7);
    sink.sent.clear();

    // An empty clipboard leaves the middle row empty, and it does nothing.
    clickRow(w, 4, Qt::RightButton);
    ASSERT_TRUE(w->PopBankMenu->isVisible());
    // The item texts use the name without its blanks: the record is "  Beat 4  " but the item
    // reads "Copy Beat 4".
    EXPECT_EQ(menuTexts(w), (QStringList{"Copy Beat 4", "", "Send Beat 4 to buffer"}));
    // The window remembers the row and bank of the click. The commands are given these two, not
    // the current selection.
    EXPECT_EQ(w->popupRow, 4);
    EXPECT_EQ(w->popupBank, Bank::User);
    EXPECT_EQ(w->PrGrid->ListIndex(), 7) << "the click does not select its row";
    // The blank item can still be triggered. With an empty clipboard it must neither fill the
    // clipboard, send a message nor move the current number.
    w->PopBankMenu->actions().at(1)->trigger();
    w->PopBankMenu->hide();
    EXPECT_TRUE(Clipboards::drumBeat()->Data.empty());
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);

    // The clipboard changes between two openings, so the middle text has to be made when the menu
    // opens. "   Clip 1 " appears as "Paste + Write Clip 1".
    Clipboards::holdDrumBeat(drumRecord(99, "   Clip 1 "));
    clickRow(w, 11, Qt::RightButton);
    EXPECT_EQ(menuTexts(w), (QStringList{"Copy Beat 11", "Paste + Write Clip 1", "Send Beat 11 to buffer"}));
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("lseq-menu.png"));
    w->PopBankMenu->hide();
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowListTest, EachContextualCommandActsOnTheClickedRowWhileAnotherIsCurrent) {
    // Row 4 gets its own copy of the record with SpareFlag set, so the Copy case can check that
    // the flag travels along with Data and Name.
    const DrumBeatRef row4 = std::make_shared<DrumBeatRecord>(*UnitData::drumBeatBanks()[Bank::User][4]);
    row4->SpareFlag = true;
    UnitData::storeDrumBeat(Bank::User, 4, row4);
    const DrumBeatRef clip = drumRecord(99, "Clip");
    struct Case {
        const char* item;
        int index;
        std::function<void(RecordingSink&)> check;
    };
    // The cases share the banks and run in this order. By the time Send runs, Paste has already
    // put the clip into row 4, and row4->Data is read only at that moment.
    const Case cases[] = {
        {"Copy", 0,
         [&](RecordingSink& s) {
             EXPECT_EQ(Clipboards::drumBeat()->Data, row4->Data);
             EXPECT_EQ(Clipboards::drumBeat()->Name, row4->Name);
             EXPECT_TRUE(Clipboards::drumBeat()->SpareFlag);
             // Pointers are compared here: equal contents in the same object would let a later
             // change of the clipboard alter the bank.
             EXPECT_NE(Clipboards::drumBeat(), row4) << "a copy, not the bank's record";
             EXPECT_TRUE(s.sent.empty());
             EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);
         }},
        {"Paste + Write", 1,
         [&](RecordingSink& s) {
             const DrumBeatRef& slot = UnitData::drumBeatBanks()[Bank::User][4];
             EXPECT_EQ(slot->Data, clip->Data);
             EXPECT_EQ(slot->Name, "Clip");
             // Row 7 is current during the paste, so its name shows that the clicked row was
             // overwritten and not the current one.
             EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][7]->Name, "  Beat 7  ");
             // Two messages in a fixed order: the first names row 4, the second is the dump with
             // the contents to store there.
             ASSERT_EQ(s.sent.size(), 2u);
             EXPECT_EQ(Hex(s.sent[0]), kHead + "08 04 F7");
             EXPECT_EQ(s.sent[1], UnitMsg::DrumDump(UnitMsg::kStoredDrum, clip->Data));
             // Paste + Write also makes the written row current, whereas Copy and Send leave row 7
             // current.
             EXPECT_EQ(Selection::currentDrumBeatNumber(), 4);
         }},
        {"Send", 2,
         [&](RecordingSink& s) {
             // Send goes to the edit buffer, so the dump travels alone, without a message naming a
             // row.
             ASSERT_EQ(s.sent.size(), 1u);
             EXPECT_EQ(s.sent[0], UnitMsg::DrumDump(UnitMsg::kEditDrum, row4->Data));
             EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Copy replaces the clipboard and Paste moves the current number to 4, so both are set
        // afresh for each case.
        Clipboards::holdDrumBeat(clip);
        DrumBeatWindow* w = windowWithCurrent(7);
        chooseFromMenu(w, 4, c.index);
        c.check(sink);
    }
}

TEST_F(DrumBeatWindowListTest, ContextualCommandsDoNothingWhileTheFactoryBankIsShown) {
    DrumBeatWindow* w = windowWithCurrent(7);
    Clipboards::holdDrumBeat(drumRecord(99, "Clip"));
    chooseFromMenu(w, 4, 2);  // Send, to see the menu's row is kept
    sink.sent.clear();
    w->BevelB[1]->click();
    // The clipboard pointer and the slot's Data are noted before the calls, so even a replacement
    // by an equal record would be noticed on the clipboard.
    const DrumBeatRef clip = Clipboards::drumBeat();
    const std::string before = UnitData::drumBeatBanks()[Bank::User][4]->Data;
    // The factory bank opens no menu, so the commands are called directly with the bank and row
    // the window still holds from the last opening.
    MainCommands::copyClickedDrumBeat(w->popupBank, w->popupRow);
    MainCommands::pasteOverClickedDrumBeat(w->popupBank, w->popupRow);
    MainCommands::sendClickedDrumBeat(w->popupBank, w->popupRow);
    EXPECT_EQ(Clipboards::drumBeat(), clip);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][4]->Data, before);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowListTest, AContextualCopyAfterAnAnsweredEditCopyLeavesTheEditBufferAlone) {
    DrumBeatWindow* w = windowWithCurrent(7);
    // Edit > Copy only asks for the edit buffer. The clipboard is filled when the dump arrives,
    // and until then the request is remembered as pending.
    w->EditCopy()->trigger();
    EXPECT_EQ(sink.hex(), std::vector<std::string>{kHead + "0C F7"});
    EXPECT_TRUE(PendingRequests::drumBeatCopyRequested());
    unitAnswersEditDrum(90);
    // Both pointers lead to one shared record after the answer. A contextual copy that wrote into
    // the clipboard's record would therefore change the edit buffer too, so it has to put another
    // record in its place.
    ASSERT_EQ(Clipboards::drumBeat(), UnitData::editBufferDrumBeat()) << "the answer is the clipboard and the edit buffer";
    // The strings are copied out, since comparing through the shared record later could not show a
    // change.
    const std::string data = UnitData::editBufferDrumBeat()->Data, name = UnitData::editBufferDrumBeat()->Name;

    chooseFromMenu(w, 4, 0);
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Data, data);
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Name, name);
    EXPECT_EQ(Clipboards::drumBeat()->Data, UnitData::drumBeatBanks()[Bank::User][4]->Data);
}

// ---- Edit > Paste ----

TEST_F(DrumBeatWindowListTest, EditPasteSendsAWholeClipboardToTheEditBufferInEitherBank) {
    struct Case {
        const char* what;
        Bank bank;
        std::string data;
        bool sent;
    };
    // Data of full length serves as the measure: the whole string is sent, while the same string
    // without its first byte is refused.
    const std::string whole = drumRecord(77, "")->Data;
    const Case cases[] = {
        {"user bank", Bank::User, whole, true},
        {"factory bank", Bank::Factory, whole, true},
        {"empty clipboard", Bank::Factory, "", false},
        {"one byte short", Bank::User, whole.substr(1), false},
    };
    DrumBeatWindow* w = DrumBeatWindow::get();
    for (const Case& c : cases) {
        w->showBank(c.bank);
        // A new record for each case keeps the direct writes to Data and Name below away from the
        // record of the case before.
        Clipboards::holdDrumBeat(newDrumBeatRecord());
        Clipboards::drumBeat()->Data = c.data;
        Clipboards::drumBeat()->Name = "Clip";
        sink.sent.clear();
        w->EditPaste()->trigger();
        if (c.sent) {
            // The whole list is compared, so exactly one dump may go out. It is built from Data
            // alone; the name "Clip" plays no part in it.
            EXPECT_EQ(sink.sent, std::vector<std::string>{UnitMsg::DrumDump(UnitMsg::kEditDrum, c.data)}) << c.what;
        } else {
            EXPECT_TRUE(sink.sent.empty()) << c.what;
        }
    }
}

// ---- Renaming ----

TEST_F(DrumBeatWindowListTest, ADoubleClickWithoutARowOpensNothing) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    sink.sent.clear();  // what the first showing asked the unit for
    // Should a dialog open, it is closed again, so the test cannot hang.
    QTimer::singleShot(0, [] {
        // PushButton1 is the dialog's Cancel, so closing it this way renames nothing.
        if (RenameDialog* d = RenameDialog::existing()) d->PushButton1->click();
    });
    // The handler is called directly because a real double click would first choose the row under
    // the mouse.
    w->PrGrid_DoubleClick();
    EXPECT_EQ(RenameDialog::existing(), nullptr);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowListTest, ADoubleClickedRowIsRenamedOnOkAndKeptOnCancel) {
    struct Case {
        Bank bank;
        bool ok;
        std::string name;  // afterwards
    };
    // OK stores the typed "new-1" as "NEW-1" in either bank, while Cancel leaves the name with its
    // blanks.
    const Case cases[] = {
        {Bank::User, true, "NEW-1"},
        {Bank::Factory, true, "NEW-1"},
        {Bank::User, false, "  Beat 12  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(UnitData::numberOf(c.bank)) + (c.ok ? " OK" : " Cancel"));
        // The first case renames user row 12, so its name is put back before each case; otherwise
        // Cancel would start from "NEW-1".
        UnitData::renameDrumBeat(Bank::User, 12, "  Beat 12  ");
        DrumBeatWindow* w = DrumBeatWindow::get();
        w->show();
        w->showBank(c.bank);
        const std::string before = UnitData::drumBeatBanks()[c.bank][12]->Name;
        QString shown;
        std::size_t sentAtOpen = 0;  // choosing the row sent its selection
        QTimer::singleShot(0, [&] {
            // This runs while the double click below is still waiting in the dialog, whose event
            // loop fires the timer. It must be set up before the click, or nothing would close the
            // dialog.
            RenameDialog* d = RenameDialog::existing();
            ASSERT_NE(d, nullptr);
            sentAtOpen = sink.sent.size();
            shown = d->EditF->text();
            EXPECT_EQ(d->kind(), RenameKind::BankDrumBeat);
            EXPECT_EQ(d->bank(), c.bank);
            EXPECT_EQ(d->number(), 12);
            d->EditF->setText("new-1");  // typed: rewritten to the unit's name code
            (c.ok ? d->PushButton2 : d->PushButton1)->click();
        });
        QTest::mouseDClick(w->PrGrid->viewport(), Qt::LeftButton, {}, rowPoint(w, 12));
        EXPECT_EQ(shown.toStdString(), before);
        // For the list check below, "  Beat 12  " has its last non-blank at index 8, so nine
        // characters remain: "  Beat 12". A name of blanks alone would give npos + 1, which is 0,
        // and so an empty text.
        const std::string want = c.ok ? c.name : before;
        EXPECT_EQ(UnitData::drumBeatBanks()[c.bank][12]->Name, want);
        // The row shows the name without its trailing blanks; leading ones stay.
        EXPECT_EQ(w->PrGrid->Cell(12, 1).toStdString(), want.substr(0, want.find_last_not_of(' ') + 1));
        EXPECT_EQ(RenameDialog::existing(), nullptr);
        // A short turn of the event loop lets queued work run, so a message sent late would be
        // counted as well.
        QTest::qWait(1);
        EXPECT_EQ(sink.sent.size(), sentAtOpen) << "a rename sends nothing";
        sink.sent.clear();
    }
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::Factory][11]->Name, " Factory 11  ") << "only the clicked record";
}

// ---- Write ----

// The Write dialog as the edit-buffer dump opens it.
struct FakeWriteDialog : WriteDialogView {
    // The tests set this by hand to play an open or closed dialog.
    bool open = false;
    int drumShows = 0;
    bool isOpen() const override { return open; }
    void showForDrum() override {
        ++drumShows;
        open = true;
    }
};

TEST_F(DrumBeatWindowListTest, AnUnansweredWriteRequestLapsesFiveSecondsAfterTheLatestPress) {
    // Timers are collected here instead of started, so the test decides when the time is up and
    // never waits five seconds.
    struct Job {
        int ms;
        std::function<void()> fn;
    };
    std::vector<Job> jobs;
    coretest::ViewGuard view;
    // The runner keeps a reference to jobs, so each clear below makes index 0 the next request's
    // timer.
    RequestTimers::setRunner([&](int ms, std::function<void()> fn) { jobs.push_back({ms, std::move(fn)}); });
    FakeWriteDialog dialog;
    // Declared after the dialog, so it is destroyed first and the dialog outlives its
    // registration.
    ScopedView<WriteDialogView> registered{dialog};
    DrumBeatWindow* w = DrumBeatWindow::get();
    // Timers of other lengths are passed over. The functions are copied out, so calling one is not
    // disturbed if it adds a job.
    auto writeTimers = [&] {
        std::vector<std::function<void()>> t;
        for (const Job& j : jobs)
            if (j.ms == 5000) t.push_back(j.fn);
        return t;
    };

    // Unanswered: dropped and told, and a later edit-buffer dump opens no dialog.
    w->PushButton1->click();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    ASSERT_EQ(writeTimers().size(), 1u);
    writeTimers()[0]();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
    ASSERT_FALSE(view.view.status.empty());
    EXPECT_EQ(view.view.status.back(), "Drum beat not written: the Kuvo Cube did not answer Write");
    unitAnswersEditDrum(100);
    EXPECT_EQ(dialog.drumShows, 0);

    // Answered in time: the dialog is open when the time is up and keeps it.
    jobs.clear();
    w->EditWrite()->trigger();
    unitAnswersEditDrum(100);
    EXPECT_EQ(dialog.drumShows, 1);
    writeTimers()[0]();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    // The dialog is closed and its write dropped by hand, since a Write pressed while a dialog is
    // open is refused.
    dialog.open = false;
    PendingRequests::dropWrite();

    // Asked again: only the latest request's time counts.
    jobs.clear();
    w->PushButton1->click();
    w->PushButton1->click();
    ASSERT_EQ(writeTimers().size(), 2u);
    // The first timer is not taken back by the second press, so it still fires and has to
    // recognise that a newer request has replaced its own.
    writeTimers()[0]();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    writeTimers()[1]();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);

    // Another write asked meanwhile (the main window's, 2) is left alone.
    jobs.clear();
    w->PushButton1->click();
    // The pending kind changes before the drum beat's time is up. The timer must then drop
    // nothing, or the preset's write would be lost.
    PendingRequests::requestWrite(PendingWrite::Preset);
    writeTimers()[0]();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);
}

// The main window's Write dialog (a sheet of the main window only) is open
// with a preset to write: the drum beat window's Write, still usable, must not
// turn that write into a drum beat write, which would refuse the preset.
TEST_F(DrumBeatWindowListTest, WhileAWriteDialogIsOpenTheDrumWriteLeavesItsWriteAlone) {
    coretest::ViewGuard view;
    FakeWriteDialog dialog;
    dialog.open = true;
    ScopedView<WriteDialogView> registered{dialog};
    DrumBeatWindow* w = windowWithCurrent(3);
    const std::string preset = Packing::pack(dumps::presetBlock(7));
    // The kind and the packed data together form the waiting write. Both must survive the two
    // refused presses, which the write further down proves.
    PendingRequests::requestWrite(PendingWrite::Preset);
    PendingRequests::keepWriteData(preset);

    w->PushButton1->click();
    w->EditWrite()->trigger();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);
    EXPECT_TRUE(sink.sent.empty());
    ASSERT_FALSE(view.view.status.empty());
    EXPECT_EQ(view.view.status.back(), "Drum beat not written: finish the open Write dialog first");

    // The dialog's OK then writes the preset it was opened for.
    view.view.status.clear();
    // Slot 4 of the user bank receives the kept preset, and the name keeps its trailing blanks
    // there.
    UnitWrites::writePendingItem(4, "Keep  ");
    // This stops the test on a null slot, since the next line reads through the pointer.
    ASSERT_NE(UnitData::presetBanks()[Bank::User][4], nullptr);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][4]->Name, "Keep  ");
    EXPECT_FALSE(sink.sent.empty());
    for (const std::string& s : view.view.status) EXPECT_EQ(s.find("damaged"), std::string::npos) << s;
}

// ---- Pointer box and templates ----

TEST_F(DrumBeatWindowListTest, ThePointerBoxSwitchesTheRunningPointer) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    EXPECT_TRUE(w->RunnerS->pointerOn);
    // The pointer starts switched on, so the first click turns it off and the second brings it
    // back.
    w->CheckBox1->click();
    EXPECT_FALSE(w->RunnerS->pointerOn);
    w->CheckBox1->click();
    EXPECT_TRUE(w->RunnerS->pointerOn);
}

TEST_F(DrumBeatWindowListTest, DrumBeatTemplatesShowsTheDrumBeatTemplateWindow) {
    struct Shown : TemplateView {
        int shows = 0;
        void show() override { ++shows; }
    } drumTemplates, stepTemplates;
    // Both kinds are registered with a counter each, so opening the wrong template window would be
    // counted and not go unnoticed.
    ScopedTemplateView drum{TemplateKind::DrumBeat, drumTemplates};
    ScopedTemplateView steps{TemplateKind::FilterSteps, stepTemplates};
    DrumBeatWindow::get()->FileDrumBeatTemplates()->trigger();
    EXPECT_EQ(drumTemplates.shows, 1);
    EXPECT_EQ(stepTemplates.shows, 0);
}

}  // namespace
