#include "core/BankTransfer.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "midi/EchoGuard.h"
#include "protocol/MessageText.h"
#include "protocol/PendingRequests.h"
#include "protocol/PresetBlock.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"

#include "Dumps.h"
#include "ViewTest.h"

using UnitLink::handleMessage;

namespace {

class Dispatch : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        for (const Bank b : UnitData::kBanks)
            for (int s = 0; s < 100; ++s) {
                UnitData::storePreset(b, s, newPresetRecord());
                UnitData::storeDrumBeat(b, s, newDrumBeatRecord());
            }
    }
    void receive(const std::string& msg) {
        handleMessage(msg);
        EXPECT_FALSE(EchoGuard::isSet());
    }
    std::string lastSent() const { return sink.sent.empty() ? "" : Hex(sink.sent.back()); }
    // A request of a bank transfer waits for its answer, a message with this
    // command byte: it went out once the unit's identity reply came. What
    // that sent is forgotten.
    void requestWaits(int32_t answer = UnitMsg::kStoredPreset) {
        TransferWait::send(answer, [](bool) {}, [] {});
        receive(kIdentityReply);
        sink.sent.clear();
        view.status.clear();
    }
    static inline const std::string kIdentityReply = H("F0 7E 00 06 02 00 01 05 00 00 02 00 01 00 00 00 F7");
    // What the status line said beside the messages sent.
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const std::string& s : view.status)
            if (!s.starts_with("F0 ")) out.push_back(s);
        return out;
    }
};

const std::string kName = H("0C 0D 0E 0F 10 11");  // "ABCDEF"

}  // namespace

// ---- edit-buffer preset (0B) ----

