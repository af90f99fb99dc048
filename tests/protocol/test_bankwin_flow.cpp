// The bank windows and the Write dialog against the unit emulator in process:
// whole bank receives and a whole transmit, answers lost, wrong, late or
// slow, a Reset during a transfer, and a write of the edit buffer through
// the dialog.
#include "test_bankwin_bench.h"

#include "NamedSlots.h"

#include "controls/PresetNameField.h"
#include "core/BankTransfer.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "protocol/Packing.h"
#include "protocol/PendingRequests.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <set>

namespace {

using namedslots::slotsNamedIn;

class BankFlow : public BankBench {
protected:
    QElapsedTimer wall;
    std::vector<qint64> requestTimes;  // when each stored-preset request left
    // Runs on each message just before the unit gets it (to change the unit's
    // behaviour at an exact point of a transfer, whatever the machine's speed).
    std::function<void(const std::string&)> beforeUnit;
    // Whether the link loses this message on its way to the unit.
    std::function<bool(const std::string&)> lostOnTheWay;

    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        unit.setOutput([this](const std::string& chunk) { fromUnit(chunk); });
        wall.start();
    }
    // A link that sends an armed message itself as its answer comes from the
    // unit, before the program takes the answer, as the JACK client does.
    bool armingLink = false;
    struct ArmedOnLink {
        bool armed = false, released = false;
        std::vector<std::string> messages;
        Transport::Answer answer;
        int releases = 0;
    } link;
    bool arm(const std::vector<std::string>& m, const Transport::Answer& answer) override {
        if (!armingLink) return false;
        link.armed = true;
        link.released = false;
        link.messages = m;
        link.answer = answer;
        return true;
    }
    bool disarm() override {
        const bool went = link.released;
        link.armed = link.released = false;
        return went;
    }
    static bool answers(const Transport::Answer& a, const std::string& m) {
        if (a.size != 0 && m.size() != a.size) return false;
        for (const auto& [at, value] : a.bytes)
            if (at >= m.size() || static_cast<unsigned char>(m[at]) != value) return false;
        return true;
    }
    // What comes from the unit passes the link on its way to the program.
    void fromUnit(const std::string& chunk) {
        if (link.armed && !link.released && answers(link.answer, chunk)) {
            link.released = true;
            ++link.releases;
            deliverTogether(link.messages);
        }
        MidiInput::receiveChunk(chunk);
    }

    void deliver(const std::string& m) override {
        if (m.size() > 8 && static_cast<unsigned char>(m[8]) == 0x05) requestTimes.push_back(wall.elapsed());
        if (beforeUnit) beforeUnit(m);
        if (lostOnTheWay && lostOnTheWay(m)) {
            sent.push_back(m);
            return;
        }
        BankBench::deliver(m);
    }

    void TearDown() override {
        delete MidiSetupWindow::existing();
        BankBench::TearDown();
    }

    // A transfer's start afresh: the emulator as it starts, the protocol's
    // timers on the clock, both banks of the program empty and, for a
    // transmit, the program's user bank unlike the unit's.
    void freshStart(bool transmit) {
        freshUnit();
        timersOnTheClock();
        emptyBanks();
        if (transmit) ownUserBank();
    }
    // The emulator as it starts (its faults and logs gone), answering the program.
    void freshUnit() {
        unit = unitsim::Unit{7};
        unit.setOutput([this](const std::string& chunk) { fromUnit(chunk); });
    }
    // Both banks of the program empty again, and nothing sent so far.
    void emptyBanks() {
        for (const Bank b : UnitData::kBanks)
            for (int i = 0; i < 100; ++i) UnitData::storePreset(b, i, newPresetRecord());
        sent.clear();
    }
    // The program's user bank holds presets that the unit does not hold.
    void ownUserBank() {
        std::string name;
        for (int i = 0; i < 100; ++i) {
            const std::string data = ownPreset(i, &name);
            UnitData::updatePreset(Bank::User, i, data, name);
        }
    }
    // The open transfer window: the Transmit window for a transmit, else the
    // Receive window.
    static TransferWindow* transferWindow(bool transmit) {
        if (transmit) return TransmitWindow::get();
        return ReceiveWindow::get();
    }
    static bool transferWindowOpen() { return ReceiveWindow::existing() || TransmitWindow::existing(); }
    // How many times each slot was asked for: by a stored-preset request (05)
    // in a receive, by a select (09) in a transmit. Byte 11 is the slot.
    std::vector<int> askedPerSlot(bool transmit) const {
        std::vector<int> asked(100, 0);
        for (const std::string& m : sentWith(transmit ? 0x09 : 0x05))
            if (m.size() > 10 && static_cast<unsigned char>(m[10]) < 100) ++asked[static_cast<unsigned char>(m[10])];
        return asked;
    }
    // A bank of the unit and one of the program, a hex line per preset, to
    // compare after a transfer.
    std::vector<std::string> unitBankHex(int unitBank) const {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) out.push_back(hex(unit.preset(unitBank, i)));
        return out;
    }
    static std::vector<std::string> programBankHex(Bank bank) {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) out.push_back(hex(Packing::unpack(UnitData::presetBanks()[bank][std::size_t(i)]->Data)));
        return out;
    }

    // What a transmit sent: for n = 0 to 99 select n, the identity request
    // right behind it, and dump n; the end fence's request; then, for each,
    // the identity request and the request for user preset n, to read it
    // back, and the end fence's request again; nothing else.
    void expectEachWrittenOnceThenReadBack() const {
        const std::string fence = UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0);
        ASSERT_EQ(sent.size(), 502u);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(sent[3 * i], UnitMsg::SelectPreset(Bank::User, i)) << i;
            EXPECT_EQ(sent[3 * i + 1], UnitMsg::IdentityRequest()) << i;
            EXPECT_EQ(sent[3 * i + 2], UnitMsg::PresetDump(0x02, UnitData::presetBanks()[Bank::User][i]->Data)) << i;
            EXPECT_EQ(sent[301 + 2 * i], UnitMsg::IdentityRequest()) << i;
            EXPECT_EQ(sent[301 + 2 * i + 1], UnitMsg::DumpRequest(5, unitsim::User, i)) << i;
        }
        EXPECT_EQ(sent[300], fence);
        EXPECT_EQ(sent[501], fence);
    }

    // As runTimedUntil, in steps of ms on the clock with no wait between
    // them: for the long transfers of a faulty link, timed by the clock
    // alone. At most maxMs on the clock.
    bool runQuicklyUntil(const std::function<bool()>& done, int64_t maxMs = 3'600'000, int ms = 2) {
        for (int64_t t = 0; t < maxMs && !done(); t += ms) passMs(ms);
        return done();
    }
    // Starts a transfer of the user bank (a transmit, or a receive) with no
    // pause between items, and runs the clock in steps of ms until it has
    // ended or stopped: the window, gone where it closed by itself.
    QPointer<TransferWindow> runUserBankTransfer(bool transmit, int ms = 2) {
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        QPointer<TransferWindow> w = transferWindow(transmit);
        w->StartCom->click();
        EXPECT_TRUE(runQuicklyUntil([&] { return !w || w->StartCom->isEnabled(); }, 3'600'000, ms)) << "the transfer ended";
        return w;
    }
    // What a transfer window's status line says (empty once it is gone).
    template <class W>
    static std::string statusOf(const QPointer<W>& w) { return w ? w->Stat->text().toStdString() : ""; }

    // The slots where the program's bank and the unit's differ, byte for byte.
    std::vector<int> wrongSlots(Bank bank, int unitBank) const {
        std::vector<int> wrong;
        const std::vector<std::string> ours = programBankHex(bank), theirs = unitBankHex(unitBank);
        for (int i = 0; i < 100; ++i)
            if (ours[std::size_t(i)] != theirs[std::size_t(i)]) wrong.push_back(i);
        return wrong;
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
    // What "Midi Setup" says meanwhile: the unit's identity replies to the
    // receive's round trips say it is connected, and nothing else.
    struct Setup : MidiSetupView {
        std::set<std::string> said;
        void showConnectionStatus(const std::string& t) override { said.insert(t); }
    } setup;
    const ScopedView<MidiSetupView> setupReg(setup);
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
        EXPECT_EQ(setup.said, std::set<std::string>{"KuvoCube Connected"});
        EXPECT_EQ(std::count(sent.begin(), sent.end(), UnitMsg::IdentityRequest()), 100) << "one a request, no asking again";
        for (int i = 0; i < 100; ++i) UnitData::storePreset(c.bank, i, newPresetRecord());
    }
}

// With no pause between items, each next item's identity request goes as the
// answer is taken, before the window shows the item as received: what the
// window shows waits for the request, not the other way round.
TEST_F(BankFlow, WithNoPauseTheNextRoundTripBeginsBeforeTheWindowShowsTheItem) {
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    ReceiveWindow* w = ReceiveWindow::get();
    std::vector<int> shownAtIdentity;  // the bar's value as each identity request left
    beforeUnit = [&](const std::string& m) {
        if (m == UnitMsg::IdentityRequest() && ReceiveWindow::existing()) shownAtIdentity.push_back(w->PBar->value());
    };
    w->StartCom->click();
    ASSERT_TRUE(runUntil([] { return ReceiveWindow::existing() == nullptr; }, 20000, 2)) << "receive ended";
    ASSERT_EQ(shownAtIdentity.size(), 100u);
    for (int i = 1; i < 100; ++i) EXPECT_EQ(shownAtIdentity[std::size_t(i)], i - 1) << "identity request " << i;
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
}

