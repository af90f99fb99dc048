// The bank Receive and Transmit windows and the Write and Rename dialogs on
// their own: layout, interval, Start, requestLater, Cancel, the dialogs' rows and
// buttons, and the renaming of records.
#include "test_bankwin_bench.h"

#include "controls/PresetNameField.h"
#include "core/BankTransfer.h"
#include "core/CurrentValues.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "protocol/Packing.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <map>
#include <utility>

namespace {

// A packed preset whose bytes are i * 3 + salt and whose name is `name`.
std::string packedPreset(int salt, const std::string& name) {
    // Starts from a full 64 byte block, so that the name can be laid over bytes 32 to 37 without
    // changing the length.
    std::string block(64, '\0');
    // The mask keeps each byte within 7 bits: with salt 9, i = 40 gives 129, which wraps to 1.
    // Different salts give different blocks, so a test can tell which preset it sees.
    for (int i = 0; i < 64; ++i) block[i] = static_cast<char>((i * 3 + salt) & 0x7F);
    // The name goes in after the fill, which would otherwise overwrite it. It is padded to 6
    // characters first because exactly six bytes are replaced.
    block.replace(32, 6, UnitCodes::toNameCode(Library::paddedName(name, 6)));
    return Packing::pack(block);
}

// One character per byte, with the length passed along so that a zero byte would not end the text
// early.
QString q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The universal MIDI identity request, addressed to all devices. The windows send it ahead of
// their own requests and go on once the reply is in.
const char* const kIdentityRequest = "F0 7E 7F 06 01 F7";

// The unit's identity reply comes: a transfer's request waiting for it goes.
void identityReplyComes() { UnitLink::handleMessage(unitsim::msg::identityReply()); }

// Stands in for the main window and remembers what it was told to show. Listed names are kept
// under {row, 1}, so an empty map means that no row was rewritten.
struct FakeMain : CurrentItemView, PresetListView {
    std::string curPName;
    std::map<std::pair<int, int>, std::string> cells;
    void showCurrentPresetName(const std::string& t) override { curPName = t; }
    void showListedName(int r, const std::string& t) override { cells[{r, 1}] = t; }
};

// Both fields start at values that a call would change: "unchanged" shows that no name was set,
// and false that the list was not enabled again.
struct FakeLibrary : LibraryListView {
    std::string selectedName = "unchanged";
    bool enabled = false;
    void setSelectedName(const std::string& n) override { selectedName = n; }
    void setListEnabled(bool e) override { enabled = e; }
};

// The object name of a child widget and the place it should have within its parent.
struct Geometry {
    const char* control;
    QRect rect;
};

// Looks the children up by object name, at any depth. A missing one ends this helper through the
// ASSERT, but the calling test goes on with its next line.
void expectGeometry(QWidget* w, const std::vector<Geometry>& table) {
    for (const auto& g : table) {
        auto* c = w->findChild<QWidget*>(g.control);
        ASSERT_NE(c, nullptr) << g.control;
        EXPECT_EQ(c->geometry(), g.rect) << g.control;
    }
}

}  // namespace

// ---- Receive window --------------------------------------------------------

TEST_F(BankBench, ReceiveWindowOpensWithItsLayout) {
    BankTransfer::choose(TransferKind::UserPresets);
    ReceiveWindow* w = ReceiveWindow::get();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Receive");
    EXPECT_EQ(w->size(), QSize(397, 109));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    expectGeometry(w, {{"PBar", {15, 8, 367, 17}}, {"Stat", {15, 27, 260, 15}}, {"HScroll1", {13, 73, 116, 16}},
                       {"SSPanel1", {138, 74, 49, 15}}, {"PushButton1", {215, 70, 75, 20}},
                       {"StartCom", {302, 70, 75, 20}}});
    EXPECT_EQ(w->Stat->text(), "-");
    EXPECT_EQ(w->PBar->value(), 0);
    EXPECT_EQ(w->PBar->maximum(), 100);
    EXPECT_EQ(w->PushButton1->text(), "Cancel");
    EXPECT_EQ(w->StartCom->text(), "Start");
    EXPECT_TRUE(w->StartCom->isDefault());
    // Single shot, so each requestLater leads to one request and not to a series.
    EXPECT_TRUE(w->Timer1->isSingleShot());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(ReceiveWindow::get(), w);  // one instance
    EXPECT_TRUE(sent.empty());   // nothing is requested before Start
}

