#include "protocol/LProg_Module.h"
#include "protocol/MIDISYS.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

#include "Dumps.h"
#include "ViewTest.h"

using VORN_MIDI_Module::MidiExclRec;

namespace {

class Dispatch : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        for (int b = 0; b < 2; ++b)
            for (int s = 0; s < 100; ++s) {
                A____A::VORN_PRG[b][s] = newProg();
                A____A::VORN_SEQ[b][s] = newSeq();
            }
    }
    void receive(const std::string& msg) {
        A____A::minm = msg;
        MidiExclRec();
        EXPECT_FALSE(A____A::GONOT);
        EXPECT_TRUE(A____A::minm.empty());
    }
    std::string lastSent() const { return sink.sent.empty() ? "" : Hex(sink.sent.back()); }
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
        EXPECT_FALSE(A____A::VORN_PED) << len;
        EXPECT_TRUE(view.log.empty()) << len;
    }
    receive(dumps::preset(0x0B, block));
    ASSERT_TRUE(A____A::VORN_PED);
    EXPECT_EQ(A____A::VORN_PED->Data, VORN_Code_Module::PackVorn(block));
    EXPECT_EQ(A____A::VORN_PED->Name, "ABCDEF");
    for (int i = 0; i < 64; ++i) EXPECT_EQ(A____A::GPVal[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(view.parC[0].value, static_cast<unsigned char>(block[0]));
    EXPECT_EQ(view.curPName, "ABCDEF");
    EXPECT_TRUE(sink.sent.empty());  // shown, never echoed back
}

TEST_F(Dispatch, EditPresetServesEveryPendingRequest) {
    A____A::Cur_PST = 7;
    A____A::Cur_Cat = 5;
    A____A::WRTYPE = 2;
    A____A::COPY_PRG_ON = true;
    A____A::ADD_TO_LIB_ON = true;
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    EXPECT_EQ(view.curPNo, "U-07");
    EXPECT_EQ(write.presetOpens, std::vector<std::string>{"ABCDEF"});
    EXPECT_EQ(A____A::WriteStr, A____A::VORN_PED->Data);
    ASSERT_TRUE(A____A::COPY_PRG);
    EXPECT_EQ(A____A::COPY_PRG->Data, A____A::VORN_PED->Data);
    EXPECT_NE(A____A::COPY_PRG, A____A::VORN_PED);  // a copy
    ASSERT_EQ(lib.added.size(), 1u);
    EXPECT_EQ(lib.added[0].cat, 5);
    EXPECT_EQ(lib.added[0].name, "ABCDEF");
    EXPECT_FALSE(A____A::COPY_PRG_ON);
    EXPECT_FALSE(A____A::ADD_TO_LIB_ON);
    EXPECT_EQ(A____A::WRTYPE, 2);  // the dialog clears it
}

TEST_F(Dispatch, FactoryNumberComesFromTheSelection) {
    A____A::Cur_PBN = 1;
    A____A::Cur_PST = 42;
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));
    EXPECT_EQ(view.curPNo, "F-42");
}

TEST_F(Dispatch, RejectedPresetDumpServesNothing) {
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    const ProgRef before = A____A::VORN_PED;
    A____A::ADD_TO_LIB_ON = true;
    A____A::COPY_PRG_ON = true;
    A____A::WRTYPE = 2;
    receive(dumps::preset(0x0B, dumps::presetBlock(2), 84));
    EXPECT_TRUE(lib.added.empty());
    EXPECT_TRUE(A____A::ADD_TO_LIB_ON);
    EXPECT_TRUE(A____A::COPY_PRG_ON);
    EXPECT_TRUE(write.presetOpens.empty());
    EXPECT_EQ(A____A::VORN_PED, before);
}

TEST_F(Dispatch, WriteDialogRequestIsConsumedWhenItOpens) {
    A____A::WRTYPE = 2;
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    const std::string kept = A____A::WriteStr;
    // "Sensing" keeps asking; the next dump must not touch the open dialog.
    receive(dumps::preset(0x0B, dumps::presetBlock(9, H("1A 1B 1C 00 00 00"))));
    EXPECT_EQ(write.presetOpens.size(), 1u);
    EXPECT_EQ(A____A::WriteStr, kept);
    EXPECT_EQ(view.curPName, "OPQ   ");  // the display still follows the unit
    write.open = false;  // dialog ended; a new Write is served again
    receive(dumps::preset(0x0B, dumps::presetBlock(9, H("1A 1B 1C 00 00 00"))));
    EXPECT_EQ(write.presetOpens.size(), 2u);
}