// Over a link that sends the armed message itself as its answer comes (the
// request with the identity reply, the next identity request with the
// answer), a whole receive and a whole transmit send what they send over
// any link, each message once, in the same order, and fill or write every
// slot right.
TEST_F(BankFlow, OverALinkThatSendsOnTheAnswerEachMessageGoesOnceInTheUsualOrder) {
    armingLink = true;
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    ReceiveWindow::get()->StartCom->click();
    ASSERT_TRUE(runUntil([] { return ReceiveWindow::existing() == nullptr; }, 20000, 2)) << "receive ended";
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    ASSERT_EQ(sent.size(), 201u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(sent[2 * i], UnitMsg::IdentityRequest()) << i;
        EXPECT_EQ(sent[2 * i + 1], UnitMsg::DumpRequest(5, unitsim::User, i)) << i;
    }
    EXPECT_EQ(sent[200], UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0));
    // Every request, every identity request but the first, and the end
    // fence's request went with the answer before it.
    EXPECT_EQ(link.releases, 200);

    emptyBanks();
    ownUserBank();
    link.releases = 0;
    TransmitWindow::get()->StartCom->click();
    ASSERT_TRUE(runUntil([] { return TransmitWindow::existing() == nullptr; }, 200000, 5)) << "transmit ended";
    expectEachWrittenOnceThenReadBack();
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    // The identity request after each write and each read-back but the
    // last, each read-back's request, and the end fences' requests after
    // the last write and the last read-back.
    EXPECT_EQ(link.releases, 300);
}

// A reply of the wrong length is no answer: the receive asks for the item
// again, and a unit that answers the round trip but never the item right is
// asked kMostRoundTrips times, then the receive stops there; Cancel then
// closes the window as ever.
TEST_F(BankFlow, AReplyAlwaysOfTheWrongLengthIsAskedForAgainUntilTheMostRoundTripsThenTheReceiveStops) {
    timersOnTheClock();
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
    ASSERT_TRUE(runTimedUntil([&] { return w->StartCom->isEnabled(); })) << "the receive stopped";

    EXPECT_EQ(BankTransfer::nextSlot(), 10);
    EXPECT_EQ(w->PBar->value(), 10);
    EXPECT_EQ(w->Stat->text().toStdString(), "The Kuvo Cube did not answer at U-10. The transfer was stopped; Start begins it again.");
    EXPECT_EQ(sentWith(0x05).size(), std::size_t(10 + TransferWait::kMostRoundTrips))
        << "item 10 asked for each round trip, nothing after it";
    EXPECT_EQ(sentWith(0x05).back(), UnitMsg::DumpRequest(5, unitsim::User, 10));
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
    // The late answer makes the receive confirm its slots, on the clock.
    timersOnTheClock();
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
            ASSERT_TRUE(runQuicklyUntil([] { return ReceiveWindow::existing() == nullptr; })) << "user receive ended";
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(UnitData::presetBanks()[Bank::User][i]->Name, unit.presetName(unitsim::User, i)) << "slot " << i;
        } else {
            for (int i = 0; i < 100; ++i) step(5);
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][40]->Data, "kept");
            again->PushButton1->click();
        }
    }
}

// A unit that never answers: the hint stays while the first request's round
// trip waits for the unit's identity reply; the round trip goes
// kSilentRoundTrips times, and then the window says that the unit did not
// answer. No request went out: it waits for the round trip. Cancel closes
// the window.
TEST_F(BankFlow, ReceiveWithoutAnAnswerShowsTheCommunicationHintThenSaysTheUnitDidNotAnswer) {
    timersOnTheClock();
    unit.faults.silent = true;
    BankTransfer::choose(TransferKind::FactoryPresets);
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    for (int i = 0; i < 100; ++i) step(5);
    EXPECT_EQ(w->Stat->text().toStdString(), "Check Kuvo Cube Communication");
    EXPECT_EQ(w->PBar->value(), 0);
    ASSERT_TRUE(runTimedUntil([&] { return w->StartCom->isEnabled(); })) << "the receive stopped";
    EXPECT_EQ(w->Stat->text().toStdString(), "The Kuvo Cube did not answer at F-00. The transfer was stopped; Start begins it again.");
    EXPECT_EQ(sent, std::vector<std::string>(TransferWait::kSilentRoundTrips, UnitMsg::IdentityRequest()));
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
    expectEachWrittenOnceThenReadBack();
    EXPECT_FALSE(BankTransfer::running());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
}

// A unit that acknowledges every write twice: the second acknowledgement
// arrives before the unit's reply to the next write's round trip and starts
// nothing, so the window closes only once all 100 presets have reached the
// unit.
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
    expectEachWrittenOnceThenReadBack();
}

// A unit that never answers: the round trip of the write of preset 0 (its
// select and the identity request) goes kSilentRoundTrips times, then the
// transmit stops; the dump waits for the round trip, so nothing is written.
// Cancel ends the transmit.
TEST_F(BankFlow, SilenceStopsTheTransmitOnceItsFirstRoundTripWentItsTimesAndCancelEndsIt) {
    timersOnTheClock();
    ownUserBank();
    unit.faults.silent = true;
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow* w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runTimedUntil([&] { return w->StartCom->isEnabled(); })) << "the transmit stopped";
    EXPECT_EQ(unit.writes(), 0);
    std::vector<std::string> roundTrips;
    for (int i = 0; i < TransferWait::kSilentRoundTrips; ++i) {
        roundTrips.push_back(UnitMsg::SelectPreset(Bank::User, 0));
        roundTrips.push_back(UnitMsg::IdentityRequest());
    }
    EXPECT_EQ(sent, roundTrips);
    EXPECT_EQ(w->nextPreset, 1);
    EXPECT_EQ(w->PBar->value(), 1);
    EXPECT_EQ(w->Stat->text().toStdString(), "The Kuvo Cube did not answer at U-00. The transfer was stopped; Start begins it again.");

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

// Cancel while the dump of preset 2 waits out its pause: that write
// completes, no other starts, and the presets written are read back before
// the window closes.
TEST_F(BankFlow, CancelDuringAWritesPauseFinishesThatWriteReadsBackWhatWasWrittenAndStartsNoOther) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        const std::string data = ownPreset(i, &name);
        UnitData::updatePreset(Bank::User, i, data, name);
    }
    BankTransfer::choose(TransferKind::UserPresets);
    QPointer<TransmitWindow> w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runUntil([&] { return w->nextPreset == 3 && Transport::pending() == 1; }, 2000, 5));
    ASSERT_EQ(sentWith(0x09).size(), 3u) << "preset 2: its select has left, its dump waits for the pause";
    ASSERT_EQ(sentWith(0x02).size(), 2u);
    w->PushButton1->click();  // the window takes input during the pause
    EXPECT_EQ(TransmitWindow::existing(), w) << "open while what was written is read back";
    ASSERT_TRUE(runUntil([&] { return !w; }, 2000, 50)) << "the window closed once all was read back";
    EXPECT_EQ(unit.writes(), 3) << "the write under way completes";
    EXPECT_EQ(unit.preset(unitsim::User, 2), Packing::unpack(UnitData::presetBanks()[Bank::User][2]->Data));
    EXPECT_EQ(sentWith(0x09).size(), 3u) << "its acknowledgement starts no other write";
    EXPECT_EQ(sentWith(0x05), (std::vector<std::string>{UnitMsg::DumpRequest(5, unitsim::User, 0),
                                                         UnitMsg::DumpRequest(5, unitsim::User, 1),
                                                         UnitMsg::DumpRequest(5, unitsim::User, 2)}));
    for (int i = 0; i < 40; ++i) step(50);
    EXPECT_EQ(sentWith(0x05).size(), 3u) << "nothing more after the close";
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

// ---- Answers lost or late, a Reset during a transfer ------------------------

// A MIDI link loses one answer of the unit (a stored preset, or the
// acknowledgement of a write): the transfer asks for that item once more
// after its wait, and the whole bank comes over, each item in its own slot.
// Nothing else is asked for twice: a round trip made again makes no slot
// doubtful.
TEST_F(BankFlow, AnAnswerLostOnTheWayIsAskedForOnceMoreAndTheWholeBankComesOver) {
    struct Case {
        const char* what;
        TransferKind kind;
        bool transmit;
        int reply;  // the command byte of the replies counted
        int lost;   // which of them is lost, from 1
    };
    const Case cases[] = {
        {"user receive, the answer for U-17 lost", TransferKind::UserPresets, false, 0x02, 18},
        {"factory receive, the answer for F-00 lost", TransferKind::FactoryPresets, false, 0x02, 1},
        {"transmit, the acknowledgement of U-06 lost", TransferKind::UserPresets, true, 0x11, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        unit.faults.onlyCommands = {c.reply};
        unit.faults.dropFrom = c.lost;
        BankTransfer::choose(c.kind);
        BankTransfer::setReceiveInterval(0);
        transferWindow(c.transmit)->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); })) << "the transfer ended";

        std::vector<int> once(100, 1);
        once[std::size_t(c.lost - 1)] = 2;
        EXPECT_EQ(askedPerSlot(c.transmit), once);
        if (c.transmit) {
            EXPECT_EQ(unitBankHex(unitsim::User), programBankHex(Bank::User));
            EXPECT_EQ(unit.writes(), 101);
        } else {
            const bool user = c.kind == TransferKind::UserPresets;
            EXPECT_EQ(programBankHex(user ? Bank::User : Bank::Factory), unitBankHex(user ? unitsim::User : unitsim::Factory));
        }
        EXPECT_FALSE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    }
}