TEST_F(Dispatch, EditPresetByLength) {
    const std::string block = dumps::presetBlock(3, kName);
    for (std::size_t len : {84u, 86u}) {
        receive(dumps::preset(0x0B, block, len));
        EXPECT_FALSE(UnitData::editBufferPreset()) << len;
        EXPECT_TRUE(view.log.empty()) << len;
    }
    receive(dumps::preset(0x0B, block));
    ASSERT_TRUE(UnitData::editBufferPreset());
    EXPECT_EQ(UnitData::editBufferPreset()->Data, Packing::pack(block));
    EXPECT_EQ(UnitData::editBufferPreset()->Name, "ABCDEF");
    for (int i = 0; i < 64; ++i) EXPECT_EQ(CurrentValues::presetValues()[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(view.parC[0].value, static_cast<unsigned char>(block[0]));
    EXPECT_EQ(view.curPName, "ABCDEF");
    EXPECT_TRUE(sink.sent.empty());  // shown, never echoed back
}

// A display inside the handler (a preset, a drum beat) leaves the echo guard
// set for the rest of it: the current item's name is shown under it too.
TEST_F(Dispatch, TheHandlerStaysGuardedAfterADisplay) {
    struct GuardAtNames : CurrentItemView {
        std::vector<bool> guarded;
        void showCurrentPresetName(const std::string&) override { guarded.push_back(EchoGuard::isSet()); }
        void showCurrentDrumBeatName(int, const std::string&) override { guarded.push_back(EchoGuard::isSet()); }
    } names;
    ScopedView<CurrentItemView> namesReg(names);
    BankTransfer::choose(TransferKind::UserPresets);  // Receive window open, not started
    Selection::showDrumBeatBank(Bank::User);
    const struct {
        const char* what;
        std::string msg;
        std::size_t names;
    } cases[] = {
        {"edit-buffer preset", dumps::preset(0x0B, dumps::presetBlock(3, kName)), 1},
        {"stored preset", dumps::preset(0x02, dumps::presetBlock(4, kName)), 1},
        {"edit-buffer drum beat", dumps::drum(0x0D, dumps::drumBlock(0x0D, 120)), 2},
        {"stored drum beat", dumps::drum(0x03, dumps::drumBlock(0x03, 120)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        names.guarded.clear();
        receive(c.msg);
        EXPECT_EQ(names.guarded, std::vector<bool>(c.names, true));
    }
}

TEST_F(Dispatch, EditPresetServesEveryPendingRequest) {
    Selection::selectPreset(7);
    Selection::selectCategory(5);
    PendingRequests::requestWrite(PendingWrite::Preset);
    PendingRequests::requestPresetCopy();
    PendingRequests::requestLibraryAdd();
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    EXPECT_EQ(view.curPNo, "U-07");
    EXPECT_EQ(write.presetOpens, std::vector<std::string>{"ABCDEF"});
    EXPECT_EQ(PendingRequests::writeData(), UnitData::editBufferPreset()->Data);
    ASSERT_TRUE(Clipboards::preset());
    EXPECT_EQ(Clipboards::preset()->Data, UnitData::editBufferPreset()->Data);
    EXPECT_NE(Clipboards::preset(), UnitData::editBufferPreset());  // a copy
    ASSERT_EQ(libraryStore.added.size(), 1u);
    EXPECT_EQ(libraryStore.added[0].cat, 5);
    EXPECT_EQ(libraryStore.added[0].name, "ABCDEF");
    EXPECT_FALSE(PendingRequests::presetCopyRequested());
    EXPECT_FALSE(PendingRequests::libraryAddRequested());
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);  // the dialog clears it
}

TEST_F(Dispatch, FactoryNumberComesFromTheSelection) {
    Selection::showPresetBank(Bank::Factory);
    Selection::selectPreset(42);
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));
    EXPECT_EQ(view.curPNo, "F-42");
}

TEST_F(Dispatch, RejectedPresetDumpServesNothing) {
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    const PresetRef before = UnitData::editBufferPreset();
    PendingRequests::requestLibraryAdd();
    PendingRequests::requestPresetCopy();
    PendingRequests::requestWrite(PendingWrite::Preset);
    receive(dumps::preset(0x0B, dumps::presetBlock(2), 84));
    EXPECT_TRUE(libraryStore.added.empty());
    EXPECT_TRUE(PendingRequests::libraryAddRequested());
    EXPECT_TRUE(PendingRequests::presetCopyRequested());
    EXPECT_TRUE(write.presetOpens.empty());
    EXPECT_EQ(UnitData::editBufferPreset(), before);
}

TEST_F(Dispatch, WriteDialogRequestIsConsumedWhenItOpens) {
    PendingRequests::requestWrite(PendingWrite::Preset);
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    const std::string kept = PendingRequests::writeData();
    // "Sensing" keeps asking; the next dump must not touch the open dialog.
    receive(dumps::preset(0x0B, dumps::presetBlock(9, H("1A 1B 1C 00 00 00"))));
    EXPECT_EQ(write.presetOpens.size(), 1u);
    EXPECT_EQ(PendingRequests::writeData(), kept);
    EXPECT_EQ(view.curPName, "OPQ   ");  // the display still follows the unit
    write.open = false;  // dialog ended; a new Write is served again
    receive(dumps::preset(0x0B, dumps::presetBlock(9, H("1A 1B 1C 00 00 00"))));
    EXPECT_EQ(write.presetOpens.size(), 2u);
}

// Each command's request, left unanswered, lapses 5 s after the command's
// press and the status line names the command; the answers that come later
// serve nothing: no copy, no filing, and no Write dialog out of the blue.
TEST_F(Dispatch, UnansweredRequestsLapseAndSaySo) {
    using UnitLink::EditCommand;
    struct Case {
        EditCommand command;
        int32_t request;
        std::function<void()> press;
        std::function<bool()> pending;
        const char* status;
    };
    const Case cases[] = {
        {EditCommand::Write, 10, [] { PendingRequests::requestWrite(PendingWrite::Preset); }, [] { return PendingRequests::pendingWrite() != PendingWrite::None; },
         "Preset not written: the Kuvo Cube did not answer Write"},
        {EditCommand::CopyPreset, 10, [] { PendingRequests::requestPresetCopy(); }, [] { return PendingRequests::presetCopyRequested(); },
         "Preset not copied: the Kuvo Cube did not answer Copy Preset"},
        {EditCommand::AddCurrent, 10, [] { PendingRequests::requestLibraryAdd(); }, [] { return PendingRequests::libraryAddRequested(); },
         "Preset not added: the Kuvo Cube did not answer Add Current"},
        {EditCommand::WriteDrum, 12, [] { PendingRequests::requestWrite(PendingWrite::DrumBeat); }, [] { return PendingRequests::pendingWrite() != PendingWrite::None; },
         "Drum beat not written: the Kuvo Cube did not answer Write"},
        {EditCommand::CopyDrum, 12, [] { PendingRequests::requestDrumBeatCopy(); }, [] { return PendingRequests::drumBeatCopyRequested(); },
         "Drum beat not copied: the Kuvo Cube did not answer Copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        view.status.clear();
        c.press();
        UnitLink::awaitAnswer(c.command);
        UnitCodes::requestDump(c.request, 0, 0);
        ASSERT_EQ(timers.jobs.size(), 1u);
        EXPECT_EQ(timers.jobs[0].ms, 5000);
        timers.runAll();
        EXPECT_FALSE(c.pending());
        EXPECT_EQ(said(), std::vector<std::string>{c.status});

        receive(dumps::preset(0x0B, dumps::presetBlock(1)));
        receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 120)));
        EXPECT_FALSE(Clipboards::preset());
        EXPECT_FALSE(Clipboards::drumBeat());
        EXPECT_TRUE(libraryStore.added.empty());
        EXPECT_TRUE(write.presetOpens.empty());
        EXPECT_EQ(write.drumOpens, 0);
    }
}

