/*
 * Compares outgoing MIDI messages byte for byte with written-out hex. Messages are either built
 * directly through UnitMsg or sent through the program's own senders, in which case the fixture's
 * sink catches them. The SysEx messages meant for the unit share one eight-byte header, so the
 * tables spell out only what follows it. The remaining tests cover what the user sees: the hex
 * text on the status line and the connection text after an identity reply.
 */
#include "core/Views.h"
#include "protocol/MessageText.h"
#include "protocol/ParameterChange.h"
#include "protocol/PresetBlock.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include "ProtocolTest.h"

namespace {
const char* kHead = "F0 00 01 05 01 00 02 00";
std::string withHead(const std::string& rest) { return std::string(kHead) + " " + rest; }

// Keeps each text in order instead of showing it, so a test can check both the wording and how
// often the line was set.
struct StatusLog : StatusView {
    std::vector<std::string> status;
    void setStatus(const std::string& t) override { status.push_back(t); }
};

struct SetupStat : MidiSetupView {
    std::vector<std::string> stat;
    void showConnectionStatus(const std::string& t) override { stat.push_back(t); }
};

class Senders : public ProtocolTest {
protected:
    StatusLog view;
    // Declared after the view it registers, so it is built once the view exists and destroyed
    // before it.
    ScopedView<StatusView> viewReg{view};
    // Gives an empty text when nothing was sent, because back() on an empty vector is undefined.
    std::string last() const { return sink.sent.empty() ? "" : Hex(sink.sent.back()); }
};
}  // namespace

TEST_F(Senders, HeaderIsSetOnce) {
    EXPECT_EQ(Hex(UnitMsg::messageHeader()), kHead);
}

// Values travel as two nibbles, low one first: 250 is 0xFA and goes out as 0A 0F, 198 is 0xC6 and
// goes out as 06 0C. The edit-buffer and global requests carry no arguments, so the 37 passed with
// command 10 does not show up in its bytes.
TEST_F(Senders, EveryMessageTheProgramSends) {
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string bytes;
    } cases[] = {
        {"preset parameter", [] { PresetBlock::sendParameterChange(UnitMsg::ParameterChangeKind::Preset, 4, 250); }, withHead("01 02 00 04 0A 0F F7")},
        {"global setting", [] { PresetBlock::sendParameterChange(UnitMsg::ParameterChangeKind::Global, 11, 120); }, withHead("01 02 02 0B 08 07 F7")},
        {"preset parameter 198", [] { PresetBlock::sendParameterChange(UnitMsg::ParameterChangeKind::Preset, 6, 198); }, withHead("01 02 00 06 06 0C F7")},
        {"stored preset request", [] { UnitCodes::requestDump(5, 0, 99); }, withHead("05 00 63 F7")},
        {"stored user preset request", [] { UnitCodes::requestDump(5, 1, 7); }, withHead("05 01 07 F7")},
        {"stored drum request", [] { UnitCodes::requestDump(6, 42, 0); }, withHead("06 2A 00 F7")},
        {"edit preset request", [] { UnitCodes::requestDump(10, 37, 0); }, withHead("0A F7")},
        {"edit drum request", [] { UnitCodes::requestDump(12, 5, 3); }, withHead("0C F7")},
        {"global request", [] { UnitCodes::requestDump(14, 0, 0); }, withHead("0E F7")},
        {"select user preset", [] { UnitLink::selectPreset(Bank::User, 7); }, withHead("09 01 07 F7")},
        {"select factory preset", [] { UnitLink::selectPreset(Bank::Factory, 99); }, withHead("09 00 63 F7")},
        {"select drum for a write", [] { UnitLink::selectDrumBeat(12); }, withHead("08 0C F7")},
        {"select drum parameter 17", [] { ParameterChange::sendDrumBeatSelect(100); }, withHead("08 64 F7")},
        {"identity request", [] { UnitLink::sendSysex(UnitMsg::IdentityRequest()); }, "F0 7E 7F 06 01 F7"},
    };
    for (const auto& c : cases) {
        // Without the clear, messages of earlier cases would add up and break the count of one.
        sink.sent.clear();
        c.send();
        ASSERT_EQ(sink.sent.size(), 1u) << c.what;
        EXPECT_EQ(Hex(sink.sent[0]), c.bytes) << c.what;
    }
}

// The header takes 8 bytes and the closing F7 one. A parameter change has 6 between them (two
// command bytes, the table, the index and two nibbles), a stored dump request 3 and an edit-buffer
// request 1.
TEST_F(Senders, MessageLengths) {
    EXPECT_EQ(UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 1, 2).size(), 15u);
    EXPECT_EQ(UnitMsg::DrumValueChangeMessage(1, 2).size(), 15u);
    EXPECT_EQ(UnitMsg::DumpRequest(5, 1, 2).size(), 12u);
    EXPECT_EQ(UnitMsg::DumpRequest(6, 1, 0).size(), 12u);
    EXPECT_EQ(UnitMsg::DumpRequest(10, 0, 0).size(), 10u);
    EXPECT_EQ(UnitMsg::SelectPreset(Bank::User, 2).size(), 12u);
    EXPECT_EQ(UnitMsg::SelectDrum(2).size(), 11u);
}