// An answer lost again and again on the way: the transfer asks for the item
// as often as it takes while the unit answers the round trips, and the whole
// bank comes over, each item in its own slot.
TEST_F(BankFlow, AnAnswerLostAgainAndAgainIsAskedForUntilItComes) {
    struct Case {
        const char* what;
        bool transmit;
        int reply;  // the command byte of the replies counted
        int lost;   // the first of them lost, from 1
        int times;  // how many in a row are lost
    };
    const Case cases[] = {
        {"user receive, the answer for U-17 lost 3 times", false, 0x02, 18, 3},
        {"transmit, the acknowledgement of U-06 lost 4 times", true, 0x11, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        unit.faults.onlyCommands = {c.reply};
        unit.faults.dropFrom = c.lost;
        unit.faults.dropCount = c.times;
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        transferWindow(c.transmit)->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); })) << "the transfer ended";
        std::vector<int> asked(100, 1);
        asked[std::size_t(c.lost - 1)] = c.times + 1;
        EXPECT_EQ(askedPerSlot(c.transmit), asked);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    }
}

// The unit falls silent at an item while the MIDI client says, with every
// message sent, that it may have lost something: the round trips made again
// after those marks hear nothing of the unit either, and the transfer stops
// there and says so, however often the marks come.
TEST_F(BankFlow, AUnitFallenSilentOnALinkThatMarksLossesAllTheTimeStopsTheTransfer) {
    struct Case {
        const char* what;
        bool transmit;
        const char* notice;
    };
    const Case cases[] = {
        {"user receive at U-17", false, "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again."},
        {"transmit at U-17", true,
         "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again. "
         "U-00 to U-16 may not hold what was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        const std::string first =
            c.transmit ? UnitMsg::SelectPreset(Bank::User, 17) : UnitMsg::DumpRequest(5, unitsim::User, 17);
        bool fell = false;
        beforeUnit = [&](const std::string& m) {
            if (m == first) fell = unit.faults.silent = true;
            if (fell) MidiInput::receivePossibleLoss();
        };
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        QPointer<TransferWindow> w = transferWindow(c.transmit);
        w->StartCom->click();
        ASSERT_TRUE(runTimedUntil([&] { return !w || w->StartCom->isEnabled(); })) << "the transfer stopped";
        ASSERT_TRUE(w);
        EXPECT_EQ(statusOf(w), c.notice);
        EXPECT_FALSE(BankTransfer::running());
        beforeUnit = nullptr;
        delete w;
    }
}

// The unit falls silent at an item: once kSilentRoundTrips round trips in a
// row brought nothing (a receive's first round trip for the item heard the
// identity reply, and counts for nothing), the transfer stops where it was,
// the window stays open saying so (a transmit naming the presets it wrote
// and could not read back; a receive whose pass brought a late copy before,
// the slots it filled, unconfirmed), and a late answer lands nowhere. Start
// then begins the transfer again, and it ends whole.
TEST_F(BankFlow, AUnitFallenSilentStopsTheTransferWhereItWasAndStartBeginsItAgain) {
    struct Case {
        const char* what;
        bool transmit;
        int item;
        const char* notice;
        int repeated;  // which stored preset reply of the pass comes twice, from 1 (0: none)
    };
    const Case cases[] = {
        {"user receive at U-17", false, 17, "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again.", 0},
        {"transmit at U-06", true, 6,
         "The Kuvo Cube did not answer at U-06. The transfer was stopped; Start begins it again. "
         "U-00 to U-05 may not hold what was written.", 0},
        {"user receive at U-30, after a copy of U-04's answer", false, 30,
         "The Kuvo Cube did not answer at U-30. The transfer was stopped; Start begins it again. "
         "U-00 to U-29 may not hold the Kuvo Cube's presets.", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        if (c.repeated) {
            unit.faults.onlyCommands = {0x02};
            unit.faults.repeatFrom = c.repeated;
        }
        if (!c.transmit) {
            Selection::selectPreset(40);
            UnitData::updatePreset(Bank::User, 40, "kept", "");
        }
        // Silent from the item's first message on.
        const std::string first = c.transmit ? UnitMsg::SelectPreset(Bank::User, c.item)
                                             : UnitMsg::DumpRequest(5, unitsim::User, c.item);
        bool fell = false;
        beforeUnit = [&](const std::string& m) {
            if (!fell && m == first) fell = unit.faults.silent = true;
        };
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        TransferWindow* w = transferWindow(c.transmit);
        w->StartCom->click();
        ASSERT_TRUE(runTimedUntil([&] { return w->StartCom->isEnabled(); })) << "the transfer stopped";

        EXPECT_EQ(w->Stat->text().toStdString(), c.notice);
        EXPECT_TRUE(w->isVisible());
        // For review: the window saying where the transfer stopped.
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            w->grab().save(QDir(dir).filePath(c.transmit ? "transmit-stopped.png" : "receive-stopped.png"));
        EXPECT_FALSE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::kind(), TransferKind::UserPresets) << "the window keeps its bank for Start";
        std::vector<int> asked(100, 0);
        std::fill_n(asked.begin(), c.item, 1);
        // A receive's request for the item went before the unit fell silent,
        // and goes again only behind an identity reply, which never came.
        asked[std::size_t(c.item)] = c.transmit ? TransferWait::kSilentRoundTrips : 1;
        EXPECT_EQ(askedPerSlot(c.transmit), asked);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), UnitMsg::IdentityRequest()),
                  c.item + (c.transmit ? 0 : 1) + TransferWait::kSilentRoundTrips)
            << "a round trip each for the items before, then for the item the one the unit answered, if any, "
               "and those that heard nothing";
        const size_t sentAtTheStop = sent.size();
        // The unit answers again, seconds late: its answer fills no slot and
        // starts nothing.
        for (int i = 0; i < 100; ++i) {
            step(50);
            runDueTimers();
        }
        unit.faults.silent = false;
        unit.sendChunk(unitsim::msg::identityReply());
        unit.sendChunk(c.transmit ? unitsim::msg::writeAck() : unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, c.item)));
        for (int i = 0; i < 200; ++i) {
            step(50);
            runDueTimers();
        }
        EXPECT_EQ(sent.size(), sentAtTheStop);
        if (!c.transmit) {
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][40]->Data, "kept") << "the current preset";
            for (int i = c.item; i < 100; ++i)
                EXPECT_TRUE(i == 40 || UnitData::presetBanks()[Bank::User][i]->Data.empty()) << i;
        }

        sent.clear();
        beforeUnit = nullptr;
        w->StartCom->click();
        EXPECT_FALSE(w->StartCom->isEnabled());
        EXPECT_EQ(w->PBar->value(), c.transmit ? 1 : 0);
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); })) << "the transfer begun again ended";
        EXPECT_EQ(askedPerSlot(c.transmit), std::vector<int>(100, 1));
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    }
}

// The unit's answer comes, but later than the wait: the item is asked for
// once more, and both answers come. The first, owed to the round trip made
// before, comes before the identity reply of the one made again and fills
// nothing; the second fills the item's slot and no other. Nothing came that
// the round trips do not account for: no slot is read again.
TEST_F(BankFlow, AnAnswerLaterThanTheWaitFillsItsOwnSlotAndNoOther) {
    timersOnTheClock();
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    int asked = 0;
    beforeUnit = [this, &asked](const std::string& m) {
        const bool first17 = m == UnitMsg::DumpRequest(5, unitsim::User, 17) && ++asked == 1;
        unit.faults.slowReply = first17 ? 6.0 : 0.0;
    };
    ReceiveWindow::get()->StartCom->click();
    ASSERT_TRUE(runTimedUntil([] { return ReceiveWindow::existing() == nullptr; })) << "the receive ended";
    EXPECT_EQ(asked, 2) << "once, once more after the wait";
    EXPECT_EQ(programBankHex(Bank::User), unitBankHex(unitsim::User));
}