// The Write dialog, once an answer opened it, stays armed until OK or Cancel
// however long the user takes, and nothing is said.
TEST_F(Dispatch, AnsweredWriteDoesNotExpireWhileItsDialogIsOpen) {
    PendingRequests::requestWrite(PendingWrite::Preset);
    UnitLink::awaitAnswer(UnitLink::EditCommand::Write);
    UnitCodes::requestDump(10, 0, 0);
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    ASSERT_EQ(write.presetOpens.size(), 1u);
    timers.runAll();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::Preset);
    EXPECT_TRUE(said().empty());
}

// Only the latest press's time counts: a press made while the request waits
// starts its time again, and the time of a served press lets a later one be.
TEST_F(Dispatch, EveryPressStartsTheWaitAgain) {
    auto press = [] {
        PendingRequests::requestPresetCopy();
        UnitLink::awaitAnswer(UnitLink::EditCommand::CopyPreset);
        UnitCodes::requestDump(10, 0, 0);
    };
    press();
    press();  // before the answer
    ASSERT_EQ(timers.jobs.size(), 2u);
    timers.jobs[0].fn();  // the first press's time is up
    EXPECT_TRUE(PendingRequests::presetCopyRequested());
    EXPECT_TRUE(said().empty());
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));  // served within the second press's time
    ASSERT_TRUE(Clipboards::preset());
    timers.jobs[1].fn();
    EXPECT_TRUE(said().empty());

    timers.jobs.clear();
    press();
    receive(dumps::preset(0x0B, dumps::presetBlock(2)));  // served in time
    press();                                            // a second copy
    timers.jobs.front().fn();                           // the served press's time
    EXPECT_TRUE(PendingRequests::presetCopyRequested());
    timers.jobs.back().fn();
    EXPECT_FALSE(PendingRequests::presetCopyRequested());
    EXPECT_EQ(said(), std::vector<std::string>{"Preset not copied: the Kuvo Cube did not answer Copy Preset"});
}

// ---- edit-buffer drum beat (0D) ----

