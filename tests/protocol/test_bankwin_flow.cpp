// The bank windows and the Write dialog against the unit emulator in process:
// whole bank receives and a whole transmit, their stalls, and a write of the
// edit buffer through the dialog.
#include "test_bankwin_bench.h"

#include "controls/PresetNameField.h"
#include "core/BankTransfer.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "protocol/Packing.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <set>

namespace {

class BankFlow : public BankBench {
protected:
    QElapsedTimer wall;
    std::vector<qint64> requestTimes;  // when each stored-preset request left
    // Runs on each message just before the unit gets it (to change the unit's
    // behaviour at an exact point of a transfer, whatever the machine's speed).
    std::function<void(const std::string&)> beforeUnit;

    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        wall.start();
    }
    void deliver(const std::string& m) override {
        if (m.size() > 8 && static_cast<unsigned char>(m[8]) == 0x05) requestTimes.push_back(wall.elapsed());
        if (beforeUnit) beforeUnit(m);
        BankBench::deliver(m);
    }

    // A program-side packed preset that the unit does not hold: bytes from a
    // salt, name "TXnn".
    static std::string ownPreset(int i, std::string* name) {
        std::string block(64, '\0');
        for (int b = 0; b < 64; ++b) block[b] = static_cast<char>((b * 7 + i * 11 + 3) % 100);
        *name = "TX" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        block.replace(32, 6, UnitCodes::toNameCode(*name + "  "));
        return Packing::pack(block);
    }
};

}  // namespace

TEST_F(BankFlow, ReceiveFillsTheChosenBankWithAllHundredPresetsInOrder) {
    struct Case {
        TransferKind kind;
        Bank bank;    // the bank of UnitData::presetBanks() filled
        Bank other;   // the bank left alone
        int unitBank; // bank byte on the wire
        const char* done;
    };
    for (const Case& c : {Case{TransferKind::UserPresets, Bank::User, Bank::Factory, unitsim::User, "User"},
                          Case{TransferKind::FactoryPresets, Bank::Factory, Bank::User, unitsim::Factory, "Factory"}}) {
        sent.clear();
        requestTimes.clear();
        BankTransfer::choose(c.kind);
        BankTransfer::setReceiveInterval(1);
        ReceiveWindow* w = ReceiveWindow::get();
        EXPECT_EQ(w->Timer1->interval(), 11);
        w->StartCom->click();
        ASSERT_TRUE(runUntil([] { return ReceiveWindow::existing() == nullptr; }, 20000, 2)) << c.done << " receive ended";

        std::set<std::string> names;
        for (int i = 0; i < 100; ++i) {
            const PresetRef& p = UnitData::presetBanks()[c.bank][i];
            EXPECT_EQ(Packing::unpack(p->Data), unit.preset(c.unitBank, i)) << c.done << " slot " << i;
            EXPECT_EQ(p->Name, unit.presetName(c.unitBank, i)) << c.done << " slot " << i;
            names.insert(p->Name);
        }
        EXPECT_EQ(names.size(), 100u) << "distinct presets";
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(UnitData::presetBanks()[c.other][i]->Data.empty()) << "other bank untouched";

        const auto requests = sentWith(0x05);
        ASSERT_EQ(requests.size(), 100u) << "one request per item, none after the last";
        for (int i = 0; i < 100; ++i) EXPECT_EQ(requests[i], UnitMsg::DumpRequest(5, c.unitBank, i)) << i;
        // Each later request waits the window's period (1 x 10 + 1 ms) after
        // the reply before it; a precise timer never fires early.
        for (size_t i = 1; i < requestTimes.size(); ++i) EXPECT_GE(requestTimes[i] - requestTimes[i - 1], 11) << i;

        EXPECT_FALSE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
        EXPECT_EQ(BankTransfer::nextSlot(), 0);
        EXPECT_TRUE(MidiInput::pointersEnabled()) << "clock pointers run again after the receive";
        for (int i = 0; i < 100; ++i) UnitData::storePreset(c.bank, i, newPresetRecord());
    }
}