// A slow unit is waited for. Its every answer taking 1.5 s, each transfer
// finishes asking for each item once; an answer that comes near the end of
// the wait, followed by the receive's longest pause, is not asked for again
// either.
TEST_F(BankFlow, ASlowUnitIsWaitedForAndAskedForEachItemOnce) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshStart(transmit);
        unit.faults.slowReply = 1.5;
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        transferWindow(transmit)->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); }, 20000, 100)) << "the transfer ended";
        EXPECT_EQ(askedPerSlot(transmit), std::vector<int>(100, 1));
        if (transmit)
            EXPECT_EQ(unitBankHex(unitsim::User), programBankHex(Bank::User));
        else
            EXPECT_EQ(programBankHex(Bank::User), unitBankHex(unitsim::User));
    }

    SCOPED_TRACE("answers after 4.5 s, pauses of a second");
    freshUnit();
    timersOnTheClock();
    emptyBanks();
    unit.faults.slowReply = 4.5;
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(100);
    ReceiveWindow* w = ReceiveWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runTimedUntil([] { return BankTransfer::nextSlot() == 4; }, 20000, 100)) << "four presets came";
    const std::vector<int> asked = askedPerSlot(false);
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 4), std::vector<int>(4, 1));
    w->PushButton1->click();
}

// A link that delivers an answer twice, the copy at once or a while later
// (as an asynchronous JACK server does when the unit's client is late for its
// cycle): a copy comes while no request waits for it, or before the unit
// has answered the round trip of the request after it, and fills no slot.
// Every item fills its own slot; each preset is written once (what a receive
// asks for besides confirms the slots of its irregular pass).
TEST_F(BankFlow, AnAnswerThatComesTwiceFillsOnlyItsOwnSlot) {
    struct Case {
        const char* what;
        TransferKind kind;
        bool transmit;
        std::vector<int> only;  // the replies repeated, by command byte (none: every reply)
        int from;               // the first one repeated, from 1 (0: every one)
        double gap;             // seconds from a reply to its copy
    };
    const Case cases[] = {
        {"user receive, every answer twice", TransferKind::UserPresets, false, {0x02}, 0, 0.0},
        {"user receive, every answer twice, the copy 0.1 s later", TransferKind::UserPresets, false, {0x02}, 0, 0.1},
        {"factory receive, every reply twice", TransferKind::FactoryPresets, false, {}, 0, 0.0},
        {"user receive, the answer for U-00 twice", TransferKind::UserPresets, false, {0x02}, 1, 0.0},
        {"transmit, every reply twice", TransferKind::UserPresets, true, {}, 0, 0.0},
        {"transmit, every acknowledgement twice, the copy 0.5 s later", TransferKind::UserPresets, true, {0x11}, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        unit.faults.onlyCommands = c.only;
        unit.faults.repeatAll = c.from == 0;
        unit.faults.repeatFrom = c.from;
        unit.faults.repeatGap = c.gap;
        BankTransfer::choose(c.kind);
        BankTransfer::setReceiveInterval(0);
        transferWindow(c.transmit)->StartCom->click();
        ASSERT_TRUE(runQuicklyUntil([] { return !transferWindowOpen(); })) << "the transfer ended";

        if (c.transmit) {
            EXPECT_EQ(askedPerSlot(c.transmit), std::vector<int>(100, 1));
        }
        const bool user = c.kind == TransferKind::UserPresets;
        EXPECT_EQ(wrongSlots(user ? Bank::User : Bank::Factory, user ? unitsim::User : unitsim::Factory), std::vector<int>{});
    }
}

// The unit answers the request for U-17 later than the transfer waits for a
// unit that answers nothing, in order (as a slow cable would, every reply
// after it waiting behind it): the receive stops at U-17, and Start is
// pressed again before that answer comes or after it. Whatever was asked before Start fills no slot:
// the whole bank comes over, each preset in its own slot.
TEST_F(BankFlow, ALateAnswerToAReceiveThatStoppedFillsNoSlotOfTheNextOne) {
    // The item's first round trip has its identity reply; the silent ones
    // follow, each waiting out its time.
    const double kPastTheSilence = UnitLink::kAnswerWaitMs / 1000.0 * (TransferWait::kSilentRoundTrips + 1) + 1.0;
    for (const bool beforeTheLateAnswer : {true, false}) {
        SCOPED_TRACE(beforeTheLateAnswer ? "Start before the late answer came" : "Start after the late answer came");
        freshUnit();
        timersOnTheClock();
        emptyBanks();
        int64_t askedFor17 = -1;  // when the unit first had the request for U-17
        int answersFor17 = 0;     // the unit's answers holding U-17 so far
        bool startedAgain = false;
        const std::string answer17 = unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, 17));
        unit.setOutput([&](const std::string& chunk) {
            answersFor17 += chunk == answer17;
            MidiInput::receiveChunk(chunk);
        });
        beforeUnit = [&](const std::string& m) {
            const bool slot17 = m == UnitMsg::DumpRequest(5, unitsim::User, 17) && !startedAgain;
            if (slot17 && askedFor17 < 0) askedFor17 = clock.nowMs();
            unit.faults.slowReply = slot17 ? kPastTheSilence : 0.0;
        };
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        ReceiveWindow* w = ReceiveWindow::get();
        w->StartCom->click();
        ASSERT_TRUE(runTimedUntil([&] { return w->StartCom->isEnabled(); })) << "the receive stopped";
        EXPECT_EQ(w->Stat->text().toStdString(), "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again.");
        ASSERT_GE(askedFor17, 0);
        if (beforeTheLateAnswer) {
            EXPECT_EQ(answersFor17, 0);
        } else {
            ASSERT_TRUE(runTimedUntil([&] { return answersFor17 > 0; })) << "the late answer came";
        }

        sent.clear();
        startedAgain = true;
        w->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return ReceiveWindow::existing() == nullptr; })) << "the receive begun again ended";
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        // The late answer coming into the receive begun again makes it
        // confirm each slot.
        EXPECT_EQ(askedPerSlot(false), std::vector<int>(100, beforeTheLateAnswer ? 2 : 1));
        beforeUnit = nullptr;
        freshUnit();
    }
}

// A link that loses selects, dumps, identity requests, identity replies and
// acknowledgements, some of them twice in a row, while the unit answers
// what reaches it: the transmit goes on to its end, reads back what it
// wrote, writes again what went into the wrong slot, and the unit ends
// with every preset in its own slot.
TEST_F(BankFlow, ATransmitOverALinkThatLosesMessagesEachWayEndsWithEverySlotRight) {
    timersOnTheClock();
    ownUserBank();
    const auto dumpOf = [](int n) { return UnitMsg::PresetDump(0x02, UnitData::presetBanks()[Bank::User][n]->Data); };
    std::set<std::string> lostOnce;  // what was lost already, lost only once
    int identityRequests = 0;
    lostOnTheWay = [&](const std::string& m) {
        identityRequests += m == UnitMsg::IdentityRequest();
        const bool lose = m == UnitMsg::SelectPreset(Bank::User, 7) || m == UnitMsg::SelectPreset(Bank::User, 31) ||
                          m == dumpOf(20) || (m == UnitMsg::IdentityRequest() && identityRequests == 50);
        return lose && lostOnce.insert(m + std::to_string(identityRequests == 50)).second;
    };
    // Two acknowledgements in a row, the 48th and 49th, never leave the unit;
    // nor does its 70th identity reply.
    unit.faults.onlyCommands = {0x11};
    unit.faults.dropFrom = 48;
    unit.faults.dropCount = 2;
    int replies = 0;
    unit.setOutput([&](const std::string& chunk) {
        if (chunk == unitsim::msg::identityReply() && ++replies == 70) return;
        fromUnit(chunk);
    });
    BankTransfer::choose(TransferKind::UserPresets);
    QPointer<TransmitWindow> w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runTimedUntil([&] { return !w || w->StartCom->isEnabled(); })) << "the transmit ended";
    EXPECT_FALSE(w) << "the transmit stopped: " << (w ? w->Stat->text().toStdString() : "");
    EXPECT_EQ(lostOnce.size(), 4u);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    EXPECT_FALSE(BankTransfer::running());
}

// The MIDI client says it may have lost what came from the unit where the
// link lost an answer (the stored preset of U-17, the acknowledgement of
// U-06): the transfer asks for that item again soon after, not once its
// whole wait is over, and the whole bank comes over. A busy link that loses
// an answer again and again, saying so each time, more often than an item's
// round trips that wait out their time may be, does not make the transfer
// give up on a unit that answers every round trip: it asks until the answer
// comes.
TEST_F(BankFlow, AnAnswerTheLinkSaysItMayHaveLostIsAskedForAgainWithoutWaitingOutItsTime) {
    struct Case {
        const char* what;
        bool transmit;
        int item;
        int losses;  // how many times in a row its answer is lost
    };
    constexpr int kMany = TransferWait::kMostRoundTrips + 2;
    const Case cases[] = {
        {"user receive, the answer for U-17", false, 17, 1},
        {"transmit, the acknowledgement of U-06", true, 6, 1},
        {"user receive, the answer for U-26, lost again and again", false, 26, kMany},
        {"transmit, the acknowledgement of U-26, lost again and again", true, 26, kMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(c.transmit);
        const std::string asking =
            c.transmit ? UnitMsg::SelectPreset(Bank::User, c.item) : UnitMsg::DumpRequest(5, unitsim::User, c.item);
        std::vector<int64_t> askedAt;
        beforeUnit = [&](const std::string& m) {
            if (m == asking) askedAt.push_back(clock.nowMs());
        };
        const std::string answer =
            c.transmit ? unitsim::msg::writeAck() : unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, c.item));
        int answers = 0, lost = 0;
        unit.setOutput([&](const std::string& chunk) {
            // Every acknowledgement is alike: U-06's first is the 7th.
            if (chunk == answer && ++answers >= (c.transmit ? c.item + 1 : 1) && lost < c.losses) {
                ++lost;
                MidiInput::receivePossibleLoss();
                return;
            }
            fromUnit(chunk);
        });
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        transferWindow(c.transmit)->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); }, 20000, 10))
            << "the transfer ended: " << (ReceiveWindow::existing()    ? statusOf(QPointer(ReceiveWindow::existing()))
                                          : TransmitWindow::existing() ? statusOf(QPointer(TransmitWindow::existing()))
                                                                       : std::string());
        EXPECT_EQ(lost, c.losses);
        ASSERT_GE(askedAt.size(), 2u);
        EXPECT_LT(askedAt[1] - askedAt[0], UnitLink::kAnswerWaitMs / 2) << "asked again only once its wait was over";
        std::vector<int> asked(100, 1);
        asked[std::size_t(c.item)] = 1 + c.losses;
        EXPECT_EQ(askedPerSlot(c.transmit), asked);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        beforeUnit = nullptr;
    }
}