TEST_F(Dispatch, EditDrumByLength) {
    const std::string block = dumps::drumBlock(0x0D, 120);
    const std::string full = dumps::drum(0x0D, block);
    ASSERT_EQ(full.size(), 59u);
    PendingRequests::requestDrumBeatCopy();
    PendingRequests::requestWrite(PendingWrite::DrumBeat);
    // 60 bytes, and 59 whose last byte is not F7 (60 once completed): dropped.
    for (const std::string& bad : {full.substr(0, 58) + H("00 F7"), full.substr(0, 58) + '\x00'}) {
        receive(bad);
        EXPECT_FALSE(UnitData::editBufferDrumBeat());
        EXPECT_TRUE(PendingRequests::drumBeatCopyRequested());
        EXPECT_EQ(write.drumOpens, 0);
    }
    receive(full.substr(0, 58));  // F7 missing: completed and accepted
    ASSERT_TRUE(UnitData::editBufferDrumBeat());
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Data, full.substr(7, 51));
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Data.substr(0, 2), H("00 0D"));
    ASSERT_EQ(drumBeatDisplay.shown.size(), 1u);
    EXPECT_EQ(drumBeatDisplay.shown[0], block);
    for (int i = 0; i < 44; ++i) EXPECT_EQ(DrumBeat::current().values[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(Clipboards::drumBeat(), UnitData::editBufferDrumBeat());  // one record
    EXPECT_EQ(drumBeatDisplay.pasteEnabled, 1);
    EXPECT_FALSE(PendingRequests::drumBeatCopyRequested());
    EXPECT_EQ(write.drumOpens, 1);
    EXPECT_EQ(PendingRequests::writeData(), UnitData::editBufferDrumBeat()->Data);
    EXPECT_EQ(view.curDNo[0], "U-00");
    EXPECT_EQ(view.curDNo[1], "U-00");
    EXPECT_EQ(view.curDName[1], view.curDName[0]);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, DrumDumpDoesNotFileIntoTheLibrary) {
    PendingRequests::requestLibraryAdd();
    receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 100)));
    EXPECT_TRUE(libraryStore.added.empty());
    EXPECT_TRUE(PendingRequests::libraryAddRequested());  // still waiting for the preset
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));
    EXPECT_EQ(libraryStore.added.size(), 1u);
}

// ---- global settings (0F) ----

TEST_F(Dispatch, GlobalDump) {
    std::string g(16, '\0');
    for (int i = 0; i < 16; ++i) g[i] = static_cast<char>(i + 1);
    g[11] = static_cast<char>(200);
    const std::string full = dumps::global(g);
    ASSERT_EQ(full.size(), 30u);
    receive(full.substr(0, 29));  // completed
    for (int i = 0; i <= 12; ++i) EXPECT_EQ(CurrentValues::globalValues()[i], static_cast<unsigned char>(g[i])) << i;
    EXPECT_EQ(CurrentValues::globalValues()[13], 0);
    EXPECT_EQ(view.parM[11], 200);
    EXPECT_TRUE(sink.sent.empty());
    for (int p = 0; p < 64; ++p) CurrentValues::setGlobalValue(p, 0);
    receive(full + '\xF7');  // 31 bytes
    receive(full.substr(0, 28) + '\xF7');  // 29 with F7
    EXPECT_EQ(CurrentValues::globalValues()[2], 0);
    receive(full);
    EXPECT_EQ(CurrentValues::globalValues()[2], 3);
}

// ---- odd messages ----

TEST_F(Dispatch, ShortAndForeignMessagesChangeNothing) {
    MidiSetupView setupNothing;
    const std::string cases[] = {
        "", H("F0 F7"), H("F0 00 01 05 01 00 02 F7"), H("F0 00 01 05 01 00 02 00"),
        H("F0 00 01 05 01 00 02 00 10 F7"), H("F0 00 01 05 01 00 02 00 09 01 05 F7"),
        H("F0 00 01 05 01 00 02 00 0B F7"), H("F0 00 01 05 01 00 02 00 7F F7"),
        H("F0 7E 7F 06 01 F7"),
        // a universal message whose byte 9 looks like a write acknowledgement
        H("F0 7E 00 06 02 00 01 05 11 00 02 00 00 00 00 00 F7"),
    };
    BankTransfer::start();
    transmitWindow.open = true;
    for (const auto& m : cases) {
        receive(m);
        EXPECT_TRUE(view.log.empty()) << Hex(m);
        EXPECT_FALSE(UnitData::editBufferPreset()) << Hex(m);
        EXPECT_EQ(transmitWindow.steps, 0) << Hex(m);
        EXPECT_TRUE(MidiInput::pointersEnabled()) << Hex(m);
    }
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, IdentityReplyReachesTheSetupWindow) {
    struct Setup : MidiSetupView {
        std::string stat = "Not Connected";
        void showConnectionStatus(const std::string& t) override { stat = t; }
    } setup;
    ScopedView<MidiSetupView> setupReg(setup);
    receive(kIdentityReply);
    EXPECT_EQ(setup.stat, "KuvoCube Connected");
}

