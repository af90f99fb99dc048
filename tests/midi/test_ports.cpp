#include "core/PortChoice.h"
#include "midi/MidiPorts.h"

#include "MidiTestKit.h"
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "midi/MidiLoopback.h"
#include "midi/Transport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using MidiPorts::Endpoint;

// Most significant byte first: each cast keeps the low eight bits of its shift, so 21 gives the
// bytes 0, 0, 0, 21. The brace list keeps the zero bytes, where a C string would end at the first
// one.
std::string be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

using miditest::bytes;
using miditest::MapLog;

class PortsTest : public ::testing::Test {
protected:
    void SetUp() override { miditest::startOnLoopback(); }
    void TearDown() override { resetAll(); }
    // The client comes first because both lists are filled from it. A failed ASSERT_TRUE returns
    // from this helper alone, so the calling test runs on.
    void scan() {
        ASSERT_TRUE(MidiPorts::newClient());
        MidiPorts::listDestinations();
        MidiPorts::listSources();
    }
};

// ---- Labels ----

struct LabelCase {
    Endpoint endpoint;
    std::string label;
};

class LabelTable : public PortsTest, public ::testing::WithParamInterface<LabelCase> {};

// The named objects have to exist before the scan, as the label takes its device part from them.
// Labels count from 1 while rows count from 0, hence index 1 for the single destination.
TEST_P(LabelTable, LabelIsModelNameAndFirstConnectedDevice) {
    MidiLoopback::addObject(11, "Unit");
    MidiLoopback::addObject(21, "Left");
    MidiLoopback::addObject(22, "Right");
    MidiLoopback::addObject(30, "");
    MidiLoopback::addDestination(GetParam().endpoint, nullptr);
    scan();
    ASSERT_EQ(MidiPorts::destinationCount(), 1);
    EXPECT_EQ(MidiPorts::destinationLabels()[1], GetParam().label);
}

// The endpoint's third field holds the connected IDs back to back, 4 bytes each. The explicit
// length 2 in the case with two stray bytes matters: without it the literal would end at its first
// zero byte and add nothing.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTable,
    ::testing::Values(LabelCase{{"Port 1", "Alpha", "", "k"}, "Alpha:Port 1"},
                      LabelCase{{"Port 1", "Alpha", be32(11), "k"}, "Alpha:Port 1:Unit"},
                      LabelCase{{"", "", "", "k"}, ":"},
                      // 0 skipped, 99 names nothing, Left found, Right never read
                      LabelCase{{"P", "M", be32(0) + be32(99) + be32(21) + be32(22), "k"}, "M:P:Left"},
                      // a device without a name: nothing is appended
                      LabelCase{{"P", "M", be32(30) + be32(21), "k"}, "M:P"},
                      // only whole 4-byte IDs are read
                      LabelCase{{"P", "M", be32(99) + std::string("\x00\x00", 2), "k"}, "M:P"},
                      LabelCase{{"P", "M", be32(99), "k"}, "M:P"}));

// The empty scan comes first, then 70 sources, numbered S0 to S69. Label 70 therefore belongs to
// row 69, "M:S69".
TEST_F(PortsTest, NoPortLimitAndNoPortsAtAll) {
    scan();
    EXPECT_EQ(MidiPorts::sourceCount(), 0);
    EXPECT_EQ(MidiPorts::destinationCount(), 0);
    EXPECT_TRUE(MidiPorts::realSources().empty());

    for (int i = 0; i < 70; ++i) MidiLoopback::addSource({"S" + std::to_string(i), "M", "", ""});
    scan();
    ASSERT_EQ(MidiPorts::sourceCount(), 70);
    EXPECT_EQ(MidiPorts::sourceLabels()[70], "M:S69");
    EXPECT_EQ(MidiPorts::realSources().size(), 70u);
}

// ---- Connect and send ----

class SendTest : public PortsTest {
protected:
    // Both devices are added before the scan, so A is row 0 and B is row 1 in the tests below.
    // Each callback records a packet as one vector element, which makes split or joined packets
    // visible.
    void SetUp() override {
        PortsTest::SetUp();
        a = MidiLoopback::addDevice("A", [this](const std::string& p) { toA.push_back(p); });
        b = MidiLoopback::addDevice("B", [this](const std::string& p) { toB.push_back(p); });
        scan();
        Transport::setSink(MidiPorts::portSink());
    }
    MidiLoopback::Device a, b;
    std::vector<std::string> toA, toB;
};