TEST_F(BankBench, ReceiveIntervalFollowsTheStoredSettingAndTheScrollBar) {
    // The setting counts in steps of 10 ms and the timer runs 1 ms longer: 30 shows as "300 mS"
    // and gives 301. A stored 0 therefore still gives an interval of 1, and 250 is cut to 100,
    // both on display and in the stored value.
    struct Case {
        int stored;
        const char* text;
        int period;
        int storedAfter;
    };
    for (const Case& c : {Case{0, "0 mS", 1, 0}, Case{30, "300 mS", 301, 30}, Case{100, "1000 mS", 1001, 100},
                          Case{250, "1000 mS", 1001, 100}}) {
        // Chosen anew in each round, because closing the window at the end of the round before
        // sets the kind back to None.
        BankTransfer::choose(TransferKind::FactoryPresets);
        BankTransfer::setReceiveInterval(c.stored);
        // Switched on before the window opens, so that finding them off afterwards is the window's
        // doing.
        MidiInput::enablePointers();
        ReceiveWindow* w = ReceiveWindow::get();
        EXPECT_EQ(w->SSPanel1->text(), c.text) << c.stored;
        EXPECT_EQ(w->Timer1->interval(), c.period) << c.stored;
        EXPECT_EQ(BankTransfer::receiveInterval(), c.storedAfter) << c.stored;
        EXPECT_FALSE(MidiInput::pointersEnabled()) << "clock pointers stop while the window is active";
        w->HScroll1->setValue(7);  // a user move, live
        EXPECT_EQ(w->SSPanel1->text(), "70 mS");
        EXPECT_EQ(w->Timer1->interval(), 71);
        EXPECT_EQ(BankTransfer::receiveInterval(), 7);
        // Cancel also removes the instance, so the next round's get() builds a new window that
        // reads the next stored value.
        w->PushButton1->click();
        EXPECT_EQ(ReceiveWindow::existing(), nullptr);
        EXPECT_TRUE(MidiInput::pointersEnabled());
    }
}

// Without a bank chosen (none yet, or none since a scan of the MIDI ports
// dropped the one chosen before) the scroll bar sets no receive interval.
TEST_F(BankBench, ReceiveIntervalStaysWithoutAChosenBank) {
    for (TransferKind kind : {TransferKind::None, TransferKind::NoneSincePortScan}) {
        BankTransfer::choose(kind);
        BankTransfer::setReceiveInterval(30);
        ReceiveWindow* w = ReceiveWindow::get();
        // With a bank chosen this move would store 7, as the test above shows; here the 30 set
        // before has to survive it.
        w->HScroll1->setValue(7);
        EXPECT_EQ(BankTransfer::receiveInterval(), 30) << static_cast<int>(kind);
        w->PushButton1->click();
        EXPECT_EQ(ReceiveWindow::existing(), nullptr);
    }
}

TEST_F(BankBench, ReceiveStartRequestsItemZeroOfTheChosenBankOnce) {
    struct Case {
        TransferKind kind;
        const char* request;
    };
    // The two requests differ in one byte: the bank, 01 for user and 00 for factory, which stands
    // between the 05 and the item number 00.
    for (const Case& c : {Case{TransferKind::UserPresets, "F0 00 01 05 01 00 02 00 05 01 00 F7"},
                          Case{TransferKind::FactoryPresets, "F0 00 01 05 01 00 02 00 05 00 00 F7"}}) {
        sent.clear();
        BankTransfer::choose(c.kind);
        // A leftover slot from an earlier transfer. Start has to put it back to 0, or the first
        // preset received would be taken for number 42.
        BankTransfer::setNextSlot(42);
        ReceiveWindow* w = ReceiveWindow::get();
        w->StartCom->click();
        // First the round trip that puts everything asked before behind it.
        ASSERT_EQ(sent.size(), 1u) << static_cast<int>(c.kind);
        EXPECT_EQ(hex(sent[0]), kIdentityRequest);
        identityReplyComes();
        ASSERT_EQ(sent.size(), 2u) << static_cast<int>(c.kind);
        EXPECT_EQ(hex(sent[1]), c.request);
        // A second reply finds nothing waiting: the request was used up by the first one and is
        // not sent again.
        identityReplyComes();
        EXPECT_EQ(sent.size(), 2u) << "one request";
        EXPECT_TRUE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::nextSlot(), 0);
        EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");
        EXPECT_EQ(w->PBar->value(), 0);
        // A second press cannot restart the receive and shift later slots.
        EXPECT_FALSE(w->StartCom->isEnabled());
        // A value that a restart would overwrite with 0. Since the button is disabled, click()
        // does nothing and the 5 stays.
        BankTransfer::setNextSlot(5);
        w->StartCom->click();
        EXPECT_EQ(sent.size(), 2u);
        EXPECT_EQ(BankTransfer::nextSlot(), 5);
        // Closing the window during a running receive ends the transfer and forgets the chosen
        // bank, just as Cancel does.
        w->close();
        EXPECT_FALSE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    }
}

