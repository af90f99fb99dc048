// The main window's command buttons on the real window: the bytes each one
// sends, the Write command with and without the unit, the "Sensing" polling
// and what releases it, "Full Screen", the renaming of the edit buffer from
// the preset name, and the labels that open the drum beat window.
#include "CommandsTest.h"

#include "controls/Parameter.h"
#include "controls/PresetNameField.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/PortChoice.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "protocol/PendingRequests.h"

#include <QEnterEvent>
#include <QTimer>

#include <functional>

namespace {

using commandtest::CommandTest;
using commandtest::hex;

const std::string kHeader = "F0 00 01 05 01 00 02 00";

TEST_F(CommandTest, GetGlobalAndGetPresetSendTheirRequests) {
    MainWindow* w = open();
    wire.sent.clear();
    click(w->ButtonCM[1], 50, 14);
    click(w->ButtonCM[2], 50, 14);
    EXPECT_EQ(wire.hexes(), (std::vector<std::string>{kHeader + " 0E F7", kHeader + " 0A F7"}));
}

// "Send Preset": the current values as one edit-buffer dump, a drum tempo
// below 30 raised to 30 in the values too, shown from the local echo under
// the current preset's number, which does not change.
TEST_F(CommandTest, SendPresetSendsTheCurrentValuesAndShowsThemFromTheEcho) {
    MainWindow* w = open();
    std::string block = unit.preset(unitsim::User, 5);
    block[14] = 20;
    setCurrentValues(block);
    Selection::selectPreset(7);
    wire.sent.clear();

    click(w->ButtonCM[4], 50, 14);

    std::string raised = block;
    raised[14] = 30;
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].bytes.size(), 85u);
    EXPECT_EQ(hex(wire.sent[0].bytes.substr(0, 10)), kHeader + " 0B 02");
    EXPECT_EQ(hex(wire.sent[0].bytes), hex(unitsim::msg::presetDump(0x0B, raised)));
    EXPECT_EQ(CurrentValues::presetValues()[14], 30);
    EXPECT_EQ(Selection::currentPreset(), 7);
    EXPECT_EQ(w->CurPNo->text(), "U-07");
    EXPECT_EQ(w->CurPName->text().toStdString(), unitsim::decodeName(block.substr(32, 6)));
    EXPECT_EQ(w->ParC[14]->Value, 30);
    EXPECT_EQ(w->ParC[12]->Value, static_cast<unsigned char>(block[12]));
    EXPECT_EQ(UnitData::editBufferPreset()->Data, unitsim::pack(raised));
}

// Without a unit the Write dialog opens at once with the window's own values
// and the name they hold; the request goes out all the same.
TEST_F(CommandTest, WriteWithoutTheUnitOpensTheWriteDialogAtOnceWithTheCurrentValues) {
    connectWindows();
    MainWindow* w = open();
    ASSERT_FALSE(PortChoice::unitPortsFound());
    const std::string block = unit.preset(unitsim::User, 3);
    setCurrentValues(block);
    wire.sent.clear();

    click(w->ButtonCM[0], 50, 14);

    ASSERT_EQ(wire.sent.size(), 2u);
    EXPECT_EQ(hex(wire.sent[0].bytes), kHeader + " 0A F7");
    EXPECT_EQ(hex(wire.sent[1].bytes), hex(unitsim::msg::presetDump(0x0B, block)));
    WriteDialog* d = WriteDialog::existing();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->RenTxT->text().toStdString(), unitsim::decodeName(block.substr(32, 6)));
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);
    EXPECT_EQ(PendingRequests::writeData(), unitsim::pack(block));
}

// With the unit found, only the request is sent; the dialog waits for the
// unit's dump and then holds the unit's preset.
TEST_F(CommandTest, WriteWithTheUnitOpensTheWriteDialogOnlyOnItsDump) {
    MainWindow* w = openWithTheUnit();
    wire.sent.clear();

    click(w->ButtonCM[0], 50, 14);
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
    EXPECT_EQ(WriteDialog::existing(), nullptr);

    answer();
    WriteDialog* d = WriteDialog::existing();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->RenTxT->text().toStdString(), unitsim::decodeName(unit.editPreset().substr(32, 6)));
    EXPECT_EQ(PendingRequests::writeData(), unitsim::pack(unit.editPreset()));
    EXPECT_EQ(wire.sent.size(), 1u);
    // The name is selected: what is typed replaces it.
    EXPECT_EQ(d->RenTxT->selectedText(), d->RenTxT->text());
    QTest::keyClicks(d->RenTxT, "NEW");
    EXPECT_EQ(d->RenTxT->text(), "NEW");
}