// Row 1 is B. The dump is 1 + 83 + 1 = 85 bytes long and must still arrive as one element. The
// short packet 250, 0, 0 equals the bytes of cc (250 is 0xFA), so its zero data bytes have to be
// sent too.
TEST_F(SendTest, EveryMessageLeavesAsOnePacketOfExactlyItsBytes) {
    PortChoice::chooseUnitOutput(1);
    MidiPorts::connectUnitOutput();
    const std::string cc = bytes({0xFA, 0x00, 0x00});
    const std::string ident = bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    std::string dump = bytes({0xF0}) + std::string(83, '\x05') + bytes({0xF7});
    Transport::send(cc);
    Transport::send(ident);
    Transport::send(dump);
    EXPECT_EQ(toB, (std::vector<std::string>{cc, ident, dump}));
    EXPECT_TRUE(toA.empty());
    MidiPorts::sendShortPacket(250, 0, 0);
    EXPECT_EQ(toB.back(), cc);
}

// Each round connects row 0 first, so there is a live destination that the bad row must clear.
// With two devices, 2 is the first row past the end.
TEST_F(SendTest, NoDestinationOrARowOutsideTheScanSendsNothing) {
    for (int row : {-1, 2, 1000}) {
        PortChoice::chooseUnitOutput(0);
        MidiPorts::connectUnitOutput();
        PortChoice::chooseUnitOutput(row);
        MidiPorts::connectUnitOutput();
        EXPECT_EQ(MidiPorts::currentDestination(), nullptr) << row;
        Transport::send("\xF0\xF7");
        EXPECT_TRUE(toA.empty()) << row;
    }
}

// A device has two endpoints, and both of A's are removed. After the new scan B moves from row 1
// to row 0 and C takes row 1; the program reads from a device's out end.
TEST_F(SendTest, RowsFollowTheLatestScan) {
    MidiLoopback::remove(a.in);
    MidiLoopback::remove(a.out);
    auto c = MidiLoopback::addDevice("C", nullptr);
    scan();  // now B, C
    PortChoice::chooseUnitOutput(0);
    MidiPorts::connectUnitOutput();
    Transport::send("x");
    EXPECT_EQ(toB, std::vector<std::string>{"x"});
    EXPECT_TRUE(toA.empty());
    PortChoice::chooseUnitInput(1);
    MidiPorts::connectUnitInput();
    EXPECT_EQ(MidiPorts::currentSource(), c.out);
}

// The first message proves that the input path works, so the unchanged count after closing means
// something. The sink stays set, so a send without a client has to be harmless.
TEST_F(SendTest, AfterKillMidiNothingIsSentOrReceived) {
    PortChoice::chooseUnitOutput(0);
    PortChoice::chooseUnitInput(0);
    MidiPorts::connectUnitOutput();
    MidiPorts::connectUnitInput();
    std::vector<std::string> handed;
    MidiInput::onSysex = [&](const std::string& message) { handed.push_back(message); };
    a.send("\xF0\x01\xF7");
    EXPECT_EQ(handed.size(), 1u);
    MidiPorts::closeClient();
    Transport::send("x");
    a.send("\xF0\x02\xF7");
    EXPECT_TRUE(toA.empty());
    EXPECT_EQ(handed.size(), 1u);
}

// The fixture has already scanned two devices, so the count of 0 shows that listing without a
// client drops the old rows.
TEST_F(SendTest, NoMidiSystemSendsNothingAndDoesNotFail) {
    MidiLoopback::setAvailable(false);
    EXPECT_FALSE(MidiPorts::newClient());
    MidiPorts::listDestinations();
    MidiPorts::listSources();
    EXPECT_EQ(MidiPorts::destinationCount(), 0);
    PortChoice::chooseUnitOutput(0);
    MidiPorts::connectUnitOutput();
    Transport::send("x");
    EXPECT_TRUE(toA.empty());
}

// ---- Input ports ----

TEST_F(SendTest, UnitInputGoesToTheAssemblyControllerInputToTheMapping) {
    // Declared before its registration, so it is destroyed after it.
    MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    std::vector<std::string> handed;
    MidiInput::onSysex = [&](const std::string& message) { handed.push_back(message); };
    PortChoice::chooseUnitInput(0);
    PortChoice::chooseControllerInput(1);
    MidiPorts::connectUnitInput();
    MidiPorts::connectControllerInput();
    // One message in two chunks: it is handed on once, whole, when 0xF7 arrives.
    a.send("\xF0\x01");
    a.send("\x02\xF7");
    // The low half of the status byte 0xBF is the channel, so the mapping gets 15, 7, 100.
    b.send(bytes({0xBF, 7, 100}));
    b.send(bytes({0xF0, 0x01, 0xF7}));  // not from the unit's input: not assembled
    EXPECT_EQ(handed, std::vector<std::string>{bytes({0xF0, 0x01, 0x02, 0xF7})});
    EXPECT_EQ(map.got, (std::vector<std::tuple<int, int, int>>{{15, 7, 100}}));
}