TEST_F(BankBench, RequestLaterSendsOneRequestWithTheLatestArgumentsAfterTheInterval) {
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(2);
    ReceiveWindow* w = ReceiveWindow::get();
    w->requestLater(5, 1, 3);
    // Replaces the arguments of the call before, whose timer has not run out yet. Only item 4 is
    // asked for, and item 3 never goes out.
    w->requestLater(5, 1, 4);
    EXPECT_TRUE(sent.empty()) << "never sent from inside the caller";
    EXPECT_TRUE(w->Timer1->isActive());
    // The stored interval of 2 stands for 20 ms, and the timer adds 1.
    EXPECT_EQ(w->Timer1->interval(), 21);
    ASSERT_TRUE(runUntil([&] { return !w->Timer1->isActive(); }, 500));
    // Waits longer than one more interval of 21 ms, so that a request left over from the first
    // call would have shown up by now.
    QTest::qWait(30);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0]), kIdentityRequest);
    identityReplyComes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[1]), "F0 00 01 05 01 00 02 00 05 01 04 F7");
    // The three arguments become the last three bytes before F7, here 06 09 00. The request again
    // gets its own identity round trip, so sent[2] is the identity request and sent[3] the request
    // itself.
    w->requestLater(6, 9, 0);
    ASSERT_TRUE(runUntil([&] { return sent.size() == 3; }, 500));
    identityReplyComes();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(hex(sent[3]), "F0 00 01 05 01 00 02 00 06 09 00 F7");
}

TEST_F(BankBench, CancelBeforeTheScheduledRequestSendsNothingMore) {
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(1);
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    // Due after 11 ms. Cancel comes first and has to stop this timer as well as the request from
    // Start that still waits for the identity reply.
    w->requestLater(5, 1, 1);
    w->PushButton1->click();
    // Well past the 11 ms, so a timer that had survived the window would have sent by now.
    QTest::qWait(40);
    ASSERT_EQ(sent.size(), 1u) << "only the first request's round trip";
    EXPECT_EQ(hex(sent[0]), kIdentityRequest);
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_TRUE(MidiInput::pointersEnabled());
    EXPECT_EQ(ReceiveWindow::existing(), nullptr);
    // The next opening starts again from the layout.
    BankTransfer::choose(TransferKind::UserPresets);
    ReceiveWindow* again = ReceiveWindow::get();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->Stat->text(), "-");
    EXPECT_TRUE(again->StartCom->isEnabled());
}

// ---- Transmit window -------------------------------------------------------

TEST_F(BankBench, TransmitWindowOpensWithItsLayoutAndInterval) {
    BankTransfer::choose(TransferKind::UserPresets);
    // Values below 1, here 0 and -3, read back as 1 once the window is open, for the current
    // interval as well as for the stored ones. The 5 is in range and stays.
    BankTransfer::setTransmitInterval(0);
    BankTransfer::keepTransmitInterval(2, -3);
    BankTransfer::keepTransmitInterval(3, 0);
    BankTransfer::keepTransmitInterval(4, 5);
    TransmitWindow* w = TransmitWindow::get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Transmit");
    EXPECT_EQ(w->size(), QSize(395, 108));
    expectGeometry(w, {{"PBar", {12, 8, 371, 12}}, {"Stat", {11, 25, 260, 15}}, {"HScroll1", {12, 73, 111, 15}},
                       {"SSPanel1", {135, 73, 78, 17}}, {"PushButton1", {214, 70, 75, 20}},
                       {"StartCom", {300, 70, 75, 20}}});
    EXPECT_EQ(w->Stat->text(), "-");
    EXPECT_TRUE(w->StartCom->isDefault());
    EXPECT_EQ(w->SSPanel1->text(), "10 mS");
    EXPECT_EQ(BankTransfer::transmitInterval(), 1);
    EXPECT_EQ(BankTransfer::storedTransmitInterval(2), 1);
    EXPECT_EQ(BankTransfer::storedTransmitInterval(3), 1);
    EXPECT_EQ(BankTransfer::storedTransmitInterval(4), 5);
    // The lower limit of 1 does not bind the scroll bar: a user can still move it to 0, and that
    // is kept as 0.
    w->HScroll1->setValue(0);
    EXPECT_EQ(w->SSPanel1->text(), "0 mS");
    EXPECT_EQ(BankTransfer::transmitInterval(), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(BankBench, TransmitStartWritesPresetZeroAndWaitsForTheUnit) {
    for (int i = 0; i < 100; ++i) {
        // Each preset gets its own salt and name, so the dump compared below can only be that of
        // preset 0.
        UnitData::updatePreset(Bank::User, i, packedPreset(i, "P" + std::to_string(i)), "P" + std::to_string(i));
    }
    // Renames the record only. The step's text must then say ROCK, the record's name, and not P1,
    // which is still in the packed data.
    UnitData::renamePreset(Bank::User, 1, "ROCK");
    BankTransfer::choose(TransferKind::UserDrumBeats);  // the drum window's command also writes the presets
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    EXPECT_TRUE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::UserPresets);
    EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");
    // Preset 0 already counts as done when Start returns, although its dump is still waiting. The
    // next step therefore begins with preset 1.
    EXPECT_EQ(w->PBar->value(), 1);
    EXPECT_EQ(w->nextPreset, 1);
    EXPECT_FALSE(w->StartCom->isEnabled());
    // The select leads, the identity request right behind it; the dump
    // waits for the reply and then 0.4 s.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0]), "F0 00 01 05 01 00 02 00 09 01 00 F7");
    EXPECT_EQ(hex(sent[1]), kIdentityRequest);
    // Test time, not real time. However long it runs, the 0.4 s do not begin before the identity
    // reply is in.
    clock.advance(1000);
    EXPECT_EQ(sent.size(), 2u) << "nothing written before the unit answered";
    identityReplyComes();
    // Checks the limit from both sides: at 399 ms nothing has left, and 1 ms later the dump goes
    // out.
    clock.advance(399);
    EXPECT_EQ(sent.size(), 2u) << "the dump waits 0.4 s from the reply";
    clock.advance(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], UnitMsg::PresetDump(0x02, UnitData::presetBanks()[Bank::User][0]->Data));

    // The next acknowledgement's step names the next preset.
    w->transmitNext();
    EXPECT_EQ(w->Stat->text(), "Transmiting Preset: U-01  ROCK");
    EXPECT_EQ(w->PBar->value(), 2);

    // Cancel first reads back what was written (U-00), once the end fence's
    // answer says that what the writes brought has come, and says so; a
    // second Cancel closes at once.
    w->PushButton1->click();
    EXPECT_EQ(TransmitWindow::existing(), w);
    EXPECT_TRUE(BankTransfer::running());
    EXPECT_EQ(w->Stat->text(), "Cancel: the presets written are being read back (U-00). Cancel again closes at once.");
    EXPECT_EQ(hex(sent.back()), "F0 00 01 05 01 00 02 00 0E F7");
    w->PushButton1->click();
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
}

