// The program's JACK client keeps JACK's real-time rules inside its process
// cycle: no allocation or release of memory, no lock, no wait and no call
// of the system, whatever comes in or goes out (an armed message released by
// its answer included). The calls are counted by
// stand-ins of those functions (RealTimeCalls.h) while MIDI pours in and out
// as with a unit and a controller at work. Skipped when no JACK server is
// reachable.
#include "JackServerCarries.h"
#include "JackPeer.h"
#include "JackTestMessages.h"
#include "MidiTestKit.h"
#include "RealTimeCalls.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "midi/MidiInput.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "midi/MidiSystem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <string>

namespace {

using testwait::waitFor;

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

// A JACK client of the test's own that sends a MIDI clock of 300 beats per
// minute (24 clocks a beat) from its port "clock", on the server's time.
class Clock {
public:
    explicit Clock(const QString& name) {
        client_ = jack_client_open(name.toLatin1().constData(), JackNoStartServer, nullptr);
        if (!client_) return;
        port_ = jack_port_register(client_, "clock", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        framesPerClock_ = jack_get_sample_rate(client_) * 60 / (300 * 24);
        jack_set_process_callback(client_, &Clock::process, this);
        running_ = port_ && framesPerClock_ > 0 && jack_activate(client_) == 0;
    }
    ~Clock() {
        if (client_) jack_client_close(client_);
    }
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    bool running() const { return running_; }
    QString portName() const { return QString::fromLatin1(jack_port_name(port_)); }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Clock*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        jack_midi_clear_buffer(buffer);
        for (jack_nframes_t f = 0; f < frames; ++f)
            if ((self->frame_ + f) % self->framesPerClock_ == 0) {
                const unsigned char clock = 0xF8;
                jack_midi_event_write(buffer, f, &clock, 1);
            }
        self->frame_ += frames;
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    jack_nframes_t framesPerClock_ = 0;
    unsigned long long frame_ = 0;
    bool running_ = false;
};

// The row of a list whose port label holds this name, -1 for none.
int rowNamed(QTreeWidget* list, const QString& name) {
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->text(1).contains(name)) return r;
    return -1;
}

using jacktestmsg::dump;

// A 300 BPM clock and SysEx dumps come in on the unit's input (85 bytes, and
// 40,000 bytes: larger than a JACK period's buffer), dumps go out to the unit
// (85 and 100,000 bytes), and a controller's control changes come in on the
// controller input, until plenty of each has passed. Inside the program's
// process callback nothing was allocated or released, locked, waited for or
// asked of the system.
TEST(JackRealTime, TheProcessCallbackNeitherAllocatesNorLocksNorCallsTheSystem) {
    const miditest::ScopedEnv api("KCUBE_MIDI_API", "jack");
    rtcalls::watchClientsNamed("KuvoCubeSE");
    resetAll();
    MidiPorts::clientFactory = MidiSystem::make;
    miditest::MapLog map;
    const ScopedView<ControllerMapping> mapReg(map);
    // Where the server carries only whole messages, each in one event, the
    // large dumps are the longest whole event (the answer that releases the
    // armed message comes in pieces there).
    const bool whole = !jackkind::whyOnlyWholeMessages().empty();
    const std::size_t bigInSize = whole ? 4092 : 40000, bigOutSize = whole ? 4092 : 100000;
    long clocks = 0, smallIn = 0, bigIn = 0;
    MidiInput::onSysex = [&](const std::string& m) {
        if (m == dump(85, 1)) ++smallIn;
        else if (m == dump(bigInSize, 2)) ++bigIn;
    };

    const Clock clock(QStringLiteral("Clock rt %1").arg(pid()));
    ASSERT_TRUE(clock.running());
    jackpeer::Device unitOut(QStringLiteral("Unit rt %1").arg(pid()), JackMidi::Direction::Output);
    jackpeer::Device unitIn(QStringLiteral("Unit in rt %1").arg(pid()), JackMidi::Direction::Input);
    jackpeer::Device pedal(QStringLiteral("Pedal rt %1").arg(pid()), JackMidi::Direction::Output);
    for (const jackpeer::Device* d : {&unitOut, &unitIn, &pedal}) ASSERT_TRUE(d->running());

    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiSetupWindow::selectRow(w->cbi, rowNamed(w->cbi, clock.portName()));
    MidiSetupWindow::selectRow(w->Cbo, rowNamed(w->Cbo, unitIn.portName()));
    MidiSetupWindow::selectRow(w->cbk, rowNamed(w->cbk, pedal.portName()));
    w->ChKbd->setChecked(true);
    ASSERT_TRUE(w->ChKbd->isChecked());
    // The dumps come in on the unit's input beside the clock, patched there as
    // a user may.
    ASSERT_TRUE(unitOut.connectTo("KuvoCubeSE:inport"));
    MidiPorts::Client& client = *MidiPorts::client();
    client.onPacket = [&, handle = client.onPacket](MidiPorts::InputPort port, const std::string& bytes) {
        if (port == MidiPorts::InputPort::Unit) clocks += std::count(bytes.begin(), bytes.end(), '\xF8');
        handle(port, bytes);
    };

    std::string out;
    long smallOut = 0, bigOut = 0, armedOut = 0;
    const std::string smallDumpOut = dump(85, 3), bigDumpOut = dump(bigOutSize, 4), armedDump = dump(20, 5);
    const auto received = [&] {
        for (std::string& e : unitIn.take()) out += e;
        for (std::size_t at; (at = out.find('\xF7')) != std::string::npos; out.erase(0, at + 1)) {
            const std::string m = out.substr(out.rfind('\xF0', at), at + 1 - out.rfind('\xF0', at));
            smallOut += m == smallDumpOut;
            bigOut += m == bigDumpOut;
            armedOut += m == armedDump;
        }
    };
    int tick = 0;
    QTimer pour;
    QObject::connect(&pour, &QTimer::timeout, [&] {
        ++tick;
        pedal.send(std::vector<unsigned char>{0xB3, 7, static_cast<unsigned char>(tick % 128)});
        if (tick % 4 == 0) {
            // A message armed on the small dump's coming, released by the
            // process thread as it comes.
            client.disarm();
            client.arm({armedDump}, Transport::Answer{85, {{0, 0xF0}}});
            unitOut.send(dump(85, 1));
            MidiPorts::sendPacket(smallDumpOut);
        }
        if (tick % 40 == 0) {
            unitOut.send(dump(bigInSize, 2));
            MidiPorts::sendPacket(bigDumpOut);
        }
    });
    pour.start(25);
    const bool poured = waitFor(
        [&] {
            received();
            return clocks >= 600 && smallIn >= 40 && bigIn >= 3 && map.got.size() >= 100 && smallOut >= 40 &&
                   bigOut >= 3 && armedOut >= 20;
        },
        300000);
    pour.stop();
    EXPECT_TRUE(poured) << clocks << " clocks, " << smallIn << " and " << bigIn << " dumps in, " << map.got.size()
                        << " control changes, " << smallOut << " and " << bigOut << " dumps out, " << armedOut << " armed ones";
    EXPECT_GT(rtcalls::cycles(), 100) << "the program's process callback was not watched";
    EXPECT_EQ(rtcalls::counted(), "") << "calls inside the process callback, in " << rtcalls::cycles() << " cycles";

    delete w;
    resetAll();
}

}  // namespace