TEST_F(BankFlow, AReplyOfTheWrongLengthStallsTheReceiveUntilCancel) {
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(1);
    // The unit answers the request for item 10 one byte short.
    beforeUnit = [this](const std::string& m) {
        if (m == UnitMsg::DumpRequest(5, unitsim::User, 10)) {
            unit.faults.lengthChange = -1;
            unit.faults.onlyCommands = {0x02};
        }
    };
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runUntil([] { return BankTransfer::nextSlot() == 10; }, 20000, 2));
    for (int i = 0; i < 200; ++i) step(5);

    EXPECT_EQ(BankTransfer::nextSlot(), 10);
    EXPECT_EQ(w->PBar->value(), 10);
    EXPECT_EQ(w->Stat->text(), "Receiving User Bank Preset: 10");
    EXPECT_EQ(sentWith(0x05).size(), 11u) << "no request after the dropped reply";
    EXPECT_TRUE(Packing::unpack(UnitData::presetBanks()[Bank::User][10]->Data).empty());
    EXPECT_EQ(ReceiveWindow::existing(), w);

    w->PushButton1->click();
    EXPECT_EQ(ReceiveWindow::existing(), nullptr);
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_TRUE(MidiInput::pointersEnabled());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Name, unit.presetName(unitsim::User, i)) << i;
}

// A slow unit: a factory receive is cancelled while the answer to its request
// for factory preset 5 is still on its way, and the Receive window is opened
// again at once. That late answer belongs to no slot: neither the first slot
// of a user receive started meanwhile nor the current user preset.
TEST_F(BankFlow, TheLateAnswerOfACancelledReceiveLandsInNoSlot) {
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "user receive started" : "window open, not started");
        for (int i = 0; i < 100; ++i) UnitData::storePreset(Bank::User, i, newPresetRecord());
        Selection::selectPreset(40);
        UnitData::updatePreset(Bank::User, 40, "kept", "");
        unit.faults.slowReply = 0.3;
        BankTransfer::choose(TransferKind::FactoryPresets);
        BankTransfer::setReceiveInterval(1);
        ReceiveWindow* w = ReceiveWindow::get();
        w->StartCom->click();
        const auto asked = [this] { return sentWith(0x05).size(); };
        const size_t before = asked();
        ASSERT_TRUE(runUntil([&] { return asked() == before + 6; }, 40000, 5)) << "request for factory preset 5 sent";
        w->PushButton1->click();
        unit.faults.slowReply = 0;  // the answer already queued keeps its delay

        BankTransfer::choose(TransferKind::UserPresets);
        ReceiveWindow* again = ReceiveWindow::get();
        if (start) {
            again->StartCom->click();
            ASSERT_TRUE(runUntil([] { return ReceiveWindow::existing() == nullptr; }, 40000, 5)) << "user receive ended";
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Name, unit.presetName(unitsim::User, i)) << "slot " << i;
        } else {
            for (int i = 0; i < 100; ++i) step(5);
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][40]->Data, "kept");
            again->PushButton1->click();
        }
    }
}

TEST_F(BankFlow, ReceiveWithoutAnAnswerShowsTheCommunicationHintUntilCancel) {
    unit.faults.silent = true;
    BankTransfer::choose(TransferKind::FactoryPresets);
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    for (int i = 0; i < 100; ++i) step(5);
    EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");
    EXPECT_EQ(w->PBar->value(), 0);
    w->PushButton1->click();
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
}

TEST_F(BankFlow, TransmitLeavesTheUnitsUserBankEqualToTheProgramsOneWritePerAcknowledgement) {
    std::vector<std::string> names(100);
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &names[i]);
        UnitData::updatePreset(Bank::User, i, data, names[i]);
        ASSERT_NE(unit.preset(unitsim::User, i), Packing::unpack(UnitData::presetBanks()[Bank::User][i]->Data));
    }
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runUntil([] { return TransmitWindow::existing() == nullptr; }, 20000, 50)) << "transmit ended";

    EXPECT_EQ(unit.writes(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(unit.preset(unitsim::User, i), Packing::unpack(UnitData::presetBanks()[Bank::User][i]->Data)) << i;
        EXPECT_EQ(unit.presetName(unitsim::User, i), names[i] + "  ") << i;
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Name, names[i]) << "the bank keeps the name as stored";
    }
    // On the wire: select n, dump n, for n = 0 to 99, nothing else.
    ASSERT_EQ(sent.size(), 200u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(sent[2 * i], UnitMsg::SelectPreset(Bank::User, i)) << i;
        EXPECT_EQ(sent[2 * i + 1], UnitMsg::PresetDump(0x02, UnitData::presetBanks()[Bank::User][i]->Data)) << i;
    }
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
}