// Each command's request, left unanswered, lapses 5 s after the command's
// press and the status line names the command; the answers that come later
// serve nothing: no copy, no filing, and no Write dialog out of the blue.
TEST_F(Dispatch, UnansweredRequestsLapseAndSaySo) {
    using VORN_MIDI_Module::EditCommand;
    struct Case {
        EditCommand command;
        int32_t request;
        std::function<void()> press;
        std::function<bool()> pending;
        const char* status;
    };
    const Case cases[] = {
        {EditCommand::Write, 10, [] { A____A::WRTYPE = 2; }, [] { return A____A::WRTYPE != 0; },
         "Preset not written: the Kuvo Cube did not answer Write"},
        {EditCommand::CopyPreset, 10, [] { A____A::COPY_PRG_ON = true; }, [] { return A____A::COPY_PRG_ON; },
         "Preset not copied: the Kuvo Cube did not answer Copy Preset"},
        {EditCommand::AddCurrent, 10, [] { A____A::ADD_TO_LIB_ON = true; }, [] { return A____A::ADD_TO_LIB_ON; },
         "Preset not added: the Kuvo Cube did not answer Add Current"},
        {EditCommand::WriteDrum, 12, [] { A____A::WRTYPE = 3; }, [] { return A____A::WRTYPE != 0; },
         "Drum beat not written: the Kuvo Cube did not answer Write"},
        {EditCommand::CopyDrum, 12, [] { A____A::COPY_SEQ_ON = true; }, [] { return A____A::COPY_SEQ_ON; },
         "Drum beat not copied: the Kuvo Cube did not answer Copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        view.status.clear();
        c.press();
        VORN_MIDI_Module::AwaitAnswer(c.command);
        Vorn_Functions::Dump_Reqest(c.request, 0, 0);
        ASSERT_EQ(timers.jobs.size(), 1u);
        EXPECT_EQ(timers.jobs[0].ms, 5000);
        timers.runAll();
        EXPECT_FALSE(c.pending());
        EXPECT_EQ(said(), std::vector<std::string>{c.status});

        receive(dumps::preset(0x0B, dumps::presetBlock(1)));
        receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 120)));
        EXPECT_FALSE(A____A::COPY_PRG);
        EXPECT_FALSE(A____A::COPY_SEQ);
        EXPECT_TRUE(lib.added.empty());
        EXPECT_TRUE(write.presetOpens.empty());
        EXPECT_EQ(write.drumOpens, 0);
    }
}

// The Write dialog, once an answer opened it, stays armed until OK or Cancel
// however long the user takes, and nothing is said.
TEST_F(Dispatch, AnsweredWriteDoesNotExpireWhileItsDialogIsOpen) {
    A____A::WRTYPE = 2;
    VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::Write);
    Vorn_Functions::Dump_Reqest(10, 0, 0);
    receive(dumps::preset(0x0B, dumps::presetBlock(1, kName)));
    ASSERT_EQ(write.presetOpens.size(), 1u);
    timers.runAll();
    EXPECT_EQ(A____A::WRTYPE, 2);
    EXPECT_TRUE(said().empty());
}