// A name read from a file is padded with blanks; the step names the preset
// without them and writes it under its whole stored name.
TEST_F(BankBench, TransmitStepNamesAPresetFromAFileWithoutItsPadding) {
    // 4 letters and 46 blanks make a name of 50 characters.
    const std::string loaded = "ROCK" + std::string(46, ' ');
    for (int i = 0; i < 2; ++i) UnitData::updatePreset(Bank::User, i, packedPreset(i, "P" + std::to_string(i)), "");
    UnitData::renamePreset(Bank::User, 1, loaded);
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    clock.advance(400);  // preset 0 has left
    w->transmitNext();
    EXPECT_EQ(w->Stat->text(), "Transmiting Preset: U-01  ROCK");
    // Compares all 50 characters: the blanks are dropped for the window's text and not in the
    // record.
    EXPECT_EQ(std::string(UnitData::presetBanks()[Bank::User][1]->Name), loaded);
    w->PushButton1->click();
}

TEST_F(BankBench, TransmitStepAfterTheLastPresetClosesTheWindow) {
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow* w = TransmitWindow::get();
    // Marks the transfer as running without a press of Start, which would send the select for
    // preset 0 and spoil the check that nothing is sent.
    BankTransfer::start();
    // One past the last preset, 99. The step then has nothing to write, so it ends the transfer
    // and closes the window.
    w->nextPreset = 100;
    w->transmitNext();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
}

// ---- Write dialog ----------------------------------------------------------

TEST_F(BankBench, WriteDialogListsTheUserSlotsOfThePendingKind) {
    for (int i = 0; i < 100; ++i) {
        UnitData::renamePreset(Bank::User, i, "PR" + std::to_string(i));
        UnitData::renameDrumBeat(Bank::User, i, "DB" + std::to_string(i));
    }
    // Names read from a file are padded with blanks: the list shows each
    // without them (no ellipsis for the padding), and the records keep them.
    const std::string loaded = "LOADED" + std::string(44, ' ');
    const std::string beat = "BEAT 00" + std::string(43, ' ');
    UnitData::renamePreset(Bank::User, 3, loaded);
    UnitData::renameDrumBeat(Bank::User, 3, beat);
    struct Case {
        PendingWrite kind;
        const char* first;
        const char* last;
        const char* fromFile;
    };
    for (const Case& c : {Case{PendingWrite::Preset, "U-00  PR0", "U-99  PR99", "U-03  LOADED"},
                          Case{PendingWrite::DrumBeat, "U-00  DB0", "U-99  DB99", "U-03  BEAT 00"}}) {
        // The pending kind decides which names the list shows, so it has to be set before the
        // dialog is created.
        PendingRequests::requestWrite(c.kind);
        WriteDialog* d = WriteDialog::get();
        EXPECT_EQ(d->windowTitle(), "Write");
        EXPECT_EQ(d->size(), QSize(412, 112));
        ASSERT_EQ(d->List1->count(), 100);
        EXPECT_EQ(d->List1->item(0)->text(), c.first);
        EXPECT_EQ(d->List1->item(99)->text(), c.last);
        EXPECT_EQ(d->List1->item(3)->text(), c.fromFile);
        // No row is picked at first even though the number reads U-00. That text is only a
        // starting value and not a choice that OK would accept.
        EXPECT_TRUE(d->List1->selectedItems().isEmpty());
        EXPECT_EQ(d->CurPNo->text(), "U-00");
        EXPECT_EQ(d->RenTxT->text(), "");
        EXPECT_TRUE(d->oks->isDefault());
        // Cancel drops the pending write along with the dialog, which is why each round asks for
        // its write again.
        d->scl->click();
        EXPECT_EQ(WriteDialog::existing(), nullptr);
    }
    EXPECT_EQ(std::string(UnitData::presetBanks()[Bank::User][3]->Name), loaded);
    EXPECT_EQ(std::string(UnitData::drumBeatBanks()[Bank::User][3]->Name), beat);
    PendingRequests::dropWrite();
    // Without a pending write there is no kind to list, and the dialog comes up with no rows.
    EXPECT_EQ(WriteDialog::get()->List1->count(), 0);
}