// A unit that acknowledges every write twice: the second acknowledgement
// arrives while the next write waits out its pause and starts nothing, so
// the window closes only once all 100 presets have reached the unit.
TEST_F(BankFlow, RepeatedAcknowledgementsDoNotHurryTheTransmit) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &name);
        UnitData::updatePreset(Bank::User, i, data, name);
    }
    unit.faults.duplicateAcks = true;
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow::get()->StartCom->click();
    ASSERT_TRUE(runUntil([] { return TransmitWindow::existing() == nullptr; }, 20000, 50)) << "transmit ended";

    EXPECT_EQ(unit.writes(), 100) << "every preset written when the window says it is done";
    EXPECT_EQ(Transport::pending(), 0u);
    ASSERT_EQ(sent.size(), 200u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(sent[2 * i], UnitMsg::SelectPreset(Bank::User, i)) << i;
        EXPECT_EQ(sent[2 * i + 1], UnitMsg::PresetDump(0x02, UnitData::presetBanks()[Bank::User][i]->Data)) << i;
    }
}

TEST_F(BankFlow, SilenceStallsTheTransmitAndCancelEndsIt) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &name);
        UnitData::updatePreset(Bank::User, i, data, name);
    }
    unit.faults.silent = true;
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    for (int i = 0; i < 100; ++i) step(50);
    EXPECT_EQ(unit.writes(), 1) << "preset 0 went out and nothing after it";
    EXPECT_EQ(w->nextPreset, 1);
    EXPECT_EQ(w->PBar->value(), 1);
    EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");

    w->PushButton1->click();
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);

    // A late acknowledgement writes nothing.
    unit.faults.silent = false;
    const size_t before = sent.size();
    unit.sendChunk(unitsim::msg::writeAck());
    for (int i = 0; i < 20; ++i) step(50);
    EXPECT_EQ(sent.size(), before);
    EXPECT_EQ(TransmitWindow::existing(), nullptr) << "no Transmit window comes back";
}

TEST_F(BankFlow, AnAcknowledgementDuringAReceiveWritesNothing) {
    unit.faults.silent = true;  // the receive waits at its first item
    BankTransfer::choose(TransferKind::UserPresets);
    Selection::selectPreset(33);
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    unit.faults.silent = false;
    unit.sendChunk(unitsim::msg::writeAck());
    for (int i = 0; i < 40; ++i) step(50);
    EXPECT_TRUE(sentWith(0x09).empty());
    EXPECT_TRUE(sentWith(0x02).empty());
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    EXPECT_EQ(Selection::currentPreset(), 33);
    EXPECT_EQ(ReceiveWindow::existing(), w);
    EXPECT_EQ(unit.writes(), 0);
}

TEST_F(BankFlow, WriteDialogWritesTheEditBufferIntoTheChosenUserSlot) {
    struct Case {
        PendingWrite writeKind;
        int request;
    };
    for (const Case& c : {Case{PendingWrite::Preset, 10}, Case{PendingWrite::DrumBeat, 12}}) {
        for (int i = 0; i < 100; ++i) {
            UnitData::renamePreset(Bank::User, i, "P" + std::to_string(i));
            UnitData::renameDrumBeat(Bank::User, i, "D" + std::to_string(i));
        }
        PendingRequests::requestWrite(c.writeKind);
        UnitCodes::requestDump(c.request, 0, 0);
        ASSERT_TRUE(runUntil([] { return WriteDialog::existing() && WriteDialog::existing()->isVisible(); }, 200))
            << "the dump opens the dialog";
        WriteDialog* d = WriteDialog::existing();
        ASSERT_EQ(d->List1->count(), 100);
        if (c.writeKind == PendingWrite::Preset) {
            EXPECT_EQ(d->List1->item(7)->text(), "U-07  P7");
            EXPECT_EQ(d->RenTxT->text().toStdString(), UnitCodes::readPresetName(unit.editPreset()));
        } else {
            EXPECT_EQ(d->List1->item(7)->text(), "U-07  D7");
            EXPECT_EQ(d->RenTxT->text(), "");
        }

        d->oks->click();  // no row yet
        for (int i = 0; i < 20; ++i) step(50);
        EXPECT_EQ(unit.writes(), 0);
        EXPECT_EQ(WriteDialog::existing(), d);

        d->List1->setCurrentRow(7);
        EXPECT_EQ(d->CurPNo->text(), "U-07");
        d->oks->click();
        EXPECT_EQ(WriteDialog::existing(), nullptr);
        EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
        ASSERT_TRUE(runUntil([&] { return unit.writes() == 1; }, 200));
        if (c.writeKind == PendingWrite::Preset) {
            EXPECT_EQ(unit.preset(unitsim::User, 7), unit.editPreset());
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Name, UnitCodes::readPresetName(unit.editPreset()));
            EXPECT_EQ(Selection::currentPreset(), 7);
        } else {
            EXPECT_EQ(unit.drum(unitsim::User, 7), unit.editDrum());
            EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][7]->Name, "") << "no name typed";
            EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);
        }
        unit.clearLog();
        unit = unitsim::Unit{7};
        unit.setOutput([](const std::string& chunk) { MidiInput::receiveChunk(chunk); });
    }
}