// Only the latest press's time counts: a press made while the request waits
// starts its time again, and the time of a served press lets a later one be.
TEST_F(Dispatch, EveryPressStartsTheWaitAgain) {
    auto press = [] {
        A____A::COPY_PRG_ON = true;
        VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::CopyPreset);
        Vorn_Functions::Dump_Reqest(10, 0, 0);
    };
    press();
    press();  // before the answer
    ASSERT_EQ(timers.jobs.size(), 2u);
    timers.jobs[0].fn();  // the first press's time is up
    EXPECT_TRUE(A____A::COPY_PRG_ON);
    EXPECT_TRUE(said().empty());
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));  // served within the second press's time
    ASSERT_TRUE(A____A::COPY_PRG);
    timers.jobs[1].fn();
    EXPECT_TRUE(said().empty());

    timers.jobs.clear();
    press();
    receive(dumps::preset(0x0B, dumps::presetBlock(2)));  // served in time
    press();                                            // a second copy
    timers.jobs.front().fn();                           // the served press's time
    EXPECT_TRUE(A____A::COPY_PRG_ON);
    timers.jobs.back().fn();
    EXPECT_FALSE(A____A::COPY_PRG_ON);
    EXPECT_EQ(said(), std::vector<std::string>{"Preset not copied: the Kuvo Cube did not answer Copy Preset"});
}

// ---- edit-buffer drum beat (0D) ----

TEST_F(Dispatch, EditDrumByLength) {
    const std::string block = dumps::drumBlock(0x0D, 120);
    const std::string full = dumps::drum(0x0D, block);
    ASSERT_EQ(full.size(), 59u);
    A____A::COPY_SEQ_ON = true;
    A____A::WRTYPE = 3;
    // 60 bytes, and 59 whose last byte is not F7 (60 once completed): dropped.
    for (const std::string& bad : {full.substr(0, 58) + H("00 F7"), full.substr(0, 58) + '\x00'}) {
        receive(bad);
        EXPECT_FALSE(A____A::VORN_SED);
        EXPECT_TRUE(A____A::COPY_SEQ_ON);
        EXPECT_EQ(write.drumOpens, 0);
    }
    receive(full.substr(0, 58));  // F7 missing: completed and accepted
    ASSERT_TRUE(A____A::VORN_SED);
    EXPECT_EQ(A____A::VORN_SED->Data, full.substr(7, 51));
    EXPECT_EQ(A____A::VORN_SED->Data.substr(0, 2), H("00 0D"));
    ASSERT_EQ(seq.shown.size(), 1u);
    EXPECT_EQ(seq.shown[0], block);
    for (int i = 0; i < 44; ++i) EXPECT_EQ(A____A::GSVal[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(A____A::COPY_SEQ, A____A::VORN_SED);  // one record
    EXPECT_EQ(seq.pasteEnabled, 1);
    EXPECT_FALSE(A____A::COPY_SEQ_ON);
    EXPECT_EQ(write.drumOpens, 1);
    EXPECT_EQ(A____A::WriteStr, A____A::VORN_SED->Data);
    EXPECT_EQ(view.curDNo[0], "U-00");
    EXPECT_EQ(view.curDNo[1], "U-00");
    EXPECT_EQ(view.curDName[1], view.curDName[0]);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, DrumDumpDoesNotFileIntoTheLibrary) {
    A____A::ADD_TO_LIB_ON = true;
    receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 100)));
    EXPECT_TRUE(lib.added.empty());
    EXPECT_TRUE(A____A::ADD_TO_LIB_ON);  // still waiting for the preset
    receive(dumps::preset(0x0B, dumps::presetBlock(1)));
    EXPECT_EQ(lib.added.size(), 1u);
}

// ---- global settings (0F) ----

TEST_F(Dispatch, GlobalDump) {
    std::string g(16, '\0');
    for (int i = 0; i < 16; ++i) g[i] = static_cast<char>(i + 1);
    g[11] = static_cast<char>(200);
    const std::string full = dumps::global(g);
    ASSERT_EQ(full.size(), 30u);
    receive(full.substr(0, 29));  // completed
    for (int i = 0; i <= 12; ++i) EXPECT_EQ(A____A::GMVal[i], static_cast<unsigned char>(g[i])) << i;
    EXPECT_EQ(A____A::GMVal[13], 0);
    EXPECT_EQ(view.parM[11], 200);
    EXPECT_TRUE(sink.sent.empty());
    A____A::GMVal = {};
    receive(full + '\xF7');  // 31 bytes
    receive(full.substr(0, 28) + '\xF7');  // 29 with F7
    EXPECT_EQ(A____A::GMVal[2], 0);
    receive(full);
    EXPECT_EQ(A____A::GMVal[2], 3);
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
    A____A::Receive_ON = true;
    trn.open = true;
    for (const auto& m : cases) {
        receive(m);
        EXPECT_TRUE(view.log.empty()) << Hex(m);
        EXPECT_FALSE(A____A::VORN_PED) << Hex(m);
        EXPECT_EQ(trn.steps, 0) << Hex(m);
        EXPECT_TRUE(Module2::BarPosEN) << Hex(m);
    }
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, IdentityReplyReachesTheSetupWindow) {
    struct Setup : MidiSetupView {
        std::string stat = "Not Connected";
        void setStat(const std::string& t) override { stat = t; }
    } setup;
    ScopedView<MidiSetupView> setupReg(setup);
    receive(H("F0 7E 00 06 02 00 01 05 00 00 02 00 01 00 00 00 F7"));
    EXPECT_EQ(setup.stat, "KuvoCube Connected");
}