TEST_F(BankBench, WriteDialogOkNeedsARowAndCancelDropsThePendingWrite) {
    // Slot 7 holds known data, so that a write by mistake would show up in the comparison after
    // Cancel.
    UnitData::updatePreset(Bank::User, 7, packedPreset(1, "OLD"), "");
    PendingRequests::requestWrite(PendingWrite::Preset);
    PendingRequests::keepWriteData(packedPreset(9, "NEWONE"));
    WriteDialog* d = WriteDialog::get();
    d->showWithin(nullptr);
    // Without a row OK must neither send nor close, and the pending write stays, so the user can
    // still pick a slot and press it again.
    d->oks->click();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(WriteDialog::existing(), d) << "stays open without a row";
    EXPECT_TRUE(d->oks->isEnabled());
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);

    d->close();  // the close box is not a way out
    EXPECT_EQ(WriteDialog::existing(), d);

    {
        // The guard is already set when the row is picked. Picking must still update the number,
        // and must not clear a guard that belongs to an outer scope.
        const EchoGuard::Scope showing;
        d->List1->setCurrentRow(7);
        EXPECT_EQ(d->CurPNo->text(), "U-07");
        EXPECT_TRUE(EchoGuard::isSet()) << "a pick leaves the guard to whoever set it";
    }

    d->scl->click();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
    EXPECT_EQ(WriteDialog::existing(), nullptr);
    // Longer than the 400 ms a dump waits after its select, so a write that was only delayed would
    // be seen here.
    clock.advance(1000);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Data, packedPreset(1, "OLD"));
    // Cancel takes back the request but not the preset data that was kept for it.
    EXPECT_EQ(PendingRequests::writeData(), packedPreset(9, "NEWONE"));

    // A new pending write starts from a fresh dialog.
    PendingRequests::requestWrite(PendingWrite::Preset);
    WriteDialog* again = WriteDialog::get();
    EXPECT_TRUE(again->List1->selectedItems().isEmpty());
    EXPECT_EQ(again->CurPNo->text(), "U-00");
    EXPECT_TRUE(again->oks->isEnabled());
}

TEST_F(BankBench, WriteDialogOkWritesTheChosenSlotUnderTheFieldsName) {
    PendingRequests::requestWrite(PendingWrite::Preset);
    PendingRequests::keepWriteData(packedPreset(9, "NEWONE"));
    WriteDialog* d = WriteDialog::get();
    {
        const EchoGuard::Scope showing;  // as the dump handler puts the received name in
        d->RenTxT->setText("NEWONE");
    }
    // The row index is the slot number: row 7 becomes preset 7 in the record, in the selection and
    // in the select message.
    d->List1->setCurrentRow(7);
    d->oks->click();
    EXPECT_EQ(WriteDialog::existing(), nullptr);
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
    // The record is updated when OK is pressed, before the dump has left; the messages are only
    // checked after the clock moves on.
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Name, "NEWONE");
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Data, packedPreset(9, "NEWONE"));
    EXPECT_EQ(Selection::currentPreset(), 7);
    // The dump follows its select after 400 ms. Unlike the Transmit window, this write puts no
    // identity request between them, so two messages are all there is.
    clock.advance(400);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0]), "F0 00 01 05 01 00 02 00 09 01 07 F7");
    EXPECT_EQ(sent[1], UnitMsg::PresetDump(0x02, packedPreset(9, "NEWONE")));
}

// ---- Rename dialog ---------------------------------------------------------

class RenameBench : public BankBench {
protected:
    // The fakes come before their registrations, so they exist before they are registered and
    // outlive the registration.
    FakeMain view;
    FakeLibrary library;
    ScopedView<CurrentItemView, PresetListView> viewReg{view};
    ScopedView<LibraryListView> libraryReg{library};
    // Opens the dialog for the item and, once it shows, runs act inside it.
    void showAnd(const std::string& name, RenameKind kind, Bank bank, int number,
                 const std::function<void(RenameDialog*)>& act) {
        RenameDialog* d = RenameDialog::get();
        // Queued before showFor, because it can only run from the event loop that showFor keeps
        // going while the dialog is open. The callback has to end the dialog, or showFor would not
        // return. With the dialog as context, the timer dies with it.
        QTimer::singleShot(0, d, [d, act] { act(d); });
        d->showFor(name, kind, bank, number);
    }
};