TEST_F(Dispatch, WriteAckReachesOnlyARunningTransmitThatWaitsForIt) {
    const std::string ack = H("F0 00 01 05 01 00 02 00 11 F7");
    requestWaits(UnitMsg::kWriteAck);
    receive(ack);  // nothing runs
    transmitWindow.open = true;
    receive(ack);  // window open, not started
    BankTransfer::start();
    transmitWindow.open = false;
    receiveWindow.open = true;
    receive(ack);  // a bank receive is running, not a transmit
    EXPECT_EQ(transmitWindow.steps, 0);
    transmitWindow.open = true;
    receiveWindow.open = false;
    receive(ack);
    EXPECT_EQ(transmitWindow.steps, 1);
    receive(ack);  // no write waits for it
    EXPECT_EQ(transmitWindow.steps, 1);
    requestWaits(UnitMsg::kStoredPreset);
    receive(ack);  // the request that waits is no write
    EXPECT_EQ(transmitWindow.steps, 1);
    requestWaits(UnitMsg::kWriteAck);
    receive(H("F0 00 01 05 01 00 02 00 11 00 00 00 00 F7"));  // any length
    EXPECT_EQ(transmitWindow.steps, 2);
}

// While a transmit's round trip waits for one kind of answer, a message of
// another kind (or a copy of the answer once it was taken) answers nothing:
// the read-back's check never gets a write acknowledgement for the stored
// preset, no acknowledgement is taken from a dump, and the pass is marked
// irregular, so that the end fence has what the transmit read back
// confirmed.
TEST_F(Dispatch, AMessageOfAnotherKindAnswersNothingAndMakesThePassIrregular) {
    const std::string ack = H("F0 00 01 05 01 00 02 00 11 F7");
    const std::string stored = dumps::preset(0x02, dumps::presetBlock(4, kName));
    const std::string global = H("F0 00 01 05 01 00 02 00 0F") + std::string(20, '\0') + H("F7");  // 30 bytes
    struct Case {
        const char* what;
        int32_t waits;     // the answer's command byte
        std::string came;  // what came instead
    };
    const Case cases[] = {{"an acknowledgement while the stored preset is waited for", UnitMsg::kStoredPreset, ack},
                          {"a stored preset while the acknowledgement is waited for", UnitMsg::kWriteAck, stored},
                          {"the global settings while the stored preset is waited for", UnitMsg::kStoredPreset, global},
                          {"a second identity reply", UnitMsg::kStoredPreset, kIdentityReply}};
    BankTransfer::choose(TransferKind::UserPresets);
    BankTransfer::start();
    transmitWindow.open = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> answers;
        TransferWait::beginPass();
        TransferWait::send(c.waits, [](bool) {}, [] {}, [&](const std::string& a) { answers.push_back(a); });
        receive(kIdentityReply);
        ASSERT_TRUE(TransferWait::regular());
        receive(c.came);
        EXPECT_TRUE(answers.empty());
        EXPECT_FALSE(TransferWait::regular());
        EXPECT_TRUE(TransferWait::waiting()) << "the round trip still waits for its answer";
        receive(c.waits == UnitMsg::kWriteAck ? ack : stored);
        EXPECT_EQ(answers.size(), 1u) << "its own answer is taken";
        receive(c.waits == UnitMsg::kWriteAck ? ack : stored);
        EXPECT_EQ(answers.size(), 1u) << "a copy of it is not";
    }
    EXPECT_EQ(transmitWindow.steps, 0);
    TransferWait::stop();
}

TEST_F(Dispatch, ClockFlagIsHeldAndGivenBack) {
    bool during = true;
    drumBeatDisplay.shown.clear();
    struct Peek : DrumBeatDisplay {
        bool* seen;
        void showDrumBeat(const std::string&) override { *seen = MidiInput::pointersEnabled(); }
    } peek;
    peek.seen = &during;
    DrumBeatDisplay::set(&peek);
    receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 90)));
    EXPECT_FALSE(during);
    EXPECT_TRUE(MidiInput::pointersEnabled());
    {
        const MidiInput::PointerHold held;
        receive(H("F0 00 01 05 01 00 02 00 10 F7"));
        EXPECT_FALSE(MidiInput::pointersEnabled());
    }
    DrumBeatDisplay::set(&drumBeatDisplay);
}