TEST_F(BankFlow, CancelledWriteLeavesTheUnitAlone) {
    PendingRequests::requestWrite(PendingWrite::Preset);
    UnitCodes::requestDump(10, 0, 0);
    ASSERT_TRUE(runUntil([] { return WriteDialog::existing() != nullptr; }, 200));
    WriteDialog* d = WriteDialog::existing();
    d->List1->setCurrentRow(3);
    d->scl->click();
    for (int i = 0; i < 20; ++i) step(50);
    EXPECT_EQ(unit.writes(), 0);
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
    // Later edit-buffer dumps no longer open the dialog.
    UnitCodes::requestDump(10, 0, 0);
    for (int i = 0; i < 20; ++i) step(5);
    EXPECT_EQ(WriteDialog::existing(), nullptr);
}

TEST_F(BankFlow, CancelDuringAWritesPauseFinishesThatWriteAndStartsNoOther) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &name);
        UnitData::updatePreset(Bank::User, i, data, name);
    }
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runUntil([&] { return w->nextPreset == 3; }, 2000, 50));
    step(100);  // preset 2: its select has left, its dump waits for the pause
    ASSERT_EQ(sentWith(0x09).size(), 3u);
    ASSERT_EQ(sentWith(0x02).size(), 2u);
    w->PushButton1->click();  // the window takes input during the pause
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    for (int i = 0; i < 40; ++i) step(50);
    EXPECT_EQ(unit.writes(), 3) << "the write under way completes";
    EXPECT_EQ(unit.preset(unitsim::User, 2), Packing::unpack(UnitData::presetBanks()[Bank::User][2]->Data));
    EXPECT_EQ(sentWith(0x09).size(), 3u) << "its acknowledgement starts no other write";
}

TEST_F(BankFlow, TransmitSkipsAPresetWhoseDataIsDamagedInsteadOfStalling) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &name);
        UnitData::updatePreset(Bank::User, i, data, name);
    }
    UnitData::updatePreset(Bank::User, 40, "broken", UnitData::presetBanks()[Bank::User][40]->Name);
    UnitData::storePreset(Bank::User, 99, nullptr);
    const std::string unitSlot40 = unit.preset(unitsim::User, 40);
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow::get()->StartCom->click();
    ASSERT_TRUE(runUntil([] { return TransmitWindow::existing() == nullptr; }, 20000, 50));
    EXPECT_EQ(unit.writes(), 98);
    EXPECT_EQ(unit.preset(unitsim::User, 40), unitSlot40);
    EXPECT_EQ(unit.preset(unitsim::User, 41), Packing::unpack(UnitData::presetBanks()[Bank::User][41]->Data));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][40]->Data, "broken");
    EXPECT_FALSE(BankTransfer::running());
}

TEST_F(BankFlow, PresetWriteDialogIsASheetOfTheMainWindow) {
    MainWindow* main = MainWindow::get();
    ASSERT_NE(main, nullptr);
    PendingRequests::requestWrite(PendingWrite::Preset);
    UnitCodes::requestDump(10, 0, 0);
    ASSERT_TRUE(runUntil([] { return WriteDialog::existing() && WriteDialog::existing()->isVisible(); }, 200));
    WriteDialog* d = WriteDialog::existing();
    EXPECT_EQ(d->parentWidget(), main);
    EXPECT_EQ(d->windowModality(), Qt::WindowModal) << "only the main window's input is held";
    EXPECT_TRUE(d->isWindow());
    d->scl->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete main;
}