TEST_F(RenameBench, ShowsTheNameAsPassedInItsLayout) {
    showAnd("lower case name", RenameKind::BankPreset, Bank::User, 4, [](RenameDialog* d) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->windowTitle(), "Rename");
        EXPECT_EQ(d->size(), QSize(247, 65));
        EXPECT_EQ(d->EditF->geometry(), QRect(60, 6, 126, 27));
        EXPECT_EQ(d->PushButton1->geometry(), QRect(39, 40, 69, 18));
        EXPECT_EQ(d->PushButton2->geometry(), QRect(143, 40, 69, 18));
        EXPECT_EQ(d->PushButton1->text(), "Cancel");
        EXPECT_EQ(d->PushButton2->text(), "OK");
        EXPECT_TRUE(d->PushButton2->isDefault());
        EXPECT_EQ(d->EditF->text(), "lower case name");  // set under the echo guard: not rewritten
        // Off for an item in a bank, so typing sends nothing; the edit buffer's dialog turns it
        // on.
        EXPECT_FALSE(d->EditF->SendName);
        EXPECT_EQ(d->kind(), RenameKind::BankPreset);
        EXPECT_EQ(d->number(), 4);
        EXPECT_EQ(d->bank(), Bank::User);
        d->PushButton1->click();
    });
    // The guard that protected the name while it was put into the field must be released by the
    // time the dialog is gone.
    EXPECT_FALSE(EchoGuard::isSet());
    EXPECT_EQ(RenameDialog::existing(), nullptr);
}

TEST_F(RenameBench, OkRewritesTheNameBytesOfABankPresetAndItsListRow) {
    struct Case {
        std::string text;
        std::string name;
        std::string codes;
    };
    // In the name code a blank is 0 and A is 12, so "ab" gives 0C 0D and four zeros. Nine
    // characters are cut to six, and a comma becomes a blank. The length 6 is given with the
    // literals because their zero bytes would otherwise end the string.
    const std::vector<Case> cases = {
        {"ab", "AB    ", std::string("\x0C\x0D\0\0\0\0", 6)},
        {"ROCKSTAR1", "ROCKST", UnitCodes::toNameCode("ROCKST")},
        {"a,b", "A B   ", std::string("\x0C\0\x0D\0\0\0", 6)},
        {"", "      ", std::string(6, '\0')},
        {"LOADED" + std::string(44, ' '), "LOADED", UnitCodes::toNameCode("LOADED")},
    };
    for (const Bank bank : UnitData::kBanks) {
        for (const Case& c : cases) {
            const std::string before = packedPreset(5, "OLDNAM");
            // The record is written afresh for each case, so no case sees the name that the one
            // before it left behind.
            UnitData::updatePreset(bank, 12, before, "OLDNAM");
            const PresetRef& record = UnitData::presetBanks()[bank][12];
            view.cells.clear();
            // Puts the bank on show, so that row 12 of the list belongs to the record being
            // renamed.
            Selection::showPresetBank(bank);
            showAnd("OLDNAM", RenameKind::BankPreset, bank, 12, [&](RenameDialog* d) {
                {
                    // Under the guard the field keeps the raw text, so it is OK that has to cut,
                    // pad and convert it.
                    const EchoGuard::Scope typed;  // the field's rewrite is its own business
                    d->EditF->setText(q(c.text));
                }
                d->PushButton2->click();
            });
            const std::string block = Packing::unpack(record->Data);
            std::string expected = Packing::unpack(before);
            // The expected block is the old one with six bytes exchanged. Comparing whole unpacked
            // blocks also catches a change anywhere outside the name.
            expected.replace(32, 6, c.codes);
            EXPECT_EQ(block, expected) << "only bytes 32 to 37 change: " << c.text;
            EXPECT_EQ(record->Name, c.name) << c.text;
            // The extra parentheses keep the macro from taking the commas inside the braces as
            // separators of its arguments.
            EXPECT_EQ((view.cells[{12, 1}]), c.name) << c.text;
            EXPECT_EQ(view.curPName, "") << "the current preset's name text is not touched";
        }
    }
    EXPECT_TRUE(sent.empty()) << "a bank rename sends nothing";
}