// ---- stored presets (02) and the bank receive ----

namespace {
class BankReceive : public Dispatch {
protected:
    void start(TransferKind type) {
        BankTransfer::choose(type);
        BankTransfer::start();
        BankTransfer::setNextSlot(0);
        receiveWindow.open = true;
        // The window holds the clock from its activation to its close.
        windowHold.emplace();
        receiveWindow.onClose = [this] {
            BankTransfer::end();
            windowHold.reset();
        };
        requestWaits(type == TransferKind::UserDrumBeats ? UnitMsg::kStoredDrum : UnitMsg::kStoredPreset);
    }
    std::optional<MidiInput::PointerHold> windowHold;
};
}  // namespace

TEST_F(BankReceive, FirstUserPreset) {
    start(TransferKind::UserPresets);
    const std::string block = dumps::presetBlock(4, kName);
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Data, Packing::pack(block));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Name, "ABCDEF");
    EXPECT_EQ(view.grid[0], "ABCDEF");
    EXPECT_EQ(BankTransfer::nextSlot(), 1);
    EXPECT_EQ(receiveWindow.pbar, std::vector<int>{1});
    EXPECT_EQ(receiveWindow.stat, std::vector<std::string>{"Receiving User Bank Preset: 1"});
    ASSERT_EQ(receiveWindow.fired.size(), 1u);
    EXPECT_EQ(receiveWindow.fired[0].command, 5);
    EXPECT_EQ(receiveWindow.fired[0].firstArg, 1);
    EXPECT_EQ(receiveWindow.fired[0].secondArg, 1);
    EXPECT_TRUE(sink.sent.empty());  // the next request goes out through the window's timer
    EXPECT_TRUE(view.log.empty());   // not shown as the current preset
}

// Only the answer to the request that waits fills a slot: not one that comes
// before the unit's identity reply to the request's round trip (it answers an
// earlier request), nor a second one (a copy, or an answer to an earlier
// request).
TEST_F(BankReceive, AnAnswerFillsASlotOnlyWhileItsRequestWaits) {
    start(TransferKind::UserPresets);
    const std::string first = dumps::preset(0x02, dumps::presetBlock(4, kName));
    const std::string second = dumps::preset(0x02, dumps::presetBlock(5, kName));
    receive(first);
    receive(first);
    receive(second);
    EXPECT_EQ(BankTransfer::nextSlot(), 1);
    EXPECT_EQ(receiveWindow.fired.size(), 1u);
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][1]->Data.empty());

    TransferWait::send(UnitMsg::kStoredPreset, [](bool) {}, [] {});  // the next request's round trip
    receive(second);
    EXPECT_EQ(BankTransfer::nextSlot(), 1) << "no identity reply yet";
    receive(kIdentityReply);
    receive(second);
    EXPECT_EQ(BankTransfer::nextSlot(), 2);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][1]->Data, second.substr(10, 74));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Data, first.substr(10, 74));
}

TEST_F(BankReceive, HundredthUserPresetClosesTheWindow) {
    start(TransferKind::UserPresets);
    BankTransfer::setNextSlot(99);
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][99]->Name, "ABCDEF");
    EXPECT_EQ(receiveWindow.pbar, std::vector<int>{100});
    EXPECT_EQ(receiveWindow.stat, std::vector<std::string>{"User Preset Bank Received"});
    EXPECT_TRUE(receiveWindow.fired.empty());
    EXPECT_EQ(receiveWindow.closed, 1);
    EXPECT_EQ(BankTransfer::nextSlot(), 0);
    EXPECT_TRUE(MidiInput::pointersEnabled());  // the closing window's value wins
}