// The MIDI client says it may have lost something right before or right
// after each message of the unit, and nothing was lost: no round trip is
// made again, however the marks fall (a transmit's dump waiting out its
// pause when one comes included): each preset is written once. A mark
// makes no slot doubtful where every answer came where its round trip
// waited for it: nothing is read twice.
TEST_F(BankFlow, MarksOfAPossibleLossWhereNothingWasLostMakeNoRoundTripAgain) {
    struct Case {
        const char* what;
        bool transmit;
        bool before;  // the mark comes before the message, else after it
        bool armed;   // over a link that sends an armed message on its answer
    };
    const Case cases[] = {
        {"receive, marks before", false, true, false},
        {"receive, marks after", false, false, false},
        {"receive, marks after, armed", false, false, true},
        {"transmit, marks before", true, true, false},
        {"transmit, marks after", true, false, false},
        {"transmit, marks after, armed", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        armingLink = c.armed;
        freshStart(c.transmit);
        unit.setOutput([&](const std::string& chunk) {
            if (c.before) MidiInput::receivePossibleLoss();
            fromUnit(chunk);
            if (!c.before) MidiInput::receivePossibleLoss();
        });
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        transferWindow(c.transmit)->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); }, 20000, 10)) << "the transfer ended";
        EXPECT_EQ(askedPerSlot(c.transmit), std::vector<int>(100, 1));
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    }
    armingLink = false;
}

// After one lost answer, presets equal to the one asked for again are each
// asked for once: answers are told apart by when they come, not by what
// they hold.
TEST_F(BankFlow, PresetsEqualToOneAskedForAgainAreEachAskedForOnce) {
    timersOnTheClock();
    for (int i = 18; i < 28; ++i) unit.setPreset(unitsim::User, i, unit.preset(unitsim::User, 17));
    unit.faults.onlyCommands = {0x02};
    unit.faults.dropFrom = 18;  // the answer for U-17
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    ReceiveWindow::get()->StartCom->click();
    ASSERT_TRUE(runTimedUntil([] { return ReceiveWindow::existing() == nullptr; })) << "the receive ended";
    std::vector<int> once(100, 1);
    once[17] = 2;
    EXPECT_EQ(askedPerSlot(false), once);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
}

// The acknowledgements of the write of U-17 come late, the first after the
// write was sent again; the link loses the write of U-18 on its way. No
// acknowledgement of an earlier write counts for U-18: it is written again
// after its wait, and the unit ends with the whole bank.
TEST_F(BankFlow, ALateAcknowledgementCountsForNoLaterWrite) {
    timersOnTheClock();
    ownUserBank();
    int selected = -1, dumpsOf17 = 0;
    bool lost18 = false;
    beforeUnit = [&](const std::string& m) {
        if (m.size() > 10 && static_cast<unsigned char>(m[8]) == 0x09) selected = static_cast<unsigned char>(m[10]);
        const bool of17 = selected == 17 && m.size() > 8 && static_cast<unsigned char>(m[8]) == 0x02;
        if (of17) ++dumpsOf17;
        unit.faults.slowReply = !of17 ? 0.0 : dumpsOf17 == 1 ? 6.0 : 3.0;
    };
    lostOnTheWay = [&](const std::string& m) {
        if (lost18 || selected != 18 || m.size() <= 8 || static_cast<unsigned char>(m[8]) != 0x02) return false;
        return lost18 = true;
    };
    BankTransfer::choose(TransferKind::UserPresets);
    TransmitWindow::get()->StartCom->click();
    ASSERT_TRUE(runTimedUntil([] { return TransmitWindow::existing() == nullptr; })) << "the transmit ended";
    EXPECT_TRUE(lost18);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    std::vector<int> once(100, 1);
    once[17] = once[18] = 2;
    EXPECT_EQ(askedPerSlot(true), once);
}

// The link loses a message on its way to the unit during a transmit: the
// select of U-34 (the unit then writes that preset into the slot it had
// selected, U-33, and acknowledges it), or the dump of U-60. Every preset
// written is read back once all are written, and what the unit does not hold
// as written is written again: the unit ends with the whole bank.
TEST_F(BankFlow, ATransmitWritesAgainWhatTheUnitDoesNotHoldAsWritten) {
    struct Case {
        const char* what;
        int command;  // of the message lost
        int slot;     // of the write it belongs to
    };
    const Case cases[] = {{"the select of U-34 lost", 0x09, 34}, {"the dump of U-60 lost", 0x02, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshUnit();
        timersOnTheClock();
        emptyBanks();
        ownUserBank();
        int selected = -1;
        bool lost = false;
        beforeUnit = [&](const std::string& m) {
            if (m.size() > 10 && static_cast<unsigned char>(m[8]) == 0x09) selected = static_cast<unsigned char>(m[10]);
        };
        lostOnTheWay = [&](const std::string& m) {
            if (lost || selected != c.slot || m.size() <= 8 || static_cast<unsigned char>(m[8]) != c.command) return false;
            return lost = true;
        };
        BankTransfer::choose(TransferKind::UserPresets);
        TransmitWindow::get()->StartCom->click();
        ASSERT_TRUE(runTimedUntil([] { return TransmitWindow::existing() == nullptr; })) << "the transmit ended";
        EXPECT_TRUE(lost);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        lostOnTheWay = nullptr;
        beforeUnit = nullptr;
    }
}

// Every select of U-34 is lost on the way (alone: its identity request
// arrives): its write goes into U-33 each time. Written again once and still
// not held as written, the transmit stops and says which presets the unit
// does not hold as written; the window waits for Start.
TEST_F(BankFlow, ATransmitTheUnitDoesNotKeepAsWrittenStopsSayingWhere) {
    timersOnTheClock();
    ownUserBank();
    lostOnTheWay = [](const std::string& m) { return m == UnitMsg::SelectPreset(Bank::User, 34); };
    BankTransfer::choose(TransferKind::UserPresets);
    QPointer<TransmitWindow> w = TransmitWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runTimedUntil([&] { return !w || w->StartCom->isEnabled(); })) << "the transmit ended";
    ASSERT_TRUE(w) << "the window closed as if the transmit were done";
    EXPECT_EQ(w->Stat->text().toStdString(),
              "The Kuvo Cube did not keep the presets written to U-33 and U-34. The transfer was stopped; Start begins "
              "it again.");
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("transmit-not-kept.png"));
    EXPECT_FALSE(BankTransfer::running());
    std::vector<int> asked(100, 1);
    asked[33] = asked[34] = 2;
    EXPECT_EQ(askedPerSlot(true), asked);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), (std::vector<int>{33, 34}));
}