TEST_F(RenameBench, CancelAndRecordsWithoutAPresetLeaveEverythingAsItWas) {
    UnitData::updatePreset(Bank::User, 3, packedPreset(2, "KEEP"), "KEEP");
    const PresetRef& record = UnitData::presetBanks()[Bank::User][3];
    showAnd("KEEP", RenameKind::BankPreset, Bank::User, 3, [](RenameDialog* d) {
        {
            const EchoGuard::Scope typed;
            d->EditF->setText("OTHER");
        }
        d->PushButton1->click();
    });
    EXPECT_EQ(record->Data, packedPreset(2, "KEEP"));
    EXPECT_EQ(record->Name, "KEEP");
    EXPECT_TRUE(view.cells.empty());

    // Too short to be a packed preset, so there are no name bytes to rewrite. OK then leaves the
    // name alone too, and data and name cannot drift apart.
    record->Data = "short";
    showAnd("KEEP", RenameKind::BankPreset, Bank::User, 3, [](RenameDialog* d) { d->PushButton2->click(); });
    EXPECT_EQ(record->Data, "short");
    EXPECT_EQ(record->Name, "KEEP");
    EXPECT_TRUE(view.cells.empty());

    // This name has lower case letters and is longer than six characters. OK without typing must
    // keep it as it is, so a drum beat's name is not converted the way a preset's is.
    UnitData::renameDrumBeat(Bank::User, 3, "K1 S2 90 bpm");
    showAnd("K1 S2 90 bpm", RenameKind::BankDrumBeat, Bank::User, 3, [](RenameDialog* d) { d->PushButton2->click(); });
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][3]->Name, "K1 S2 90 bpm");
    EXPECT_TRUE(view.cells.empty());
    EXPECT_EQ(view.curPName, "");
    EXPECT_TRUE(sent.empty());
}

TEST_F(RenameBench, OkKeepsATypedDrumBeatNameInItsRecordOnly) {
    struct Case {
        const char* what;
        Bank bank;
        int number;
        bool ok;
        bool hadRecord;
        std::string name;  // of record (bank, number) afterwards
    };
    const Case cases[] = {
        {"user", Bank::User, 12, true, true, "NEW-1"},
        {"factory", Bank::Factory, 12, true, true, "NEW-1"},
        {"cancelled", Bank::User, 12, false, true, "K1 S2 90 bpm"},
        {"no record yet", Bank::User, 40, true, false, "NEW-1"},
    };
    for (const Case& c : cases) {
        for (const Bank b : UnitData::kBanks) {
            // Slot 12 is filled alike in both banks before each case, so a rename that reached the
            // wrong bank would show.
            UnitData::updateDrumBeat(b, 12, std::string(51, '\x05'), "K1 S2 90 bpm");
        }
        // For the last case slot 40 is empty, and OK has to create the record that takes the name.
        // In the other cases it holds a new record.
        UnitData::storeDrumBeat(Bank::User, 40, c.hadRecord ? newDrumBeatRecord() : nullptr);
        showAnd("K1 S2 90 bpm", RenameKind::BankDrumBeat, c.bank, c.number, [&](RenameDialog* d) {
            // No guard here, so the field itself turns the text into "NEW-1" as it changes, and OK
            // stores what the field shows.
            d->EditF->setText("new-1");  // typed: rewritten to the unit's name code
            (c.ok ? d->PushButton2 : d->PushButton1)->click();
        });
        const DrumBeatRef& record = UnitData::drumBeatBanks()[c.bank][c.number];
        ASSERT_TRUE(record) << c.what;
        EXPECT_EQ(record->Name, c.name) << c.what;
        // The same number in the other bank must keep its old name.
        EXPECT_EQ(UnitData::drumBeatBanks()[c.bank == Bank::User ? Bank::Factory : Bank::User][12]->Name, "K1 S2 90 bpm") << c.what;
        if (c.hadRecord) {
            // A drum beat's name lives beside its data, so the 51 bytes stay as they were. The
            // case without a record is left out because it does not use slot 12.
            EXPECT_EQ(UnitData::drumBeatBanks()[c.bank][12]->Data, std::string(51, '\x05')) << c.what;
        }
    }
    // A number outside the bank names no record.
    showAnd("X", RenameKind::BankDrumBeat, Bank::User, 100, [](RenameDialog* d) { d->PushButton2->click(); });
    EXPECT_FALSE(UnitData::drumBeatBanks()[Bank::User][100]);
    EXPECT_TRUE(view.cells.empty()) << "the main window's list is not touched";
    EXPECT_TRUE(sent.empty()) << "the unit keeps no drum beat names";
}