TEST_F(BankReceive, FactoryBankAndWhichListIsTouched) {
    start(TransferKind::FactoryPresets);
    BankTransfer::setNextSlot(10);
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));  // main list shows the user bank
    EXPECT_EQ(UnitData::presetBanks()[Bank::Factory][10]->Name, "ABCDEF");
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][10]->Data.empty());
    EXPECT_TRUE(view.grid.empty());
    EXPECT_EQ(receiveWindow.stat.back(), "Receiving Factory Bank Preset: 11");
    EXPECT_EQ(receiveWindow.fired.back().firstArg, 0);
    EXPECT_EQ(receiveWindow.fired.back().secondArg, 11);
    Selection::showPresetBank(Bank::Factory);
    requestWaits();
    receive(dumps::preset(0x02, dumps::presetBlock(5, kName)));
    EXPECT_EQ(view.grid[11], "ABCDEF");
    BankTransfer::setNextSlot(99);
    requestWaits();
    receive(dumps::preset(0x02, dumps::presetBlock(6, kName)));
    EXPECT_EQ(receiveWindow.stat.back(), "Factory Preset Bank Received");
}

TEST_F(BankReceive, LibraryViewIsNotWrittenInto) {
    start(TransferKind::UserPresets);
    view.catVisible = true;
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    EXPECT_TRUE(view.grid.empty());
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Name, "ABCDEF");
}

TEST_F(BankReceive, WrongLengthWaits) {
    start(TransferKind::UserPresets);
    for (std::size_t len : {84u, 86u}) receive(dumps::preset(0x02, dumps::presetBlock(4), len));
    EXPECT_EQ(BankTransfer::nextSlot(), 0);
    EXPECT_TRUE(receiveWindow.fired.empty());
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][0]->Data.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(BankReceive, SlotOutsideTheBankEndsTheTransfer) {
    start(TransferKind::UserPresets);
    for (int bad : {100, -1, 5000}) {
        receiveWindow.open = true;
        BankTransfer::start();
        BankTransfer::choose(TransferKind::UserPresets);
        BankTransfer::setNextSlot(bad);
        requestWaits();
        receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
        EXPECT_EQ(BankTransfer::nextSlot(), bad);
    }
    EXPECT_EQ(receiveWindow.closed, 3);
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][100] == nullptr);
    EXPECT_TRUE(receiveWindow.fired.empty());
}

TEST_F(BankReceive, DrumDumpDuringAPresetReceiveIsDropped) {
    start(TransferKind::UserPresets);
    BankTransfer::setNextSlot(3);
    Selection::selectDrumBeat(8);
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 77)));
    EXPECT_EQ(BankTransfer::nextSlot(), 3);
    for (int s : {3, 8}) EXPECT_TRUE(UnitData::drumBeatBanks()[Bank::User][s]->Data.empty()) << s;
    EXPECT_TRUE(drumBeatDisplay.shown.empty());
    EXPECT_TRUE(receiveWindow.fired.empty());
    EXPECT_TRUE(receiveWindow.pbar.empty());
}

TEST_F(BankReceive, StoredDumpsDuringATransmitAreDropped) {
    BankTransfer::choose(TransferKind::UserPresets);  // the Transmit window's Start
    BankTransfer::start();
    transmitWindow.open = true;
    BankTransfer::setNextSlot(4);
    Selection::selectPreset(6);
    Selection::selectDrumBeat(6);
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 77)));
    EXPECT_EQ(BankTransfer::nextSlot(), 4);
    // Neither the receive slot nor the slot just written is overwritten.
    for (int s : {4, 6}) {
        EXPECT_TRUE(UnitData::presetBanks()[Bank::User][s]->Data.empty()) << s;
        EXPECT_TRUE(UnitData::drumBeatBanks()[Bank::User][s]->Data.empty()) << s;
    }
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(sink.sent.empty());  // no drum beat request in the middle of a transmit
}