// A transfer that waits for an answer is cancelled, or stopped by a scan of
// the MIDI ports: its wait ends with it, so nothing more goes to the unit
// however long the program runs on, and a stopped window keeps saying why it
// stopped.
TEST_F(BankFlow, ATransferCancelledOrStoppedWhileItWaitsSendsNothingMore) {
    struct Case {
        const char* what;
        bool transmit;
        bool cancel;  // Cancel, else a scan of the MIDI ports
        bool armed;   // over a link that sends an armed message on its answer
    };
    const Case cases[] = {
        {"receive cancelled", false, true, false},
        {"transmit cancelled", true, true, false},
        {"receive stopped by a port scan", false, false, false},
        {"transmit stopped by a port scan", true, false, false},
        {"receive cancelled, its next message armed", false, true, true},
        {"transmit stopped by a port scan, its next message armed", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        armingLink = c.armed;
        freshStart(c.transmit);
        // The unit answers every identity request; its answers to the
        // transfer's requests are lost.
        unit.faults.onlyCommands = {c.transmit ? 0x11 : 0x02};
        unit.faults.dropFrom = 1;
        unit.faults.dropCount = 1000;
        BankTransfer::choose(TransferKind::UserPresets);
        TransferWindow* w = transferWindow(c.transmit);
        w->StartCom->click();
        ASSERT_TRUE(runTimedUntil([&] { return askedPerSlot(c.transmit)[0] == 1; }, 200, 5)) << "item 0 asked for";
        for (int i = 0; i < 100; ++i) step(5);  // a write's dump has left too
        ASSERT_EQ(Transport::pending(), 0u);
        if (c.armed) {
            ASSERT_TRUE(link.armed) << "nothing armed as the transfer stopped";
        }
        // A transmit cancelled reads back what it wrote, U-00, and then
        // closes; one stopped names what it could not read back.
        const std::string stopped = std::string("The MIDI ports were reset (Midi Setup) at U-00. The transfer was "
                                                "stopped; Start begins it again.") +
                                    (c.transmit ? " U-00 may not hold what was written." : "");
        if (c.cancel) {
            w->PushButton1->click();
            if (c.transmit) {
                ASSERT_TRUE(runTimedUntil([] { return !transferWindowOpen(); }, 200, 5)) << "the window closed";
                EXPECT_EQ(sentWith(0x05), std::vector<std::string>{UnitMsg::DumpRequest(5, unitsim::User, 0)});
            }
        } else {
            BankTransfer::notePortScan();
            EXPECT_EQ(w->Stat->text().toStdString(), stopped);
        }
        const size_t before = sent.size();
        const int writes = unit.writes();
        for (int i = 0; i < 300; ++i) {
            step(50);
            runDueTimers();
        }
        EXPECT_EQ(sent.size(), before) << "nothing sent after the transfer ended";
        EXPECT_EQ(unit.writes(), writes);
        if (c.armed) {
            // The answers that would have released what was armed come late:
            // nothing was left armed on the link.
            EXPECT_FALSE(link.armed);
            for (const std::string& late : {unitsim::msg::identityReply(), unitsim::msg::writeAck(),
                                            unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, 0))})
                fromUnit(late);
            EXPECT_EQ(sent.size(), before) << "an armed message went after the transfer ended";
        }
        if (!c.cancel) {
            EXPECT_EQ(w->Stat->text().toStdString(), stopped);
        }
        closeAllWindows();
    }
}

// Reset in "Midi Setup" while a transfer runs: the connection it used is
// gone, so it stops where it was, and the window says so and waits for
// Start, which begins the transfer again.
TEST_F(BankFlow, AResetInMidiSetupStopsARunningTransferAndTheWindowSaysSo) {
    MidiPorts::clientFactory = MidiLoopback::newClient;
    MidiSetupWindow* setup = MidiSetupWindow::get();
    ASSERT_NE(setup, nullptr);
    // What the program sends still reaches the emulator here, on the test's clock.
    Transport::setSink(this);
    Transport::setScheduler(&clock);
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshUnit();
        emptyBanks();
        if (transmit) ownUserBank();
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        TransferWindow* w = transferWindow(transmit);
        w->StartCom->click();
        ASSERT_TRUE(runUntil([&] { return askedPerSlot(transmit)[10] == 1; }, 20000, 50)) << "item 10 asked for";
        setup->Reset1->click();

        EXPECT_EQ(w->Stat->text().toStdString(),
                  std::string("The MIDI ports were reset (Midi Setup) at U-10. The transfer was stopped; Start begins it "
                              "again.") +
                      (transmit ? " U-00 to U-09 may not hold what was written." : ""));
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            w->grab().save(QDir(dir).filePath(transmit ? "transmit-reset.png" : "receive-reset.png"));
        EXPECT_TRUE(w->StartCom->isEnabled());
        EXPECT_FALSE(BankTransfer::running());
        EXPECT_EQ(BankTransfer::kind(), TransferKind::UserPresets);
        for (int i = 0; i < 40; ++i) step(50);
        EXPECT_EQ(askedPerSlot(transmit)[11], 0) << "nothing after item 10";
        EXPECT_TRUE(transmit ? TransmitWindow::existing() != nullptr : ReceiveWindow::existing() != nullptr);

        sent.clear();
        w->StartCom->click();
        ASSERT_TRUE(runUntil([] { return !transferWindowOpen(); }, 20000, 50)) << "the transfer begun again ended";
        EXPECT_EQ(askedPerSlot(transmit), std::vector<int>(100, 1));
        if (transmit)
            EXPECT_EQ(unitBankHex(unitsim::User), programBankHex(Bank::User));
        else
            EXPECT_EQ(programBankHex(Bank::User), unitBankHex(unitsim::User));
    }
}

// Every reply of the unit comes twice, the copy 5 ms to 3 s after it: in
// order (later replies wait behind it), or after newer replies, as a link
// that brings a copy late and out of order does; with some replies lost
// besides. A late identity reply then a late copy of an answer are taken
// for the next item's, and each answer after them one item late, with
// nothing else out of place: the end fence finds the pass irregular and
// each slot is confirmed on its own, on a link quiet for longer than the
// copies have come late. Up to 2 s late, a receive fills every slot with its
// own preset, a transmit leaves the unit holding each preset as written,
// writing none of them again, and neither stops. Copies later than the
// longest quiet the transfer waits for may stop it: it then names the slots
// it could not confirm, and every slot it does not name is right. Both ends
// move in steps of 5 ms, as a JACK server's periods, so that a copy that is
// not a whole number of steps late falls among the newer replies.
TEST_F(BankFlow, RepliesComingTwiceLateOrAfterNewerOnesLeaveEverySlotRight) {
    struct Case {
        double gap;          // seconds from a reply to its copy
        bool overtaken;      // the copy comes after newer replies
        double lostPercent;  // of the replies, lost on the way
    };
    const Case cases[] = {{0.005, false, 0}, {0.007, true, 0}, {0.013, true, 0}, {0.02, false, 0}, {0.027, true, 0},
                          {0.033, true, 0},  {0.046, true, 0}, {0.05, false, 0}, {0.027, true, 3}, {0.2, true, 0},
                          {0.5, true, 0},    {1.0, true, 0},   {0.5, true, 3},   {2.0, true, 0},  {3.0, true, 0}};
    for (const bool transmit : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (transmit ? "transmit" : "receive") << ", copies " << c.gap * 1000
                                              << " ms late" << (c.overtaken ? ", after newer replies" : ", in order")
                                              << ", " << c.lostPercent << "% lost");
            freshStart(transmit);
            unit.faults.repeatAll = true;
            unit.faults.repeatGap = c.gap;
            unit.faults.repeatOvertaken = c.overtaken;
            unit.faults.dropPercent = c.lostPercent;
            QPointer<TransferWindow> w = runUserBankTransfer(transmit, 5);
            const std::vector<int> wrong = wrongSlots(Bank::User, unitsim::User);
            if (c.gap * 1000 > TransferWait::kMostSettleMs && w) {
                // Stopped: it names every slot that may be wrong.
                const std::set<int> named = slotsNamedIn(statusOf(w));
                EXPECT_FALSE(named.empty()) << statusOf(w);
                for (const int n : wrong) EXPECT_TRUE(named.count(n)) << "U-" << n << " wrong, unnamed: " << statusOf(w);
            } else {
                EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
                EXPECT_EQ(wrong, std::vector<int>{});
            }
            if (transmit && c.lostPercent == 0) {
                EXPECT_EQ(askedPerSlot(true), std::vector<int>(100, 1)) << "written once";
            }
            delete w;
        }
    }
}

// A clean link needs no confirmation: the end fence after the last item is
// all a receive adds, and the read-back of a transmit has one before it
// (what the writes may still bring comes before its answer) and one after.
TEST_F(BankFlow, OnACleanLinkEachPassEndsWithOneFenceAndNothingIsReadTwice) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshStart(transmit);
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setReceiveInterval(0);
        transferWindow(transmit)->StartCom->click();
        ASSERT_TRUE(runQuicklyUntil([] { return !transferWindowOpen(); })) << "the transfer ended";
        const std::string fence = UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), fence), transmit ? 2 : 1);
        EXPECT_EQ(sent.back(), fence);
        EXPECT_EQ(sentWith(0x05).size(), 100u);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    }
}