TEST_F(Dispatch, WriteAckReachesOnlyARunningTransmit) {
    const std::string ack = H("F0 00 01 05 01 00 02 00 11 F7");
    receive(ack);  // nothing runs
    trn.open = true;
    receive(ack);  // window open, not started
    A____A::Receive_ON = true;
    trn.open = false;
    recv.open = true;
    receive(ack);  // a bank receive is running, not a transmit
    EXPECT_EQ(trn.steps, 0);
    trn.open = true;
    recv.open = false;
    receive(ack);
    receive(H("F0 00 01 05 01 00 02 00 11 00 00 00 00 F7"));  // any length
    EXPECT_EQ(trn.steps, 2);
}

TEST_F(Dispatch, ClockFlagIsHeldAndGivenBack) {
    bool during = true;
    seq.shown.clear();
    struct Peek : SeqView {
        bool* seen;
        void DISPLAY_SEQ(const std::string&) override { *seen = Module2::BarPosEN; }
    } peek;
    peek.seen = &during;
    SeqView::set(&peek);
    receive(dumps::drum(0x0D, dumps::drumBlock(0x0D, 90)));
    EXPECT_FALSE(during);
    EXPECT_TRUE(Module2::BarPosEN);
    Module2::BarPosEN = false;
    receive(H("F0 00 01 05 01 00 02 00 10 F7"));
    EXPECT_FALSE(Module2::BarPosEN);
    SeqView::set(&seq);
}

// ---- stored presets (02) and the bank receive ----

namespace {
class BankReceive : public Dispatch {
protected:
    void start(int type) {
        A____A::Receive_TYPE = type;
        A____A::Receive_ON = true;
        A____A::Rec_PST = 0;
        recv.open = true;
        // The window clears the clock when active and sets it when it closes.
        Module2::BarPosEN = false;
        recv.onClose = [] {
            A____A::Receive_ON = false;
            A____A::Receive_TYPE = 0;
            Module2::BarPosEN = true;
        };
    }
};
}  // namespace

TEST_F(BankReceive, FirstUserPreset) {
    start(1);
    const std::string block = dumps::presetBlock(4, kName);
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(A____A::VORN_PRG[0][0]->Data, VORN_Code_Module::PackVorn(block));
    EXPECT_EQ(A____A::VORN_PRG[0][0]->Name, "ABCDEF");
    EXPECT_EQ(view.grid[0], "ABCDEF");
    EXPECT_EQ(A____A::Rec_PST, 1);
    EXPECT_EQ(recv.pbar, std::vector<int>{1});
    EXPECT_EQ(recv.stat, std::vector<std::string>{"Receiving User Bank Preset: 1"});
    ASSERT_EQ(recv.fired.size(), 1u);
    EXPECT_EQ(recv.fired[0].req, 5);
    EXPECT_EQ(recv.fired[0].hh, 1);
    EXPECT_EQ(recv.fired[0].ll, 1);
    EXPECT_TRUE(sink.sent.empty());  // the next request goes out through the window's timer
    EXPECT_TRUE(view.log.empty());   // not shown as the current preset
}