// B is connected first; a later choice of the unit's row 0, or of no row, must neither move nor
// close that connection.
TEST_F(SendTest, ControllerRowEqualToTheUnitRowLeavesTheControllerPortAsItWas) {
    PortChoice::chooseUnitInput(0);
    PortChoice::chooseControllerInput(1);
    MidiPorts::connectControllerInput();
    EXPECT_EQ(MidiPorts::currentControllerSource(), b.out);
    PortChoice::chooseControllerInput(0);
    MidiPorts::connectControllerInput();
    EXPECT_EQ(MidiPorts::currentControllerSource(), b.out);
    PortChoice::chooseControllerInput(-1);
    MidiPorts::connectControllerInput();
    EXPECT_EQ(MidiPorts::currentControllerSource(), b.out);
}

// Where the client says messages of an input were lost, or may have been
// (the MIDI system ran periods without it): on the unit's input the wait for
// an answer is told of either (MidiInput::onPossibleLoss), and only a sure
// loss drops the message being collected; a possible loss is told to no
// user, on either input.
TEST_F(SendTest, ALossOfTheClientReachesTheUnitsInputAsItsKindSays) {
    struct Notices : MidiSetupView {
        std::vector<MidiPorts::InputPort> lost;
        void showInputLost(MidiPorts::InputPort port) override { lost.push_back(port); }
    } notices;
    ScopedView<MidiSetupView> noticesReg(notices);
    using MidiPorts::InputPort;
    using MidiPorts::Loss;
    const struct {
        const char* what;
        InputPort port;
        Loss kind;
        int toldToTheWait;
        bool partialKept;
        std::vector<InputPort> noticed;
    } cases[] = {
        {"periods missed on the unit's input", InputPort::Unit, Loss::PeriodsMissed, 1, true, {}},
        {"periods missed on the controller's input", InputPort::Controller, Loss::PeriodsMissed, 0, true, {}},
        {"messages dropped on the unit's input", InputPort::Unit, Loss::Dropped, 1, false, {InputPort::Unit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scan();  // a new client: its first sure loss is told
        ASSERT_TRUE(MidiPorts::client()->onInputLost);
        int told = 0;
        // Set anew in each round, because it refers to that round's own counter.
        MidiInput::onPossibleLoss = [&] { ++told; };
        notices.lost.clear();
        const std::string head = bytes({0xF0, 0x00, 0x20});
        MidiInput::receiveChunk(head);
        MidiPorts::client()->onInputLost(c.port, c.kind);
        EXPECT_EQ(told, c.toldToTheWait);
        EXPECT_EQ(MidiInput::partialMessage(), c.partialKept ? head : "");
        EXPECT_EQ(notices.lost, c.noticed);
        // Ends the message that a possible loss left in place, so no part of it is carried into
        // the next round.
        MidiInput::receiveChunk(bytes({0xF7}));
    }
}

struct ControlChangeCase {
    std::string packet;
    std::vector<std::tuple<int, int, int>> mapped;
};

class ControlChangeTable : public PortsTest, public ::testing::WithParamInterface<ControlChangeCase> {};

// The packet is handed straight to the handler, so no port or scan is needed.
TEST_P(ControlChangeTable, OnlyWholeControlChangesAreMapped) {
    MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiPorts::controllerPacket(GetParam().packet);
    EXPECT_EQ(map.got, GetParam().mapped);
}

// A control change needs a status byte from 0xB0 to 0xBF and two data bytes of at most 127. So
// 0x90 is ignored, as are packets of under three bytes and the data bytes 0x80 and 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Controller, ControlChangeTable,
    ::testing::Values(ControlChangeCase{bytes({0xB0, 1, 2}), {{0, 1, 2}}},
                      ControlChangeCase{bytes({0xBF, 7, 100}), {{15, 7, 100}}},
                      ControlChangeCase{bytes({0xB3, 7, 100, 0xB3, 8, 1}), {{3, 7, 100}}},  // first only
                      ControlChangeCase{bytes({0x90, 60, 100}), {}},
                      ControlChangeCase{bytes({0xB0, 7}), {}},
                      ControlChangeCase{bytes({0xB0}), {}},
                      ControlChangeCase{"", {}},
                      ControlChangeCase{bytes({0xB0, 0x80, 1}), {}},
                      ControlChangeCase{bytes({0xB0, 1, 0xFF}), {}}));

}  // namespace