// Some reads of a slot are never regular: the unit answers each read that
// confirms U-42 with another preset besides its own, coming first, and every
// reply twice, the copy late, so that no pass is regular. Whether that other
// preset is one never seen before each time, or U-41's each time (so that
// reads agree on it, as reads do that take a late copy of a neighbour's
// answer), the receive stops once a read on the longest quiet did not
// confirm the slot, naming it and those filled but not confirmed; the
// transmit stops likewise, naming what may not hold what was written. Two
// reads that bring the same preset prove nothing.
TEST_F(BankFlow, ASlotThatCannotBeConfirmedStopsTheTransferNamingIt) {
    for (const bool neighbours : {false, true}) {
        for (const bool transmit : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (transmit ? "transmit" : "receive")
                                              << (neighbours ? ", U-41's preset first" : ", a new preset first"));
            freshStart(transmit);
            unit.faults.repeatAll = true;
            unit.faults.repeatGap = 0.01;
            unit.faults.repeatOvertaken = true;
            int strays = 0;
            const std::string ask42 = UnitMsg::DumpRequest(5, unitsim::User, 42);
            int asked42 = 0;
            beforeUnit = [&](const std::string& m) {
                if (m != ask42 || ++asked42 < 2) return;  // the pass's own request for it is left alone
                std::string block = unit.preset(unitsim::User, neighbours ? 41 : 42);
                if (!neighbours) block[0] = static_cast<char>(++strays);
                unit.sendChunk(unitsim::msg::presetDump(0x02, block));
            };
            QPointer<TransferWindow> w = runUserBankTransfer(transmit);
            ASSERT_TRUE(w) << "closed as if every slot were confirmed";
            const std::string why =
                "The preset in U-42 could not be read for certain. The transfer was stopped; Start begins it again. ";
            EXPECT_EQ(statusOf(w), why + (transmit ? "U-42 to U-99 may not hold what was written."
                                                   : "U-42 to U-99 may not hold the Kuvo Cube's presets."));
            // The pass's request, then reads on a quiet doubled each time
            // (from what earlier slots left it at), until one on the longest.
            int reads = 1;
            for (int quiet = TransferWait::kSettleMs; quiet < TransferWait::kMostSettleMs; quiet *= 2) ++reads;
            EXPECT_GE(asked42, 2);
            EXPECT_LE(asked42, 1 + reads);
            EXPECT_FALSE(BankTransfer::running());
            // For review: the window saying which slot it could not confirm.
            const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
            if (!neighbours && !dir.isEmpty() && QDir().mkpath(dir))
                w->grab().save(QDir(dir).filePath(transmit ? "transmit-not-confirmed.png" : "receive-not-confirmed.png"));
            beforeUnit = nullptr;
            delete w;
        }
    }
}

// A unit that answers now and then: for one item, round trips that bring
// nothing at all alternate with ones whose identity reply comes but not the
// answer, five of the first kind in all, never in a row. The transfer is
// not given up as silent, and ends with every slot right.
TEST_F(BankFlow, AUnitThatAnswersNowAndThenIsNotGivenUpAsSilent) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshStart(transmit);
        int identityRequests = 0;
        // The 6th identity request is the first of item 5's round trips.
        constexpr int kFirst = 6, kTrips = 2 * TransferWait::kSilentRoundTrips - 1;
        beforeUnit = [&](const std::string& m) {
            identityRequests += m == UnitMsg::IdentityRequest();
            const int trip = identityRequests - kFirst;
            const bool inTheseTrips = trip >= 0 && trip < kTrips;
            // Even trips: nothing at all; odd ones: the identity reply alone.
            unit.faults.silent = inTheseTrips && (trip % 2 == 0 || m != UnitMsg::IdentityRequest());
        };
        QPointer<TransferWindow> w = runUserBankTransfer(transmit);
        EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
        EXPECT_GE(identityRequests, kFirst + kTrips);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        beforeUnit = nullptr;
        delete w;
    }
}

// Cancel during a transmit says at once that the presets written are being
// read back and that Cancel again closes at once: during the writes, during
// the read-back (which goes on to its end before the window closes), and
// against a unit fallen silent, where the second Cancel closes the window.
TEST_F(BankFlow, CancelSaysAtOnceThatWhatWasWrittenIsReadBackAndASecondCancelClosesAtOnce) {
    struct Case {
        const char* what;
        bool inTheReadBack;  // Cancel once 40 presets are read back, else once 20 are written
        bool silent;         // the unit falls silent right before Cancel
    };
    const Case cases[] = {{"during the writes", false, false},
                          {"during the read-back", true, false},
                          {"against a unit fallen silent", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStart(true);
        BankTransfer::choose(TransferKind::UserPresets);
        QPointer<TransmitWindow> w = TransmitWindow::get();
        w->StartCom->click();
        ASSERT_TRUE(runQuicklyUntil([&] { return sentWith(c.inTheReadBack ? 0x05 : 0x02).size() >= (c.inTheReadBack ? 40u : 20u); }));
        unit.faults.silent = c.silent;
        w->PushButton1->click();
        ASSERT_TRUE(w) << "the first Cancel closed the window";
        const std::string said = statusOf(w);
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (c.silent && !dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("transmit-cancelled.png"));
        EXPECT_NE(said.find("the presets written are being read back"), std::string::npos) << said;
        EXPECT_NE(said.find("Cancel again closes at once"), std::string::npos) << said;
        if (c.silent) {
            w->PushButton1->click();
            EXPECT_EQ(TransmitWindow::existing(), nullptr) << "the second Cancel closed the window";
            EXPECT_FALSE(BankTransfer::running());
            continue;
        }
        const std::size_t selects = sentWith(0x09).size();
        ASSERT_TRUE(runQuicklyUntil([&] { return !w; })) << "the window closed once all was read back";
        std::set<int> readBack;
        for (const std::string& m : sentWith(0x05)) readBack.insert(static_cast<unsigned char>(m[10]));
        EXPECT_EQ(readBack.size(), std::size_t(unit.writes())) << "every preset written was read back";
        if (c.inTheReadBack) {
            EXPECT_EQ(unit.writes(), 100);
        }
        EXPECT_EQ(sentWith(0x09).size(), selects) << "no write begun after Cancel";
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User).size(), std::size_t(100 - unit.writes()));
    }
}

// A link held up for a while brings a whole round trip late: the identity
// reply, the answer and the global dump of the read that confirmed U-44
// come again just as the read of U-45 begins, after the link had been
// quiet. Taken for that read's own, they would have U-44's preset pass for
// U-45's; the read's own replies come after them, so a read is judged only
// once the link has been quiet again, and U-45 is read once more. The
// receive fills U-45 with its own preset; the transmit writes nothing again.
TEST_F(BankFlow, AnEarlierReadsRoundTripComingLateIsNotTakenForTheNextRead) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshStart(transmit);
        // One stored preset twice: the pass is irregular, its slots are confirmed.
        unit.faults.onlyCommands = {0x02};
        unit.faults.repeatFrom = 5;
        const std::string ask44 = UnitMsg::DumpRequest(5, unitsim::User, 44);
        int asked44 = 0;
        bool fenceOf44Sent = false, cameAgain = false;
        beforeUnit = [&](const std::string& m) {
            if (m == ask44) ++asked44;
            // The confirmation's read of U-44 (the pass asked for it first)
            // ends with the global settings request.
            if (asked44 == 2 && m == UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0)) fenceOf44Sent = true;
            if (fenceOf44Sent && !cameAgain && m == UnitMsg::IdentityRequest()) {
                cameAgain = true;
                unit.sendChunk(unitsim::msg::identityReply());
                unit.sendChunk(unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, 44)));
                unit.sendChunk(unitsim::msg::globalDump(unit.globals()));
            }
        };
        QPointer<TransferWindow> w = runUserBankTransfer(transmit);
        EXPECT_TRUE(cameAgain);
        EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        if (transmit) {
            EXPECT_EQ(askedPerSlot(true), std::vector<int>(100, 1)) << "written once";
        }
        beforeUnit = nullptr;
        delete w;
    }
}

// Copies that come up to a tenth of a second late, as a busy link brings
// them, are waited out: every reply comes twice, the copy 0.1 s after it and
// after newer replies, so the pass is irregular and each slot is confirmed,
// each by one read. The transmit writes each preset once and reads each back
// once in its pass and once to confirm it.
TEST_F(BankFlow, CopiesATenthOfASecondLateAreWaitedOutAndEachSlotIsReadOnceToConfirmIt) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit" : "receive");
        freshStart(transmit);
        unit.faults.repeatAll = true;
        unit.faults.repeatGap = 0.1;
        unit.faults.repeatOvertaken = true;
        QPointer<TransferWindow> w = runUserBankTransfer(transmit, 5);
        EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        EXPECT_EQ(askedPerSlot(false), std::vector<int>(100, 2)) << "asked for, or read back, in the pass and once more";
        if (transmit) {
            EXPECT_EQ(askedPerSlot(true), std::vector<int>(100, 1)) << "written once";
        }
        delete w;
    }
}

// A link that still brings presets once the pass has ended, one every 0.1 s
// for a second, none of them seen before (so nothing tells how late they
// are), is waited for: the first makes the pass irregular, and the first
// read that confirms a slot begins only once the link has brought nothing
// for a while, so each slot is read once.
TEST_F(BankFlow, ReadsWaitUntilTheLinkHasBroughtNothingForAWhile) {
    freshStart(false);
    const std::string fenceRequest = UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0);
    int64_t burstAt = -1;
    int copies = 0;
    const auto copy = [&] {
        std::string block = unit.preset(unitsim::User, copies++);
        block[0] = static_cast<char>(static_cast<unsigned char>(block[0]) ^ 0x40);
        unit.sendChunk(unitsim::msg::presetDump(0x02, block));
    };
    beforeUnit = [&](const std::string& m) {
        if (burstAt >= 0 || m != fenceRequest) return;
        // The first copy comes before the fence's answer.
        burstAt = clock.nowMs();
        copy();
    };
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    QPointer<ReceiveWindow> w = ReceiveWindow::get();
    w->StartCom->click();
    for (int64_t t = 0; t < 3'600'000 && w && !w->StartCom->isEnabled(); t += 5) {
        if (burstAt >= 0 && copies < 10 && clock.nowMs() >= burstAt + 100 * copies) copy();
        passMs(5);
    }
    EXPECT_FALSE(w) << "the receive did not end by itself: " << statusOf(w);
    EXPECT_EQ(copies, 10);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    EXPECT_EQ(askedPerSlot(false), std::vector<int>(100, 2)) << "asked for in the pass and once to confirm it";
    beforeUnit = nullptr;
}