TEST_F(BankReceive, HundredthUserPresetClosesTheWindow) {
    start(1);
    A____A::Rec_PST = 99;
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    EXPECT_EQ(A____A::VORN_PRG[0][99]->Name, "ABCDEF");
    EXPECT_EQ(recv.pbar, std::vector<int>{100});
    EXPECT_EQ(recv.stat, std::vector<std::string>{"User Preset Bank Received"});
    EXPECT_TRUE(recv.fired.empty());
    EXPECT_EQ(recv.closed, 1);
    EXPECT_EQ(A____A::Rec_PST, 0);
    EXPECT_TRUE(Module2::BarPosEN);  // the closing window's value wins
}

TEST_F(BankReceive, FactoryBankAndWhichListIsTouched) {
    start(3);
    A____A::Rec_PST = 10;
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));  // main list shows the user bank
    EXPECT_EQ(A____A::VORN_PRG[1][10]->Name, "ABCDEF");
    EXPECT_TRUE(A____A::VORN_PRG[0][10]->Data.empty());
    EXPECT_TRUE(view.grid.empty());
    EXPECT_EQ(recv.stat.back(), "Receiving Factory Bank Preset: 11");
    EXPECT_EQ(recv.fired.back().hh, 0);
    EXPECT_EQ(recv.fired.back().ll, 11);
    A____A::Cur_PBN = 1;
    receive(dumps::preset(0x02, dumps::presetBlock(5, kName)));
    EXPECT_EQ(view.grid[11], "ABCDEF");
    A____A::Rec_PST = 99;
    receive(dumps::preset(0x02, dumps::presetBlock(6, kName)));
    EXPECT_EQ(recv.stat.back(), "Factory Preset Bank Received");
}

TEST_F(BankReceive, LibraryViewIsNotWrittenInto) {
    start(1);
    view.catVisible = true;
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    EXPECT_TRUE(view.grid.empty());
    EXPECT_EQ(A____A::VORN_PRG[0][0]->Name, "ABCDEF");
}

TEST_F(BankReceive, WrongLengthWaits) {
    start(1);
    for (std::size_t len : {84u, 86u}) receive(dumps::preset(0x02, dumps::presetBlock(4), len));
    EXPECT_EQ(A____A::Rec_PST, 0);
    EXPECT_TRUE(recv.fired.empty());
    EXPECT_TRUE(A____A::VORN_PRG[0][0]->Data.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(BankReceive, SlotOutsideTheBankEndsTheTransfer) {
    start(1);
    for (int bad : {100, -1, 5000}) {
        recv.open = true;
        A____A::Receive_ON = true;
        A____A::Receive_TYPE = 1;
        A____A::Rec_PST = bad;
        receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
        EXPECT_EQ(A____A::Rec_PST, bad);
    }
    EXPECT_EQ(recv.closed, 3);
    EXPECT_TRUE(A____A::VORN_PRG[0][100] == nullptr);
    EXPECT_TRUE(recv.fired.empty());
}

TEST_F(BankReceive, DrumDumpDuringAPresetReceiveIsDropped) {
    start(1);
    A____A::Rec_PST = 3;
    A____A::Cur_SEQ = 8;
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 77)));
    EXPECT_EQ(A____A::Rec_PST, 3);
    for (int s : {3, 8}) EXPECT_TRUE(A____A::VORN_SEQ[0][s]->Data.empty()) << s;
    EXPECT_TRUE(seq.shown.empty());
    EXPECT_TRUE(recv.fired.empty());
    EXPECT_TRUE(recv.pbar.empty());
}

TEST_F(BankReceive, StoredDumpsDuringATransmitAreDropped) {
    A____A::Receive_TYPE = 1;  // the Transmit window's Start
    A____A::Receive_ON = true;
    trn.open = true;
    A____A::Rec_PST = 4;
    A____A::Cur_PST = 6;
    A____A::Cur_SEQ = 6;
    receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 77)));
    EXPECT_EQ(A____A::Rec_PST, 4);
    // Neither the receive slot nor the slot just written is overwritten.
    for (int s : {4, 6}) {
        EXPECT_TRUE(A____A::VORN_PRG[0][s]->Data.empty()) << s;
        EXPECT_TRUE(A____A::VORN_SEQ[0][s]->Data.empty()) << s;
    }
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(sink.sent.empty());  // no drum beat request in the middle of a transmit
}