TEST_F(BankReceive, UserDrumBank) {
    start(TransferKind::UserDrumBeats);
    const std::string block = dumps::drumBlock(0x03, 120);
    receive(dumps::drum(0x03, block));
    ASSERT_EQ(UnitData::drumBeatBanks()[Bank::User][0]->Data.size(), 51u);
    EXPECT_EQ(drumBeatDisplay.grid[0], UnitData::drumBeatBanks()[Bank::User][0]->Name);
    EXPECT_EQ(receiveWindow.pbar.back(), 101);
    EXPECT_EQ(receiveWindow.stat.back(), "Receiving User Bank Drum: 1");
    EXPECT_EQ(receiveWindow.fired.back().command, 6);
    EXPECT_EQ(receiveWindow.fired.back().firstArg, 1);
    EXPECT_EQ(receiveWindow.fired.back().secondArg, 0);
    // The same beat again: slot kept, still advancing.
    BankTransfer::setNextSlot(0);
    UnitData::renameDrumBeat(Bank::User, 0, "kept");
    requestWaits(UnitMsg::kStoredDrum);
    receive(dumps::drum(0x03, block));
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][0]->Name, "kept");
    EXPECT_EQ(drumBeatDisplay.grid[0], "kept");
    EXPECT_EQ(BankTransfer::nextSlot(), 1);
    // The last one closes without a text and leaves the counter at 100.
    BankTransfer::setNextSlot(99);
    const std::size_t texts = receiveWindow.stat.size();
    requestWaits(UnitMsg::kStoredDrum);
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 90)));
    EXPECT_EQ(receiveWindow.closed, 1);
    EXPECT_EQ(receiveWindow.stat.size(), texts);
    EXPECT_EQ(BankTransfer::nextSlot(), 100);
}

// ---- stored dumps outside a bank receive ----

TEST_F(Dispatch, StoredPresetOutsideAReceive) {
    BankTransfer::choose(TransferKind::FactoryPresets);  // factory Receive window open, not started
    Selection::selectPreset(12);
    Selection::selectDrumBeat(4);
    const std::string block = dumps::presetBlock(4, kName);
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][12]->Name, "ABCDEF");
    EXPECT_TRUE(UnitData::presetBanks()[Bank::Factory][12]->Data.empty());
    EXPECT_EQ(view.grid[12], "ABCDEF");
    EXPECT_EQ(view.curPNo, "U-12");
    EXPECT_EQ(view.curPName, "ABCDEF");
    EXPECT_EQ(CurrentValues::presetValues()[1], static_cast<unsigned char>(block[1]));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(lastSent(), "F0 00 01 05 01 00 02 00 0C F7");
}

// A stored preset while a transfer window is open and its transfer does not
// run answers a request of that transfer (a read-back of a transmit that
// stopped): no current preset.
TEST_F(Dispatch, StoredPresetWhileAStoppedTransmitIsOpenIsNoCurrentPreset) {
    BankTransfer::choose(TransferKind::UserPresets);
    transmitWindow.open = true;
    Selection::selectPreset(12);
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][12]->Data.empty());
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, EqualStoredPresetKeepsTheSlot) {
    BankTransfer::choose(TransferKind::UserPresets);
    const std::string block = dumps::presetBlock(4, kName);
    UnitData::updatePreset(Bank::User, 0, Packing::pack(block), "My long name");
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][0]->Name, "My long name");
    EXPECT_EQ(view.curPName, "My long name");
}

TEST_F(Dispatch, StoredPresetWithNoWindowChosen) {
    for (TransferKind type : {TransferKind::None, TransferKind::NoneSincePortScan, TransferKind::UserDrumBeats}) {
        BankTransfer::choose(type);
        receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    }
    EXPECT_TRUE(UnitData::presetBanks()[Bank::User][0]->Data.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, StoredDrumOutsideAReceive) {
    Selection::selectDrumBeat(3);
    Selection::showDrumBeatBank(Bank::Factory);  // factory list: dropped
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 120)));
    EXPECT_TRUE(UnitData::drumBeatBanks()[Bank::User][3]->Data.empty());
    EXPECT_TRUE(drumBeatDisplay.shown.empty());
    Selection::showDrumBeatBank(Bank::User);
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 120)).substr(0, 58));
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][3]->Data.substr(0, 2), H("00 03"));
    EXPECT_EQ(drumBeatDisplay.grid[3], UnitData::drumBeatBanks()[Bank::User][3]->Name);
    EXPECT_EQ(drumBeatDisplay.shown.size(), 1u);
    EXPECT_EQ(view.curDNo[0], "U-03");
    EXPECT_EQ(view.curDNo[1], "U-03");
    EXPECT_TRUE(sink.sent.empty());
}