TEST_F(RenameBench, LibraryListTakesInputAgainWhateverEndsTheDialog) {
    // Three records with the same name: only their position tells them apart, so the checks at the
    // end show that the rename hit index 1 and neither neighbour.
    for (int i = 0; i < 3; ++i) {
        auto item = newPresetRecord();
        item->Data = packedPreset(i, "LIB");
        item->Name = "LIB";
        ASSERT_TRUE(Library::addToCategoryQuietly(item, 2));
    }
    Selection::selectCategory(2);
    // The four ways out of the dialog. OK comes first and is the only one that renames; the other
    // three must still give the list back to the user.
    const std::vector<std::pair<const char*, std::function<void(RenameDialog*)>>> endings = {
        {"OK", [](RenameDialog* d) { d->PushButton2->click(); }},
        {"Cancel", [](RenameDialog* d) { d->PushButton1->click(); }},
        {"close box", [](RenameDialog* d) { d->close(); }},
        {"Escape", [](RenameDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& ending : endings) {
        const char* how = ending.first;
        const auto& end = ending.second;
        library.enabled = false;  // the caller disables the list before opening
        library.selectedName = "unchanged";
        showAnd("LIB", RenameKind::LibraryPreset, Bank::User, 1, [&](RenameDialog* d) {
            {
                const EchoGuard::Scope typed;
                d->EditF->setText("JAZZ");
            }
            end(d);
        });
        EXPECT_TRUE(library.enabled) << how;
        EXPECT_EQ(RenameDialog::existing(), nullptr) << how;
        if (std::string(how) == "OK") {
            // "JAZZ" is padded to six characters, and the list, the record and the name bytes in
            // the data all get this same padded form.
            EXPECT_EQ(library.selectedName, "JAZZ  ");
            EXPECT_EQ(Library::categoryItems()[2][1]->Name, "JAZZ  ");
            EXPECT_EQ(Packing::unpack(Library::categoryItems()[2][1]->Data).substr(32, 6),
                      UnitCodes::toNameCode("JAZZ  "));
        } else {
            // The sentinel set at the start of the round is still there, so the list was told no
            // new name.
            EXPECT_EQ(library.selectedName, "unchanged") << how;
        }
    }
    EXPECT_EQ(Library::categoryItems()[2][0]->Name, "LIB");
    EXPECT_EQ(Library::categoryItems()[2][2]->Name, "LIB");
}

TEST_F(RenameBench, EditSendsTheNameAsTypedAndShowsItWhenTheDialogCloses) {
    // Starts all 64 current values at 0, so the letter codes found later can only come from the
    // typing.
    for (int p = 0; p < 64; ++p) CurrentValues::setPresetValue(p, 0);
    showAnd("OLDNAM", RenameKind::EditBuffer, Bank::User, 0, [&](RenameDialog* d) {
        EXPECT_TRUE(d->EditF->SendName);
        // With the whole text selected, the first key replaces "OLDNAM" instead of adding to it;
        // the field then goes from "R" to "RX".
        d->EditF->selectAll();
        QTest::keyClicks(d->EditF, "r");
        QTest::keyClicks(d->EditF, "x");
        d->PushButton1->click();  // Cancel does not take back what the unit got
    });
    // Lets the messages that are still queued go out before they are looked at.
    clock.advance(1000);
    // Each change sends parameters 32 to 37; the last one carries R X.
    ASSERT_GE(sent.size(), 6u);
    // Only the last six messages are compared, since earlier ones carry the state after the first
    // key.
    std::vector<std::string> last(sent.end() - 6, sent.end());
    const std::string codes = UnitCodes::toNameCode("RX    ");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(last[i], UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 32 + i, static_cast<unsigned char>(codes[i]))) << i;
    // Letters count up from A = 12, so R is 12 + 17 = 29 and X is 12 + 23 = 35.
    EXPECT_EQ(CurrentValues::presetValues()[32], 12 + ('R' - 'A'));
    EXPECT_EQ(CurrentValues::presetValues()[33], 12 + ('X' - 'A'));
    // The main window gets the name without the blanks that fill up the six parameters.
    EXPECT_EQ(view.curPName, "RX");
}

// ---- The name field both dialogs hold -------------------------------------

TEST_F(BankBench, NameFieldRewritesEveryChangeThroughTheNameCode) {
    struct Case {
        QString typed;
        QString shown;
    };
    PresetNameField field;
    int done = 0;
    QObject::connect(&field, &PresetNameField::DoneTyping, [&] { ++done; });
    // "Rock ,1." is cut after six characters, and its comma becomes a blank like the space before
    // it, which leaves "ROCK" and two blanks. The euro sign is three bytes in UTF-8 but one
    // character, so it gives a single blank before the X.
    for (const Case& c : {Case{"a", "A"}, Case{"abc-9", "ABC-9"}, Case{"Rock ,1.", "ROCK  "},
                          Case{"0123456789", "012345"}, Case{QString::fromUtf8("\xE2\x82\xAC" "x"), " X"}}) {
        done = 0;
        field.clear();
        field.insert(c.typed);  // typed or pasted: one change
        EXPECT_EQ(field.text(), c.shown) << c.typed.toStdString();
        // Rewriting the text must leave the cursor behind the last character, or the next key
        // would land in the middle of the name.
        EXPECT_EQ(field.cursorPosition(), c.shown.size()) << c.typed.toStdString();
        EXPECT_GE(done, 1);
    }
    {
        const EchoGuard::Scope showing;
        field.setText("lower");
    }
    EXPECT_EQ(field.text(), "lower") << "a text set under the echo guard stays as set";
    EXPECT_TRUE(sent.empty()) << "SendName is off";

    // With SendName on, emptying the field puts six blanks into the unit.
    field.SendName = true;
    // The field is empty, yet all six name parameters are sent with 0, the code of a blank, so
    // nothing of the old name stays in the unit.
    field.clear();
    clock.advance(100);
    ASSERT_EQ(sent.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sent[i], UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 32 + i, 0)) << i;
}