// The link brings a late copy of U-19's answer just before the unit answers
// the request for U-20, and damages the unit's own answer (a byte short):
// the copy is taken for U-20's answer, and the damaged one, which answers no
// request, makes the pass doubtful: the slots are confirmed, and U-20 holds
// its own preset.
TEST_F(BankFlow, ADamagedAnswerAfterACopyTakenForItMakesThePassDoubtful) {
    freshStart(false);
    const std::string ask20 = UnitMsg::DumpRequest(5, unitsim::User, 20);
    bool done = false;
    beforeUnit = [&](const std::string& m) {
        unit.faults.lengthChange = 0;
        if (done || m != ask20) return;
        done = true;
        unit.sendChunk(unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, 19)));
        unit.faults.onlyCommands = {0x02};
        unit.faults.lengthChange = -1;
    };
    QPointer<TransferWindow> w = runUserBankTransfer(false);
    EXPECT_TRUE(done);
    EXPECT_FALSE(w) << "the receive stopped: " << statusOf(w);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    beforeUnit = nullptr;
}

// The link loses the first answer of ten items of one pass, without saying
// so: each is asked for again once its wait is over, and the unit, which
// answers every round trip, is not given up; the whole bank comes over and
// nothing else is asked for twice.
TEST_F(BankFlow, AnswersLostForTenItemsOfAPassAreEachAskedForAgain) {
    freshStart(false);
    std::set<std::string> lostOnce;
    for (int i = 5; i < 100; i += 10) lostOnce.insert(unitsim::msg::presetDump(0x02, unit.preset(unitsim::User, i)));
    unit.setOutput([&](const std::string& chunk) {
        if (lostOnce.erase(chunk)) return;
        fromUnit(chunk);
    });
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::setReceiveInterval(0);
    QPointer<ReceiveWindow> w = ReceiveWindow::get();
    w->StartCom->click();
    ASSERT_TRUE(runTimedUntil([&] { return !w || w->StartCom->isEnabled(); }, 20000, 50)) << "the receive ended";
    EXPECT_FALSE(w) << "the receive stopped: " << statusOf(w);
    EXPECT_TRUE(lostOnce.empty());
    std::vector<int> asked(100, 1);
    for (int i = 5; i < 100; i += 10) asked[std::size_t(i)] = 2;
    EXPECT_EQ(askedPerSlot(false), asked);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
}

// The MIDI client says it may have lost something as an item's request goes
// (a receive's request for U-17, the write of U-06), and the unit's answer
// comes, later than the wait the mark allows: the round trip is made again,
// and the first answer, owed to the round trip made before, comes before the
// identity reply of the one made again. Nothing came that the round trips do
// not account for: no slot is read again, and every slot is right.
TEST_F(BankFlow, AnAnswerLaterThanTheGraceOfAMarkIsOwedAndNothingIsReadAgain) {
    for (const bool transmit : {false, true}) {
        SCOPED_TRACE(transmit ? "transmit, the write of U-06" : "receive, the request for U-17");
        freshStart(transmit);
        const int item = transmit ? 6 : 17;
        bool marked = false, selected = false;
        beforeUnit = [&](const std::string& m) {
            unit.faults.slowReply = 0;
            if (marked) return;
            if (transmit && m == UnitMsg::SelectPreset(Bank::User, item)) selected = true;
            const bool request = transmit ? selected && m.size() > 8 && static_cast<unsigned char>(m[8]) == 0x02
                                           : m == UnitMsg::DumpRequest(5, unitsim::User, item);
            if (!request) return;
            marked = true;
            unit.faults.slowReply = (TransferWait::kLossGraceMs + 150) / 1000.0;
            MidiInput::receivePossibleLoss();
        };
        QPointer<TransferWindow> w = runUserBankTransfer(transmit);
        EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
        EXPECT_TRUE(marked);
        std::vector<int> asked(100, 1);
        asked[std::size_t(item)] = 2;
        EXPECT_EQ(askedPerSlot(transmit), asked);
        if (transmit) {
            EXPECT_EQ(askedPerSlot(false), std::vector<int>(100, 1)) << "read back once";
        }
        EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
        beforeUnit = nullptr;
        delete w;
    }
}

// Copies that first come once the slots are being confirmed, 2 s late (less
// than the longest quiet): a copy of an earlier read's answer that comes
// during a read makes it count for nothing, and shows how late copies come;
// the slot is read again once the link has been quiet for longer than that,
// and the receive ends by itself with every slot right. (A stray preset in
// the pass has the slots confirmed; the unit repeats only what it sends
// after the pass.)
TEST_F(BankFlow, CopiesFirstShowingDuringTheReadsAreWaitedOut) {
    freshStart(false);
    const std::string ask50 = UnitMsg::DumpRequest(5, unitsim::User, 50);
    bool strayed = false;
    beforeUnit = [&](const std::string& m) {
        if (strayed || m != ask50) return;
        strayed = true;
        std::string block = unit.preset(unitsim::User, 50);
        block[0] = static_cast<char>(static_cast<unsigned char>(block[0]) ^ 0x40);
        unit.sendChunk(unitsim::msg::presetDump(0x02, block));
    };
    // The pass's replies: an identity reply and a preset for each slot, and
    // the end fence's global settings.
    unit.faults.repeatFrom = 2 * 100 + 1 + 1;
    unit.faults.repeatCount = 1'000'000;
    unit.faults.repeatGap = 2.0;
    unit.faults.repeatOvertaken = true;
    QPointer<TransferWindow> w = runUserBankTransfer(false, 5);
    EXPECT_TRUE(strayed);
    EXPECT_FALSE(w) << "the receive stopped: " << statusOf(w);
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    beforeUnit = nullptr;
}

// Something the program asked the unit for outside the transfer (the global
// settings, as the main window does at its opening; the identity, as Midi
// Setup does to find the unit) is answered late, once the transfer has
// begun: the answer comes during the first round trip. It is owed, not
// doubtful: both ways, nothing is read again and every slot is right.
TEST_F(BankFlow, AnswersOwedToRequestsMadeBeforeTheTransferMakeNothingDoubtful) {
    struct AskedBefore {
        const char* what;
        std::function<void()> ask;
        std::string request;
    };
    const std::vector<AskedBefore> cases{
        {"the global settings", [] { UnitCodes::requestDump(UnitMsg::kRequestGlobal, 0, 0); },
         UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0)},
        {"the identity", [] { UnitLink::askIdentity(); }, UnitMsg::IdentityRequest()},
    };
    for (const AskedBefore& c : cases)
        for (const bool transmit : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (transmit ? ", transmit" : ", receive"));
            freshStart(transmit);
            bool answeredLate = false;
            beforeUnit = [&](const std::string& m) {
                unit.faults.slowReply = 0;
                if (answeredLate || m != c.request) return;
                answeredLate = true;
                unit.faults.slowReply = 0.3;
            };
            c.ask();
            QPointer<TransferWindow> w = runUserBankTransfer(transmit);
            EXPECT_TRUE(answeredLate);
            EXPECT_FALSE(w) << "the transfer stopped: " << statusOf(w);
            EXPECT_EQ(askedPerSlot(transmit), std::vector<int>(100, 1));
            if (transmit) {
                EXPECT_EQ(askedPerSlot(false), std::vector<int>(100, 1)) << "read back once";
            }
            EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
            beforeUnit = nullptr;
            delete w;
        }
}

// What was asked for outside the transfer is owed only until the reply to a
// round trip's identity request sent after it has come: the unit answers in
// order, so an answer that has not come by then was lost. A global settings
// request lost on its way to the unit before a receive, and a global dump
// coming in the middle of the receive (a late copy, say): the dump is no
// answer owed, and the pass is doubtful.
TEST_F(BankFlow, AnAnswerAskedForBeforeTheTransferAndLostCoversNoLaterMessage) {
    freshStart(false);
    const std::string globalsRequest = UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0);
    bool lost = false;
    lostOnTheWay = [&](const std::string& m) { return !lost && m == globalsRequest && (lost = true); };
    bool strayCame = false;
    beforeUnit = [&](const std::string& m) {
        if (strayCame || m != UnitMsg::DumpRequest(5, unitsim::User, 40)) return;
        strayCame = true;
        MidiInput::receiveChunk(unitsim::msg::globalDump(unit.globals()));
    };
    UnitCodes::requestDump(UnitMsg::kRequestGlobal, 0, 0);
    QPointer<ReceiveWindow> w = qobject_cast<ReceiveWindow*>(runUserBankTransfer(false).data());
    EXPECT_TRUE(lost);
    EXPECT_TRUE(strayCame);
    EXPECT_FALSE(w) << "the receive stopped: " << statusOf(w);
    EXPECT_GT(sentWith(0x05).size(), 100u) << "the slots were not read again to confirm them";
    EXPECT_EQ(wrongSlots(Bank::User, unitsim::User), std::vector<int>{});
    lostOnTheWay = nullptr;
    beforeUnit = nullptr;
    delete w;
}