TEST_F(Senders, UnknownDumpRequestSendsNothing) {
    // Only 5, 6, 10, 12 and 14 are used as requests above. The numbers here lie between and around
    // them, and none may fall through to a neighbour's message.
    for (int command : {0, 1, 7, 11, 13, 15, 255}) UnitCodes::requestDump(command, 0, 0);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Senders, DrumParameterChange) {
    // Same layout as a preset parameter change but with 01 01 in place of 02 00 after the first
    // command byte; 0xC5 is split into 05 0C.
    EXPECT_EQ(Hex(UnitMsg::DrumValueChangeMessage(12, 0xC5)), withHead("01 01 01 0C 05 0C F7"));
}

TEST_F(Senders, EditBufferPresetDump) {
    std::string data(74, '\0');
    for (int i = 0; i < 74; ++i) data[i] = static_cast<char>(i);
    const std::string m = UnitMsg::PresetDump(UnitMsg::kEditPreset, data);
    // 8 header bytes, 2 command bytes, 74 data bytes and F7. The data must already be packed,
    // since it is copied in unchanged.
    ASSERT_EQ(m.size(), 85u);
    EXPECT_EQ(Hex(m.substr(0, 10)), withHead("0B 02"));
    EXPECT_EQ(m.substr(10, 74), data);
    EXPECT_EQ(static_cast<unsigned char>(m[84]), 0xF7);
    // The stored and edit forms differ only in the first command byte, 02 against 0B.
    EXPECT_EQ(Hex(UnitMsg::PresetDump(UnitMsg::kStoredPreset, data).substr(8, 2)), "02 02");
}

TEST_F(Senders, DrumDumpFromAStoredRecord) {
    // A record as received: header's last byte, command 03, 49 data bytes.
    std::string record = H("00 03");
    // The values run from 10 to 40, so they are valid data bytes and differ from each other; a
    // shifted copy would show.
    for (int i = 0; i < 49; ++i) record.push_back(static_cast<char>(0x10 + i % 0x60));
    // The record's first two bytes are dropped and the builder writes its own header and command,
    // so a beat received as stored (03) can go out as an edit-buffer dump (0D).
    const std::string m = UnitMsg::DrumDump(UnitMsg::kEditDrum, record);
    ASSERT_EQ(m.size(), 59u);
    EXPECT_EQ(Hex(m.substr(0, 9)), withHead("0D"));
    EXPECT_EQ(m.substr(9, 49), record.substr(2));
    EXPECT_EQ(static_cast<unsigned char>(m[58]), 0xF7);
    // A broken record still gives a well-formed, shorter message.
    EXPECT_EQ(Hex(UnitMsg::DrumDump(UnitMsg::kStoredDrum, "\x01")), withHead("03 F7"));
}

TEST_F(Senders, SendShowsHexOnStatusLine) {
    UnitCodes::requestDump(10, 0, 0);
    ASSERT_EQ(view.status.size(), 1u);
    EXPECT_EQ(view.status[0], "F0 0 1 5 1 0 2 0 A F7");
}

// Only the SysEx path reports on the status line; a three-byte message goes out silently.
TEST_F(Senders, SendShortMessageLeavesStatusAlone) {
    UnitLink::sendShortMessage(0xFA, 0, 0);
    EXPECT_EQ(last(), "FA 00 00");
    EXPECT_TRUE(view.status.empty());
}

TEST(hexText, Forms) {
    EXPECT_EQ(MessageText::hexText(""), "");
    // The length is given because a plain "\0" literal would make an empty string. A zero byte
    // still has to show one digit.
    EXPECT_EQ(MessageText::hexText(std::string(1, '\0')), "0");
    EXPECT_EQ(MessageText::hexText(H("F0 7E 7F 06 01 F7")), "F0 7E 7F 6 1 F7");
    EXPECT_EQ(MessageText::hexText(H("F0 00 01 05 01 00 02 00 0E F7")), "F0 0 1 5 1 0 2 0 E F7");
    EXPECT_EQ(MessageText::hexText(H("10 FF 0A")), "10 FF A");
}

// Each message must set the status exactly once, with an empty text when it is not the unit's
// reply. That clears an earlier "connected" text. The first two cases differ only in the eleventh
// byte, 02 against 01; the fourth has 02 there but 01 as its fifth byte, so the eleventh alone
// does not decide. The cut reply has ten bytes and must not be read past its end.
TEST_F(Senders, DeviceInquiry) {
    SetupStat setup;
    ScopedView<MidiSetupView> setupReg(setup);
    struct Case {
        const char* what;
        std::string msg;
        const char* stat;
    } cases[] = {
        {"unit's identity reply", H("F0 7E 00 06 02 00 01 05 00 00 02 00 01 00 00 00 F7"), "KuvoCube Connected"},
        {"other family member", H("F0 7E 00 06 02 00 01 05 00 00 01 00 01 00 00 00 F7"), ""},
        {"echoed identity request", H("F0 7E 7F 06 01 F7"), ""},
        {"not an identity reply, byte 11 is 02", H("F0 7E 00 06 01 00 00 00 00 00 02 F7"), ""},
        {"reply cut before byte 11", H("F0 7E 00 06 02 00 01 05 00 F7"), ""},
    };
    for (const auto& c : cases) {
        setup.stat.clear();
        MessageText::checkIdentityReply(c.msg);
        ASSERT_EQ(setup.stat.size(), 1u) << c.what;
        EXPECT_EQ(setup.stat[0], c.stat) << c.what;
    }
}