// Write and Copy Preset against a unit that answers slowly. An answer 2.5 s
// after the press still opens the Write dialog or fills the clipboard; from a
// unit that never answers, or only after 6 s, the request lapses 5 s after
// the press, the status line says so, and the late answer opens and fills
// nothing.
TEST_F(CommandTest, WriteAndCopyPresetWaitFiveSecondsForTheUnitsAnswer) {
    MainWindow* w = openWithTheUnit();
    struct Command {
        const char* name;
        std::function<void()> press;
        std::function<bool()> served;
        const char* lapsed;
    };
    const Command commands[] = {
        {"Write", [w] { click(w->ButtonCM[0], 50, 14); }, [] { return WriteDialog::existing() != nullptr; },
         "Preset not written: the Kuvo Cube did not answer Write"},
        {"Copy Preset", [w] { w->EditCopyPreset()->trigger(); }, [] { return isFull(Clipboards::preset()); },
         "Preset not copied: the Kuvo Cube did not answer Copy Preset"},
    };
    struct Unit {
        const char* what;
        double answerAfter;  // seconds; below 0 never
    };
    const Unit units[] = {{"answers after 2.5 s", 2.5}, {"never answers", -1.0}, {"answers after 6 s", 6.0}};
    for (const Command& c : commands)
        for (const Unit& u : units) {
            SCOPED_TRACE(std::string(c.name) + ", the unit " + u.what);
            commandtest::closeCommandWindows();
            Clipboards::holdPreset(nullptr);
            PendingRequests::dropWrite();
            unit.faults.silent = u.answerAfter < 0;
            unit.replyDelay = std::max(u.answerAfter, 0.0);
            timersOnTheWireClock();
            wire.sent.clear();

            c.press();
            ASSERT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
            const std::string sent = w->Stat->text().toStdString();  // the request, in hex
            passMs(2499);
            EXPECT_FALSE(c.served());
            passMs(1);
            EXPECT_EQ(c.served(), u.answerAfter == 2.5);
            passMs(2499);
            EXPECT_EQ(w->Stat->text().toStdString(), sent) << "before the 5 s are up";
            passMs(1);
            EXPECT_EQ(w->Stat->text().toStdString(), u.answerAfter == 2.5 ? sent : c.lapsed);
            passMs(2000);  // the late answer, if any, has come
            EXPECT_EQ(c.served(), u.answerAfter == 2.5);
            EXPECT_EQ(wire.sent.size(), 1u);
        }
}

// A second press while the request waits starts the 5 s again: the answer to
// it, 5.5 s after the first press, still opens the Write dialog.
TEST_F(CommandTest, ASecondWritePressWaitsItsOwnFiveSeconds) {
    MainWindow* w = openWithTheUnit();
    timersOnTheWireClock();
    unit.faults.silent = true;  // the first request is lost
    click(w->ButtonCM[0], 50, 14);
    passMs(3000);
    unit.faults.silent = false;
    unit.replyDelay = 2.5;
    click(w->ButtonCM[0], 50, 14);
    const std::string sent = w->Stat->text().toStdString();  // the request, in hex
    passMs(2000);
    EXPECT_EQ(w->Stat->text().toStdString(), sent) << "5 s after the first press";
    EXPECT_EQ(WriteDialog::existing(), nullptr);
    passMs(500);
    ASSERT_NE(WriteDialog::existing(), nullptr);
    EXPECT_TRUE(WriteDialog::existing()->isVisible());
    passMs(5000);
    EXPECT_EQ(w->Stat->text().toStdString(), sent);
    EXPECT_NE(WriteDialog::existing(), nullptr);
}

// While the drum beat window's Write dialog is open, the main window's Write
// leaves it alone: nothing is asked, the dialog still writes its drum beat.
TEST_F(CommandTest, WhileAWriteDialogIsOpenWriteLeavesItAlone) {
    struct OpenDialog : WriteDialogView {
        bool isOpen() const override { return true; }
    } dialog;
    ScopedView<WriteDialogView> registered{dialog};
    MainWindow* w = open();
    PendingRequests::requestWrite(PendingWrite::DrumBeat);
    wire.sent.clear();

    click(w->ButtonCM[0], 50, 14);
    w->EditWrite()->trigger();

    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    EXPECT_EQ(w->Stat->text(), "Preset not written: finish the open Write dialog first");
}

// Latched, "Sensing" asks for the edit buffer every second.
TEST_F(CommandTest, SensingPollsEverySecondWhileLatched) {
    MainWindow* w = open();
    RoundButton* sensing = w->ButtonCM[3];
    click(sensing, 50, 14);
    ASSERT_TRUE(sensing->Value);
    EXPECT_TRUE(w->ReqTimer1->isActive());
    EXPECT_FALSE(w->ReqTimer1->isSingleShot());
    EXPECT_EQ(w->ReqTimer1->interval(), 1000);
    wire.sent.clear();
    EXPECT_TRUE(waitFor([&] { return wire.sent.size() >= 2; }));
    for (const auto& s : wire.sent) EXPECT_EQ(hex(s.bytes), kHeader + " 0A F7");
}

