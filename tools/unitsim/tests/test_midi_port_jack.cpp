// The emulator's MIDI port on a JACK server (the test program is skipped
// without one): a SysEx message that came in pieces is taken as one, the
// port's JACK process cycles keep JACK's real-time rules while MIDI pours in
// and out, and the port closes while messages pour in without its JACK
// thread meeting anything the port freed.
#include "MidiPort.h"
#include "../../../tests/midi/JackPeer.h"
#include "../../../tests/midi/JackServerCarries.h"
#include "../../../tests/midi/JackTestMessages.h"
#include "../../../tests/midi/RealTimeCalls.h"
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

using jacktestmsg::dump;

// The editor's side pours into the emulator's input control changes, clock
// and active sensing (which the port drops), drum machine starts (kept
// between a SysEx message's pieces too), dumps of 85 bytes and large ones
// (70,000 bytes: they come in pieces, one a period), while the emulator sends
// dumps of 85 and 100,000 bytes, until plenty of each has passed. Inside the
// port's JACK process cycles (its input's and its output's) nothing was
// allocated or released, locked, waited for or asked of the system.
TEST_F(EmulatorPortOnJack, TheProcessCyclesNeitherAllocateNorLockNorCallTheSystem) {
    rtcalls::watchClientsNamed(name);
    rtcalls::clear();
    unitsim::MidiPort port;
    std::string error;
    ASSERT_TRUE(port.openVirtual(name, name, error)) << error;
    jackpeer::Device editorOut(QStringLiteral("Editor out rt %1").arg(QString::fromStdString(pid())),
                               JackMidi::Direction::Output);
    jackpeer::Device editorIn(QStringLiteral("Editor in rt %1").arg(QString::fromStdString(pid())),
                              JackMidi::Direction::Input);
    ASSERT_TRUE(editorOut.running() && editorIn.running());
    ASSERT_TRUE(editorOut.connectTo(QString::fromStdString(name + ":")));
    ASSERT_TRUE(editorIn.connectTo(QString::fromStdString(name)));

    // Where the server carries only whole messages, each in one event, the
    // large dumps are the longest whole event.
    const bool whole = !jackkind::whyOnlyWholeMessages().empty();
    const std::string smallIn = dump(85, 1), bigIn = dump(whole ? 4092 : 70000, 2);
    const std::string smallOut = dump(85, 3), bigOut = dump(whole ? 4092 : 100000, 4);
    long controls = 0, starts = 0, smallInCount = 0, bigInCount = 0, smallOutCount = 0, bigOutCount = 0;
    std::string out;
    const auto arrived = [&] {
        for (std::string& e : editorIn.take()) out += e;
        for (std::size_t at; (at = out.find('\xF7')) != std::string::npos; out.erase(0, at + 1)) {
            const std::size_t begin = out.rfind('\xF0', at);
            if (begin == std::string::npos) continue;
            const std::string m = out.substr(begin, at + 1 - begin);
            smallOutCount += m == smallOut;
            bigOutCount += m == bigOut;
        }
    };
    const auto enough = [&] {
        return controls >= 100 && starts >= 20 && smallInCount >= 40 && bigInCount >= 3 && smallOutCount >= 40 &&
               bigOutCount >= 3;
    };
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (int tick = 1; !enough() && std::chrono::steady_clock::now() < bound; ++tick) {
        editorOut.send(std::string{'\xB0', 7, static_cast<char>(tick % 128)});
        editorOut.send(std::string(1, '\xF8'));
        editorOut.send(std::string(1, '\xFE'));
        if (tick % 4 == 0) {
            editorOut.send(std::string(1, '\xFA'));
            editorOut.send(smallIn);
            port.send(smallOut);
        }
        if (tick % 40 == 0) {
            editorOut.send(bigIn);
            port.send(bigOut);
        }
        std::string m;
        while (port.next(m, 0.025)) {
            controls += m.size() == 3 && m[0] == '\xB0';
            starts += m == "\xFA";
            smallInCount += m == smallIn;
            bigInCount += m == bigIn;
            EXPECT_NE(m, "\xF8") << "clock is dropped";
            EXPECT_NE(m, "\xFE") << "active sensing is dropped";
        }
        arrived();
    }
    EXPECT_TRUE(enough()) << controls << " control changes, " << starts << " starts, " << smallInCount << " and "
                          << bigInCount << " dumps in, " << smallOutCount << " and " << bigOutCount << " dumps out";
    EXPECT_GT(rtcalls::cycles(), 100) << "the port's process cycles were not watched";
    EXPECT_EQ(rtcalls::counted(), "") << "calls inside the port's process cycles, in " << rtcalls::cycles()
                                      << " cycles";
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
