// The emulator's MIDI port on a JACK server (the test program is skipped
// without one): a SysEx message that came in pieces is taken as one, and the
// port closes while messages pour in without its JACK thread meeting
// anything the port freed.
#include "MidiPort.h"
#include "../../../tests/midi/JackServerCarries.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string pid() { return std::to_string(QCoreApplication::applicationPid()); }

// A JACK client of the test's own with one output, connected to the
// emulator's input "name:name".
class Sender {
public:
    explicit Sender(const std::string& target) {
        std::string error;
        client_ = JackMidi::Client::open("Sender port-test " + pid(), {{"out", JackMidi::Direction::Output}}, {}, error);
        connected_ = client_ && client_->connectOnly(0, target + ":" + target);
    }
    bool connected() const { return connected_; }
    void send(const std::string& m) {
        client_->send(0, reinterpret_cast<const unsigned char*>(m.data()), m.size());
    }

private:
    std::unique_ptr<JackMidi::Client> client_;
    bool connected_ = false;
};

class EmulatorPortOnJack : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("KCUBE_MIDI_API", "jack", 1); }
    void TearDown() override { ::setenv("KCUBE_MIDI_API", "loopback", 1); }
    const std::string name = "Kuvo Cube port-test " + pid();
};

// Sent again until it comes: a dummy JACK server drops the MIDI of a cycle
// that a busy machine missed.
bool comes(unitsim::MidiPort& port, Sender& sender, const std::string& message, std::string& got) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        sender.send(message);
        while (port.next(got, 2.0))
            if (got == message) return true;
    }
    return false;
}

// A SysEx message larger than what a JACK period's buffer holds comes in
// pieces, one a period; the port hands it over whole, as ALSA would.
TEST_F(EmulatorPortOnJack, ASysexMessageInPiecesIsTakenWhole) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    unitsim::MidiPort port;
    std::string error;
    ASSERT_TRUE(port.openVirtual(name, name, error)) << error;
    Sender sender(name);
    ASSERT_TRUE(sender.connected());
    std::string sysex(70000, '\x11');
    sysex.front() = '\xF0';
    sysex.back() = '\xF7';
    std::string got;
    EXPECT_TRUE(comes(port, sender, sysex, got)) << "last taken: " << got.size() << " bytes";
}

// The port closes again and again while a sender pours messages into it.
// Under AddressSanitizer nothing is reported: the JACK clients stop before
// the queue they fill goes.
TEST_F(EmulatorPortOnJack, ClosingWhileMessagesPourInLeavesNothingRunning) {
    if (const std::string why = jackkind::whyNoConnectionsRemovedWhileMidiFlows(); !why.empty()) GTEST_SKIP() << why;
    for (int round = 0; round < 30; ++round) {
        auto port = std::make_unique<unitsim::MidiPort>();
        std::string error;
        ASSERT_TRUE(port->openVirtual(name, name, error)) << round << ": " << error;
        Sender sender(name);
        ASSERT_TRUE(sender.connected()) << round;
        std::string got;
        ASSERT_TRUE(comes(*port, sender, "\xB0\x07\x01", got)) << round;
        std::atomic<bool> stop{false};
        std::thread pour([&] {
            while (!stop) {
                sender.send("\xB0\x07\x02");
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        port.reset();
        stop = true;
        pour.join();
    }
}

}  // namespace