TEST_F(BankReceive, UserDrumBank) {
    start(4);
    const std::string block = dumps::drumBlock(0x03, 120);
    receive(dumps::drum(0x03, block));
    ASSERT_EQ(A____A::VORN_SEQ[0][0]->Data.size(), 51u);
    EXPECT_EQ(seq.grid[0], A____A::VORN_SEQ[0][0]->Name);
    EXPECT_EQ(recv.pbar.back(), 101);
    EXPECT_EQ(recv.stat.back(), "Receiving User Bank Drum: 1");
    EXPECT_EQ(recv.fired.back().req, 6);
    EXPECT_EQ(recv.fired.back().hh, 1);
    EXPECT_EQ(recv.fired.back().ll, 0);
    // The same beat again: slot kept, still advancing.
    A____A::Rec_PST = 0;
    A____A::VORN_SEQ[0][0]->Name = "kept";
    receive(dumps::drum(0x03, block));
    EXPECT_EQ(A____A::VORN_SEQ[0][0]->Name, "kept");
    EXPECT_EQ(seq.grid[0], "kept");
    EXPECT_EQ(A____A::Rec_PST, 1);
    // The last one closes without a text and leaves the counter at 100.
    A____A::Rec_PST = 99;
    const std::size_t texts = recv.stat.size();
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 90)));
    EXPECT_EQ(recv.closed, 1);
    EXPECT_EQ(recv.stat.size(), texts);
    EXPECT_EQ(A____A::Rec_PST, 100);
}

// ---- stored dumps outside a bank receive ----

TEST_F(Dispatch, StoredPresetOutsideAReceive) {
    A____A::Receive_TYPE = 3;  // factory Receive window open, not started
    A____A::Cur_PST = 12;
    A____A::Cur_SEQ = 4;
    const std::string block = dumps::presetBlock(4, kName);
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(A____A::VORN_PRG[0][12]->Name, "ABCDEF");
    EXPECT_TRUE(A____A::VORN_PRG[1][12]->Data.empty());
    EXPECT_EQ(view.grid[12], "ABCDEF");
    EXPECT_EQ(view.curPNo, "U-12");
    EXPECT_EQ(view.curPName, "ABCDEF");
    EXPECT_EQ(A____A::GPVal[1], static_cast<unsigned char>(block[1]));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(lastSent(), "F0 00 01 05 01 00 02 00 0C F7");
}

TEST_F(Dispatch, EqualStoredPresetKeepsTheSlot) {
    A____A::Receive_TYPE = 1;
    const std::string block = dumps::presetBlock(4, kName);
    A____A::VORN_PRG[0][0]->Data = VORN_Code_Module::PackVorn(block);
    A____A::VORN_PRG[0][0]->Name = "My long name";
    receive(dumps::preset(0x02, block));
    EXPECT_EQ(A____A::VORN_PRG[0][0]->Name, "My long name");
    EXPECT_EQ(view.curPName, "My long name");
}

TEST_F(Dispatch, StoredPresetWithNoWindowChosen) {
    for (int type : {0, -1, 4}) {
        A____A::Receive_TYPE = type;
        receive(dumps::preset(0x02, dumps::presetBlock(4, kName)));
    }
    EXPECT_TRUE(A____A::VORN_PRG[0][0]->Data.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Dispatch, StoredDrumOutsideAReceive) {
    A____A::Cur_SEQ = 3;
    A____A::Cur_SBN = 1;  // factory list: dropped
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 120)));
    EXPECT_TRUE(A____A::VORN_SEQ[0][3]->Data.empty());
    EXPECT_TRUE(seq.shown.empty());
    A____A::Cur_SBN = 0;
    receive(dumps::drum(0x03, dumps::drumBlock(0x03, 120)).substr(0, 58));
    EXPECT_EQ(A____A::VORN_SEQ[0][3]->Data.substr(0, 2), H("00 03"));
    EXPECT_EQ(seq.grid[3], A____A::VORN_SEQ[0][3]->Name);
    EXPECT_EQ(seq.shown.size(), 1u);
    EXPECT_EQ(view.curDNo[0], "U-03");
    EXPECT_EQ(view.curDNo[1], "U-03");
    EXPECT_TRUE(sink.sent.empty());
}