// Whatever releases it (a second click; the reset that a list selection and a
// view button make; the window losing the focus), the latch is off and the
// polling stopped, and the next click latches it again.
TEST_F(CommandTest, SensingIsReleasedBySecondClickResetAndDeactivation) {
    MainWindow* w = open();
    RoundButton* sensing = w->ButtonCM[3];
    QWidget other;
    struct Case {
        const char* what;
        std::function<void()> release;
    };
    const Case cases[] = {
        {"second click", [&] { click(sensing, 50, 14); }},
        {"reset by code", [&] { sensing->Reset(); }},
        {"deactivation",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
        click(sensing, 50, 14);
        ASSERT_TRUE(sensing->Value);
        ASSERT_TRUE(w->ReqTimer1->isActive());
        c.release();
        EXPECT_FALSE(sensing->Value);
        EXPECT_FALSE(w->ReqTimer1->isActive());
    }
}

// "Full Screen" follows its latch, and the window gets its own size back.
TEST_F(CommandTest, FullScreenFollowsItsLatch) {
    MainWindow* w = open();
    const QSize normal = w->size();
    RoundButton* full = w->ButtonCM[5];
    click(full, 50, 14);
    EXPECT_TRUE(full->Value);
    EXPECT_TRUE(w->windowState().testFlag(Qt::WindowFullScreen));
    click(full, 50, 14);
    EXPECT_FALSE(full->Value);
    EXPECT_FALSE(w->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_TRUE(waitFor([&] { return w->size() == normal; }));
    // A release by code never reaches it.
    w->ButtonCM[3]->Reset();
    EXPECT_FALSE(w->windowState().testFlag(Qt::WindowFullScreen));
}

// Clicking the preset name renames the edit buffer live: the dialog starts
// from the name shown, every change goes to the unit as the six name codes,
// and the name shows in the window when the dialog closes.
TEST_F(CommandTest, PresetNameOpensTheRenameDialogThatSendsAsYouType) {
    MainWindow* w = open();
    w->showCurrentPresetName("ROCK12");
    wire.sent.clear();
    bool seen = false;
    QTimer inDialog;  // runs inside the dialog's own event loop
    inDialog.setSingleShot(true);
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        RenameDialog* r = RenameDialog::existing();
        ASSERT_NE(r, nullptr);
        seen = r->isVisible();
        EXPECT_EQ(r->EditF->text(), "ROCK12");
        EXPECT_TRUE(r->EditF->SendName);
        EXPECT_EQ(r->kind(), RenameKind::EditBuffer);
        EXPECT_TRUE(wire.sent.empty());  // putting the name in sends nothing
        r->EditF->setFocus();
        r->EditF->end(false);
        QTest::keyClick(r->EditF, Qt::Key_Backspace);
        r->PushButton2->click();
    });
    inDialog.start(0);
    controlstest::press(w->CurPName, 5, 5);
    EXPECT_TRUE(seen);
    wire.clock.advance(100);  // the codes go out 10 ms apart
    // "ROCK1 ": R O C K 1 blank as parameters 32 to 37.
    EXPECT_EQ(wire.hexes(), (std::vector<std::string>{
                                kHeader + " 01 02 00 20 0D 01 F7", kHeader + " 01 02 00 21 0A 01 F7",
                                kHeader + " 01 02 00 22 0E 00 F7", kHeader + " 01 02 00 23 06 01 F7",
                                kHeader + " 01 02 00 24 02 00 F7", kHeader + " 01 02 00 25 00 00 F7"}));
    EXPECT_EQ(w->CurPName->text(), "ROCK1");
}

// The drum section's "Edit" label and the drum beat labels bring the drum beat
// window to the front.
TEST_F(CommandTest, DrumLabelsShowTheDrumBeatWindow) {
    MainWindow* w = open();
    wire.sent.clear();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Edit label 5", [&] { click(w->BarLab[5]); }},
        {"drum beat name", [&] { controlstest::press(w->CurDName[0], 5, 5); }},
        {"drum beat number", [&] { controlstest::press(w->CurDNo[1], 5, 5); }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        if (DrumBeatWindow* d = DrumBeatWindow::existing()) d->hide();
        act();
        ASSERT_NE(DrumBeatWindow::existing(), nullptr);
        EXPECT_TRUE(DrumBeatWindow::existing()->isVisible());
    }
    // Its first showing asks the unit for its drum beat; nothing else is sent.
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0C F7"});
}

// Hovering over an "Edit" label makes it bold; leaving it, plain again.
TEST_F(CommandTest, EditLabelsAreBoldWhileHovered) {
    MainWindow* w = open();
    for (const auto& [i, label] : w->BarLab.members()) {
        SCOPED_TRACE(i);
        const QColor colour = label->palette().color(QPalette::WindowText);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(label, &enter);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->text(), "Edit");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_FALSE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour);
    }
}

}  // namespace
