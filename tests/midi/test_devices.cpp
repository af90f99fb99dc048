/*
 * Runs the device list and the input and output ports against a loopback MIDI system that holds
 * two devices, A and B. Each test builds a DeviceList first, because the ports are constructed on
 * its system(), and then opens a port by device number. What a loopback device sends comes out of
 * an opened and started input port through its DeviceData and DeviceLongData callbacks; what an
 * output port sends ends up in the fixture's toA or toB. Failed calls are read back from the
 * port's lastError.
 */
#include "midi/MidiDevices.h"

#include "MidiTestKit.h"
#include "midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MidiDevices;

using miditest::bytes;

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        miditest::startOnLoopback();
        // The order of these two calls fixes the numbers the tests open by: A is 0 and B is 1.
        a = MidiLoopback::addDevice("A", [this](const std::string& p) { toA.push_back(p); });
        b = MidiLoopback::addDevice("B", [this](const std::string& p) { toB.push_back(p); });
    }
    void TearDown() override { resetAll(); }
    MidiLoopback::Device a, b;
    std::vector<std::string> toA, toB;
};

TEST_F(DevicesTest, DevicesAreNumberedInTheSystemsOrder) {
    DeviceList list;
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.NumberOfMidiInputDevices(), 2);
    EXPECT_EQ(list.NumberOfMidiOutputDevices(), 2);
    EXPECT_EQ(list.InputDevice(1)->Name, "Loopback:B");
    EXPECT_EQ(list.OutputDevice(0)->Name, "Loopback:A");
    EXPECT_FALSE(list.InputDevice(2).has_value());
    EXPECT_FALSE(list.OutputDevice(-1).has_value());
}

TEST_F(DevicesTest, OpenErrors) {
    DeviceList list;
    InputPort in(list.system(), MidiPorts::InputPort::Unit);
    in.Start();
    EXPECT_EQ(in.lastError, kNotOpen);
    // With two devices the valid numbers are 0 and 1, so 2 is the first one past the end.
    in.Open(2, 65536);
    EXPECT_EQ(in.lastError, kBadDevice);
    OutputPort out(list.system());
    out.Open(-1);
    EXPECT_EQ(out.lastError, kBadDevice);

    MidiLoopback::setAvailable(false);
    DeviceList none;
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.NumberOfMidiInputDevices(), 0);
    // A port can still be built on a list that is not ok; the error shows only at Open, and even
    // number 0 gives kNoMidiSystem, not kBadDevice.
    OutputPort out2(none.system());
    out2.Open(0);
    EXPECT_EQ(out2.lastError, kNoMidiSystem);
}

TEST_F(DevicesTest, InputSplitsPacketsIntoShortAndLongMessagesOnlyOnceStarted) {
    DeviceList list;
    InputPort in(list.system(), MidiPorts::InputPort::Unit);
    std::vector<std::string> got;
    in.DeviceData = [&](int32_t, int32_t s, int32_t d1, int32_t d2) {
        got.push_back("D " + hex(s) + " " + hex(d1) + " " + hex(d2));
    };
    in.DeviceLongData = [&](int32_t, const std::string& m) { got.push_back("L " + hex(m)); };
    in.Open(0, 65536);
    ASSERT_EQ(in.lastError, 0);
    a.send(bytes({0xF8}));  // not started yet
    EXPECT_TRUE(got.empty());
    in.Start();
    a.send(bytes({0xF8}));
    // Three messages in one packet: B0 takes two data bytes, C1 one and FA none, and data bytes a
    // message lacks are reported as 0.
    a.send(bytes({0xB0, 7, 100, 0xC1, 5, 0xFA}));
    // A system exclusive message spread over two packets is not joined: each packet's part arrives
    // as a long message of its own.
    a.send(bytes({0xF0, 0x7E, 0x01}));
    a.send(bytes({0x02, 0xF7}));
    b.send(bytes({0xF8}));  // another device
    EXPECT_EQ(got, (std::vector<std::string>{"D F8 0 0", "D B0 7 64", "D C1 5 0", "D FA 0 0", "L F0 7E 01",
                                             "L 02 F7"}));
    in.Close();
    a.send(bytes({0xF8}));
    EXPECT_EQ(got.size(), 6u);
}

TEST_F(DevicesTest, ShortMessagesCutShortAreDropped) {
    DeviceList list;
    InputPort in(list.system(), MidiPorts::InputPort::Controller);
    std::vector<std::string> got;
    in.DeviceData = [&](int32_t, int32_t s, int32_t d1, int32_t d2) {
        got.push_back(hex(s) + " " + hex(d1) + " " + hex(d2));
    };
    in.Open(0, 65536);
    in.Start();
    struct Case {
        std::string packet;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {bytes({0xB0, 7}), {}},
        {bytes({0xC0}), {}},
        {bytes({0xB0, 7, 0x90, 0x3C, 0x64}), {"90 3C 64"}},
        {bytes({0xB0, 7, 0xF8, 100}), {"F8 0 0", "B0 7 64"}},  // a clock between its bytes
    };
    for (const Case& c : cases) {
        got.clear();
        a.send(c.packet);
        EXPECT_EQ(got, c.events) << hex(c.packet);
    }
}

TEST_F(DevicesTest, OutputSendsOnePacketWhileOpen) {
    DeviceList list;
    OutputPort out(list.system());
    int sent = 0;
    out.DeviceDataSent = [&] { ++sent; };
    out.SendData("x");  // not open
    out.Open(1);
    out.SendData(bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    // All three bytes go out even for a one-byte message such as FC, so B receives FC 00 00.
    out.SendMessage(0xFC, 0, 0);
    EXPECT_EQ(toB, (std::vector<std::string>{bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}), bytes({0xFC, 0, 0})}));
    // Two, not three: the SendData before Open neither reached a device nor raised DeviceDataSent.
    EXPECT_EQ(sent, 2);
    out.Close();
    out.Close();  // twice does no harm
    out.SendData("y");
    EXPECT_EQ(toB.size(), 2u);
    EXPECT_TRUE(toA.empty());
}

}  // namespace
