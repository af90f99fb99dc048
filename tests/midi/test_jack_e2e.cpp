// End to end over a JACK server: the program's JACK back end and "Midi
// Setup" window find the unit emulator program's ports by name, send the
// identity request and show the reply, asking again while the reply is lost;
// a controller is chosen and dropped;
// the unit's input hands over every clock, a controller's packets aside;
// inputs close while messages arrive; messages larger than a period's buffer
// arrive whole; what a user patched to the program's ports stays; a Reset's
// client takes the old one's name; a start without a server is followed by
// Reset once it runs; an emulator ends with the test program that started
// it. Skipped when no JACK server is reachable.
//
// Every wait is for something to arrive (a dummy JACK server can drop a
// cycle's MIDI, so a message that does not come is sent again); where a
// message must not arrive, a later one from the same source shows it did not.
#include "JackServerCarries.h"
#include "ChildProcess.h"
#include "ClientAskingAgain.h"
#include "JackPeer.h"
#include "JackSender.h"
#include "JackView.h"
#include "JackServerKind.h"
#include "MidiTestKit.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/PortChoice.h"
#include "midi/JackMidi.h"
#include "midi/JackMidiClient.h"
#include "midi/MidiInput.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupKit.h"
#include "midi/MidiSetupWindow.h"
#include "midi/MidiSystem.h"
#include "midi/Transport.h"
#include "protocol/MessageText.h"
#include "protocol/RequestTimers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good:
// generous, as a sanitized build on a loaded machine may take many seconds
// for what a quiet one does at once. Only a failing test waits that long.
constexpr int kDeadlineMs = 120000;
// How long a message is given to arrive before it is sent again: a dummy
// JACK server drops the MIDI of a cycle that a busy machine missed.
constexpr int kResendMs = 2000;

// Calls send, and again every kResendMs, until done; false when kDeadlineMs
// passed without it.
bool resendUntil(const std::function<bool()>& done, const std::function<void()>& send) {
    const QDeadlineTimer deadline(kDeadlineMs);
    do {
        send();
        if (waitFor(done, kResendMs)) return true;
    } while (!deadline.hasExpired());
    return false;
}

// The process id, to make the names of this run's JACK clients and ports its
// own: libjack keeps a client's socket under its name alone, so a client of
// the same name opening at the same time, on any server, takes it away.
QString pid() { return QString::number(QCoreApplication::applicationPid()); }

// The unit emulator program on the JACK server, under a name of this run.
class JackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        // main has found the server; a client that cannot reach it now is a fault.
        ASSERT_TRUE(jacktest::madeAskingAgain()->ok()) << "no MIDI client on the JACK server";

        const QString tmp = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp"));
        QDir().mkpath(tmp);
        log = tmp + QStringLiteral("/unitsim.log");
        QFile::remove(log);
        sim.setProgram(QStringLiteral(KCUBE_UNITSIM));
        // The emulator's own time limit only ends it when the test cannot.
        sim.setArguments(QStringList{"--name", name, "--timeout", "1800", "--log", log} + faults());
        childtest::endsWithThisProgram(sim);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(kDeadlineMs));
        ASSERT_TRUE(waitFor([&] { return simOut.append(sim.readAllStandardOutput()).contains("ready") ||
                                         sim.state() != QProcess::Running; },
                            kDeadlineMs) &&
                    sim.state() == QProcess::Running)
            << sim.readAllStandardError().toStdString();
        // A copy of this program that is to crash once its emulator runs
        // (TheEmulatorOfATestProgramThatCrashesEndsWithIt).
        if (const QString file = qEnvironmentVariable("KCUBE_TEST_CRASH_NAMING_EMULATOR_IN"); !file.isEmpty()) {
            QFile out(file);
            if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::number(sim.processId()));
            out.close();
            std::abort();
        }
        resetAll();
        MidiPorts::clientFactory = jacktest::madeAskingAgain;
    }
    void TearDown() override {
        delete MidiSetupWindow::existing();
        resetAll();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(kDeadlineMs);
        }
    }

    // --fault options for the emulator program.
    virtual QStringList faults() const { return {}; }

    // The emulator program ended and started again under the same name, as a
    // unit switched off and on: its ports go and come back.
    bool restartEmulator() {
        sim.terminate();
        return sim.waitForFinished(kDeadlineMs) && startEmulatorAgain();
    }

    // Whether the emulator program ended by a signal (as PipeWire's JACK
    // before 1.0 crashes a client now and then: see
    // jackkind::whyNoConnectionsRemovedWhileMidiFlows).
    bool emulatorCrashed() {
        if (sim.state() == QProcess::Running && !sim.waitForFinished(0)) return false;
        return sim.exitStatus() == QProcess::CrashExit;
    }
    // The emulator, ended, started again under its name.
    bool startEmulatorAgain() {
        simOut.clear();
        sim.start();
        return sim.waitForStarted(kDeadlineMs) &&
               waitFor([&] { return simOut.append(sim.readAllStandardOutput()).contains("ready") ||
                                    sim.state() != QProcess::Running; },
                       kDeadlineMs) &&
               sim.state() == QProcess::Running;
    }

    // Activates the window (an identity request), again while no answer
    // comes: a dummy JACK server drops MIDI in cycles a busy machine misses.
    static bool answers(MidiSetupWindow* w) {
        return resendUntil([&] { return w->Stat->text() == "KuvoCube Connected"; }, [&] { w->Event_Activate(); });
    }

    // One packet of the unit's input as the port layer got it, with the
    // clock count it found there.
    struct UnitPacket {
        int32_t countBefore;
        std::string bytes;
        bool operator==(const UnitPacket&) const = default;
    };
    // From now on every packet of the unit's input is put into unitPackets
    // before the port layer handles it.
    void watchUnitPackets() {
        MidiPorts::Client& client = *MidiPorts::client();
        client.onPacket = [this, handle = client.onPacket](MidiPorts::InputPort port, const std::string& bytes) {
            if (port == MidiPorts::InputPort::Unit) unitPackets.push_back({MidiInput::clockCount(), bytes});
            handle(port, bytes);
        };
    }
    static std::string describe(const std::vector<UnitPacket>& packets) {
        std::string text;
        for (const UnitPacket& p : packets)
            text += "[" + std::to_string(p.countBefore) + ": " + std::to_string(p.bytes.size()) + " bytes] ";
        return text;
    }

    // The unit's clock sequence from `source`, the unit's input: a start,
    // the clock that starts the first step once the start is counted, then
    // six more once that one is. False when one of them did not arrive (the
    // dummy server may drop a cycle's MIDI). unitPackets then holds what the
    // seven clocks came in.
    bool startAndSevenClocks(jackpeer::Device& source) {
        const auto send = [&](unsigned char b) { source.send(std::vector<unsigned char>{b}); };
        // One clock counted here: after a clock the count is never 0, so
        // the count of 0 below is the start's.
        MidiInput::receiveChunk(std::string(1, '\xF8'));
        send(0xFA);
        if (!waitFor([] { return MidiInput::clockCount() == 0; }, kResendMs)) return false;
        unitPackets.clear();
        send(0xF8);
        if (!waitFor([] { return MidiInput::clockCount() == 1; }, kResendMs)) return false;
        for (int i = 0; i < 6; ++i) send(0xF8);
        return waitFor([] { return MidiInput::clockCount() == 7; }, kResendMs);
    }
    const QString name = QStringLiteral("Kuvo Cube midi-e2e %1").arg(pid());
    QString log;
    QByteArray simOut;
    QProcess sim;
    std::vector<UnitPacket> unitPackets;
};

// A JACK MIDI input of the test's own, connected to a source: once it has a
// message, JACK has handed that message to every input connected to the
// source in the same cycle, the program's among them.
class SourceListener {
public:
    explicit SourceListener(const QString& source)
        : in_(QStringLiteral("Listener midi-e2e %1").arg(pid()), JackMidi::Direction::Input) {
        connected_ = in_.connectTo(source);
    }
    bool connected() const { return connected_; }
    // Waits for `times` more of this message (for as long as a message is
    // given before it is sent again); whatever came before them is passed over.
    bool hears(const std::vector<unsigned char>& message, int times = 1) {
        const std::string wanted(message.begin(), message.end());
        int heard = 0;
        return waitFor(
            [&] {
                for (std::string m; heard < times && in_.next(m);) heard += m == wanted;
                return heard == times;
            },
            kResendMs);
    }
    // Passes over everything come so far.
    void forget() { in_.take(); }

private:
    jackpeer::Device in_;
    bool connected_ = false;
};

// The row of a list whose port label holds this name, -1 for none.
int rowNamed(QTreeWidget* list, const QString& name) {
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->text(1).contains(name)) return r;
    return -1;
}

TEST_F(JackEndToEnd, FindsTheEmulatorByNameAndGetsItsIdentityReply) {
    EXPECT_TRUE(simOut.contains("kcube-unitsim: MIDI over JACK\n")) << simOut.toStdString();
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(MidiSystem::apiName(*MidiPorts::client()), "JACK");
    ASSERT_TRUE(PortChoice::unitPortsFound());
    EXPECT_TRUE(w->cbi->topLevelItem(PortChoice::unitInputRow())->text(1).contains(name));
    EXPECT_TRUE(w->Cbo->topLevelItem(PortChoice::unitOutputRow())->text(1).contains(name));
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();

    delete w;
    resetAll();
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(kDeadlineMs)) << "the emulator did not end on SIGTERM";
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("< F0 7E 7F 06 01 F7"));
}

// The server as a patchbay sees it, from a process of its own (JackView.h).
using jackview::ServerView;

// The program is one JACK client, "KuvoCubeSE", whatever is chosen; its
// controller input "InportKBD" is connected only while a controller is chosen
// ("Activate" ticked with a row): to nothing at start-up, to the pedal while
// it is chosen, to nothing again once it is dropped, and to the pedal again
// after a Reset with it chosen; control changes arrive meanwhile.
TEST_F(JackEndToEnd, TheControllerInputIsConnectedOnlyWhileAControllerIsChosen) {
    // The pedal is a process of its own: it stays connected to the
    // controller input while the Reset below closes and opens the program's
    // client (see JackSender.h).
    jacksender::Sender pedal(QStringLiteral("Pedal midi-e2e %1").arg(pid()), jacksender::Sender::Mode::Quiet);
    ASSERT_TRUE(pedal.running()) << pedal.errors().toStdString();
    const QString pedalName = pedal.pedalName();
    const ServerView server;
    ASSERT_TRUE(server.ok());
    const char* const controllerPort = "KuvoCubeSE:InportKBD";
    const std::vector<std::string> none, toPedal{pedalName.toStdString()};

    miditest::MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    EXPECT_TRUE(server.oneProgramClient());
    EXPECT_TRUE(server.connects(controllerPort, none));
    const int row = rowNamed(w->cbk, pedalName);
    ASSERT_GE(row, 0);

    // A control change from the pedal, sent again until it arrives (the dummy
    // server may drop a cycle's MIDI).
    const auto arrives = [&](unsigned char value) {
        const std::vector<unsigned char> cc{0xB3, 7, value};
        resendUntil([&] { return !map.got.empty(); }, [&] { pedal.sendFromPedal(cc); });
        return !map.got.empty() && map.got.front() == std::make_tuple(3, 7, int(value));
    };

    // A control change sent while the controller is dropped never reaches
    // the map: once JACK has handed it on, the next one that arrives, sent
    // after it from the same pedal, finds the map empty.
    SourceListener pedalHeard(pedalName);
    ASSERT_TRUE(pedalHeard.connected());
    const auto sendWhileDropped = [&] {
        map.got.clear();
        const std::vector<unsigned char> cc{0xB3, 7, 1};
        const QDeadlineTimer deadline(kDeadlineMs);
        do {
            pedal.sendFromPedal(cc);
            if (pedalHeard.hears(cc)) return true;
        } while (!deadline.hasExpired());
        return false;
    };
    for (int round = 0; round < 2; ++round) {  // choosing again after dropping works as the first time
        MidiSetupWindow::selectRow(w->cbk, row);
        w->ChKbd->setChecked(true);
        ASSERT_TRUE(w->ChKbd->isChecked());
        EXPECT_TRUE(server.connects(controllerPort, toPedal)) << round;
        if (round == 0) map.got.clear();
        EXPECT_TRUE(arrives(static_cast<unsigned char>(100 + round))) << round;

        w->ChKbd->setChecked(false);
        EXPECT_TRUE(server.connects(controllerPort, none)) << round;
        EXPECT_TRUE(sendWhileDropped()) << round;
    }

    // Reset with the controller chosen connects its input again with the
    // rest, on a client of the same name.
    w->ChKbd->setChecked(true);
    w->Reset1_Action();
    EXPECT_TRUE(server.oneProgramClient());
    EXPECT_TRUE(server.connects(controllerPort, toPedal));
    EXPECT_TRUE(arrives(99));
}

// A controller that went away after the ports were listed (its row still
// shown) leaves the controller input connected to nothing when it is chosen.
TEST_F(JackEndToEnd, AControllerGoneSinceTheListingLeavesTheControllerInputUnconnected) {
    const QString pedalName = QStringLiteral("Gone pedal midi-e2e %1").arg(pid());
    auto pedal = std::make_unique<jackpeer::Device>(pedalName, JackMidi::Direction::Output);
    ASSERT_TRUE(pedal->running());
    const ServerView server;
    ASSERT_TRUE(server.ok());

    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const int row = rowNamed(w->cbk, pedalName);
    ASSERT_GE(row, 0);

    pedal.reset();
    MidiSetupWindow::selectRow(w->cbk, row);
    w->ChKbd->setChecked(true);
    EXPECT_TRUE(server.connects("KuvoCubeSE:InportKBD", {}));
    EXPECT_TRUE(server.oneProgramClient());
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
}

// On the unit's input every clock reaches the port layer as it came, a
// packet of its own, in order, and none is held back on the way (the UI
// thread takes what came in on a timer of its own, which clocks do not make
// more frequent); a controller's control changes, handled meanwhile, change
// nothing of that. After a start, seven clocks count 1 to 7.
TEST_F(JackEndToEnd, TheUnitInputHandsOverEveryClockInOrderBesideAControllersControlChanges) {
    const QString pedalName = QStringLiteral("Pedal midi-e2e %1").arg(pid());
    jackpeer::Device pedal(pedalName, JackMidi::Direction::Output);
    const QString sourceName = QStringLiteral("Clock midi-e2e %1").arg(pid());
    jackpeer::Device source(sourceName, JackMidi::Direction::Output);

    miditest::MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiSetupWindow* w = MidiSetupWindow::get();
    const int unitRow = rowNamed(w->cbi, sourceName);
    const int controllerRow = rowNamed(w->cbk, pedalName);
    ASSERT_GE(unitRow, 0);
    ASSERT_GE(controllerRow, 0);
    MidiSetupWindow::selectRow(w->cbi, unitRow);
    MidiSetupWindow::selectRow(w->cbk, controllerRow);
    w->ChKbd->setChecked(true);
    ASSERT_TRUE(w->ChKbd->isChecked());
    watchUnitPackets();

    std::vector<UnitPacket> everyClock;
    for (int32_t count = 0; count < 7; ++count) everyClock.push_back({count, "\xF8"});
    // A run where the dummy server dropped a message is tried again.
    bool handedOver = false;
    for (const QDeadlineTimer deadline(kDeadlineMs); !handedOver && !deadline.hasExpired();) {
        map.got.clear();
        const std::vector<unsigned char> cc{0xB3, 7, 64};
        pedal.send(cc);
        if (!waitFor([&] { return !map.got.empty(); }, kResendMs)) continue;
        handedOver = startAndSevenClocks(source) && unitPackets == everyClock;
    }
    EXPECT_TRUE(handedOver) << "clock count " << MidiInput::clockCount() << "; unit packets " << describe(unitPackets);
    ASSERT_TRUE(MidiInput::takeHeldClocks);
    EXPECT_EQ(MidiInput::takeHeldClocks(), 0);
}

// Closing and dropping inputs never races what the client's thread hands
// on: the controller input is chosen and dropped, and Reset closes and opens
// everything, again and again while control changes arrive on the controller
// input and clocks on the unit's. Under AddressSanitizer nothing is reported;
// afterwards both inputs still deliver, the program is still one client, and
// the controller input is connected to nothing once it is dropped.
TEST_F(JackEndToEnd, ClosingInputsWhileMessagesArriveLeavesNoCallbackBehind) {
    jacksender::Sender sender(QStringLiteral("Load midi-e2e %1").arg(pid()), jacksender::Sender::Mode::Steady);
    ASSERT_TRUE(sender.running()) << sender.errors().toStdString();
    const ServerView server;
    ASSERT_TRUE(server.ok());

    miditest::MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiSetupWindow* w = MidiSetupWindow::get();
    // The clocks come in on the unit's input, the control changes on the
    // controller input; after a Reset both are chosen again by name.
    const auto choose = [&] {
        const int clockRow = rowNamed(w->cbi, sender.clockName());
        const int pedalRow = rowNamed(w->cbk, sender.pedalName());
        if (clockRow < 0 || pedalRow < 0) return false;
        MidiSetupWindow::selectRow(w->cbi, clockRow);
        MidiSetupWindow::selectRow(w->cbk, pedalRow);
        return true;
    };
    const auto clocksArrive = [&] {
        // From 0 again: the count is above 0 once a clock has come.
        MidiInput::restartCount();
        return waitFor([] { return MidiInput::clockCount() > 0; }, kDeadlineMs);
    };
    const auto controlChangesArrive = [&] {
        map.got.clear();
        return waitFor([&] { return !map.got.empty(); }, kDeadlineMs);
    };
    // What the window and the server show, for a wait that ran out.
    const auto shown = [&] {
        std::string s = std::string("controller input switched ") + (w->ChKbd->isChecked() ? "on" : "off") +
                        ", its row " + std::to_string(MidiSetupWindow::selectedRow(w->cbk)) + " (the pedal's " +
                        std::to_string(rowNamed(w->cbk, sender.pedalName())) + "), the unit input's row " +
                        std::to_string(MidiSetupWindow::selectedRow(w->cbi)) + "; InportKBD connected to:";
        const std::optional<std::vector<std::string>> joined = server.connectionsOf("KuvoCubeSE:InportKBD");
        if (!joined) s += " no such port";
        else if (joined->empty()) s += " nothing";
        else
            for (const std::string& c : *joined) s += " " + c;
        return s + "; program clients: " + std::to_string(server.programClients());
    };
    ASSERT_TRUE(choose());
    ASSERT_TRUE(clocksArrive());

    for (int round = 0; round < 60; ++round) {
        w->ChKbd->setChecked(true);
        ASSERT_TRUE(w->ChKbd->isChecked()) << round;
        ASSERT_TRUE(controlChangesArrive()) << round << ": " << shown();
        if (round % 5 == 4) {
            w->Reset1_Action();
            ASSERT_TRUE(choose()) << round;
            ASSERT_TRUE(clocksArrive()) << round;
            ASSERT_TRUE(controlChangesArrive()) << round << ": " << shown();
        }
        w->ChKbd->setChecked(false);
    }

    EXPECT_TRUE(server.oneProgramClient()) << shown();
    EXPECT_TRUE(server.connects("KuvoCubeSE:InportKBD", {})) << shown();
    EXPECT_TRUE(clocksArrive());
    w->ChKbd->setChecked(true);
    EXPECT_TRUE(controlChangesArrive());
}

// Reset closes the port layer's client and opens a new one while messages
// flow every way: a burst of requests is still leaving the output, the unit's
// answers are coming in, and control changes arrive on the controller input
// every period. The client's thread must never meet what the client freed
// (an output's queue, the receiver of its packets), or be ended inside the
// program's code. After every Reset the unit answers again and control
// changes arrive again.
TEST_F(JackEndToEnd, ResetWhileMessagesFlowEveryWayKeepsEveryClientWorking) {
    jacksender::Sender sender(QStringLiteral("Flow midi-e2e %1").arg(pid()), jacksender::Sender::Mode::Steady);
    ASSERT_TRUE(sender.running()) << sender.errors().toStdString();
    miditest::MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const int pedalRow = rowNamed(w->cbk, sender.pedalName());
    ASSERT_GE(pedalRow, 0);
    MidiSetupWindow::selectRow(w->cbk, pedalRow);
    w->ChKbd->setChecked(true);
    ASSERT_TRUE(w->ChKbd->isChecked());

    const std::string identityRequest = "\xF0\x7E\x7F\x06\x01\xF7";
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 16; ++i) MidiPorts::sendPacket(identityRequest);
        w->Reset1_Action();
        ASSERT_TRUE(answers(w)) << round << ": " << w->Stat->text().toStdString();
        map.got.clear();
        ASSERT_TRUE(waitFor([&] { return !map.got.empty(); }, kDeadlineMs)) << round;
    }
}

// Choosing the unit's input and output again and again, between two ports
// each, while clocks keep arriving: every choice disconnects a port of the
// running client and connects it to another. Afterwards the unit answers and
// the clocks arrive on the input chosen for them.
TEST_F(JackEndToEnd, ChoosingPortsAgainAndAgainWhileMessagesFlowKeepsThePortsWorking) {
    if (const std::string why = jackkind::whyNoConnectionsRemovedWhileMidiFlows(); !why.empty()) GTEST_SKIP() << why;
    jacksender::Sender sender(QStringLiteral("Switch midi-e2e %1").arg(pid()), jacksender::Sender::Mode::Steady);
    ASSERT_TRUE(sender.running()) << sender.errors().toStdString();
    const QString sinkName = QStringLiteral("Sink midi-e2e %1").arg(pid());
    const jackpeer::Device sink(sinkName, JackMidi::Direction::Input);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const int unitIn = PortChoice::unitInputRow(), unitOut = PortChoice::unitOutputRow();
    const int clockIn = rowNamed(w->cbi, sender.clockName()), sinkOut = rowNamed(w->Cbo, sinkName);
    ASSERT_GE(clockIn, 0);
    ASSERT_GE(sinkOut, 0);

    for (int round = 0; round < 50; ++round) {
        MidiSetupWindow::selectRow(w->cbi, clockIn);
        MidiSetupWindow::selectRow(w->Cbo, sinkOut);
        MidiSetupWindow::selectRow(w->cbi, unitIn);
        MidiSetupWindow::selectRow(w->Cbo, unitOut);
    }
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
    MidiSetupWindow::selectRow(w->cbi, clockIn);
    MidiInput::restartCount();  // from 0 again: the count is above 0 once a clock has come
    EXPECT_TRUE(waitFor([] { return MidiInput::clockCount() > 0; }, kDeadlineMs));
}

// Ends the program, saying what did not come back, when a call made on the
// test's thread has not come back within `ms`: nothing else ends a wait
// there that never ends.
class HangWatch {
public:
    HangWatch(int ms, std::string what)
        : watch_([this, ms, what = std::move(what)] {
              std::unique_lock<std::mutex> hold(lock_);
              if (changed_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return back_; })) return;
              std::fprintf(stderr, "%s has not come back in %d s: it waits for what never comes\n", what.c_str(),
                           ms / 1000);
              std::abort();
          }) {}
    ~HangWatch() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            back_ = true;
        }
        changed_.notify_all();
        watch_.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool back_ = false;
    std::thread watch_;  // last: it starts once the rest is there
};

// The program's JACK client destroyed at once after a burst of sends to the
// unit, again and again (200 clients, one at a time as Reset makes them): its
// process thread is still writing the queued messages into the port's buffer
// when the client stops. Nothing it freed is met by that thread
// (AddressSanitizer reports nothing), and each stop is over once the periods
// it waits for have run (the queue gone out, then one with the gate shut):
// none goes on without them, as a stop waiting for a period that never comes
// does once the server has run none for the client for 6 s
// (JackMidi::Client::stopsWithoutPeriods), and none waits for ever (one that
// has not come back in kDeadlineMs ends the program).
TEST_F(JackEndToEnd, AJackOutputDestroyedWhileItSendsLeavesNothingRunning) {
    const std::string cc = "\xB0\x07\x01";
    const std::size_t withoutPeriods = JackMidi::Client::stopsWithoutPeriods();
    int crashes = 0;
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<MidiPorts::Client> out = jacktest::madeAskingAgain();
        ASSERT_TRUE(out->ok()) << round;
        MidiPorts::EndpointRef unit;
        for (const MidiPorts::EndpointRef& d : out->destinations())
            if (QString::fromStdString(d->key).contains(name)) unit = d;
        // PipeWire's JACK before 1.0 crashing the emulator inside its
        // library, as the connection of a client of the program's went away
        // (seen in a core of the emulator: its process call, reading its
        // input's buffer), is no fault of the program's: the emulator is
        // started again, up to three times, and the round made again.
        if (!unit && emulatorCrashed()) {
            std::fprintf(stderr, "round %d: the emulator crashed (signal %d)\n", round, sim.exitCode());
            ASSERT_TRUE(!jackkind::whyNoConnectionsRemovedWhileMidiFlows().empty() && ++crashes <= 3)
                << "the emulator crashed in round " << round;
            ASSERT_TRUE(startEmulatorAgain()) << sim.readAllStandardError().toStdString();
            --round;
            continue;
        }
        ASSERT_TRUE(unit) << round << ": the emulator's port is not listed, and the emulator runs";
        out->connectDestination(unit);
        for (int i = 0; i < 50; ++i) out->send(cc);
        {
            const HangWatch watch(kDeadlineMs, "the stop of client " + std::to_string(round));
            out.reset();
        }
        ASSERT_EQ(JackMidi::Client::stopsWithoutPeriods(), withoutPeriods)
            << "client " << round << ": its stop went on without the periods it waited for";
    }
}

// Chooses the sink as the program's output in "Midi Setup"; false when the
// window does not list it.
bool chosenAsOutput(const jackpeer::Device& sink) {
    MidiSetupWindow* w = MidiSetupWindow::get();
    const int row = rowNamed(w->Cbo, sink.portName());
    if (row < 0) return false;
    MidiSetupWindow::selectRow(w->Cbo, row);
    return true;
}

// Sends `sent` through the program's output, and after it a fence (a
// control change none of the tests' messages is), sent again until the sink
// has had one: everything before it has come, or was lost. A fence goes
// through first too: a connection just made may carry nothing in its first
// periods. A run in which the sink found that the server ran periods without
// it or ran it late is sent again: events may have been lost there
// (PipeWire's JACK and the JACK server run asynchronously leave the sink out
// of a period in which the program's client ran late, and hand on nothing
// of what it wrote; the JACK server run in step with its clients loses
// nothing, though its dummy driver moves the time on now and then). The
// first run without such a mark decides: the events it brought, as they
// came. A run that brought fewer bytes than were sent is sent again where
// the server may lose events unseen (jackkind::losesEventsUnseen). None when
// every run until the deadline was sent again.
std::optional<std::vector<std::string>> sentUntilAllCame(jackpeer::Device& sink, const std::vector<std::string>& sent) {
    const QDeadlineTimer deadline(kDeadlineMs);
    int fences = 0;
    const auto isFence = [](const std::string& e) { return e.size() == 3 && e.compare(0, 2, "\xBF\x7F") == 0; };
    std::vector<std::string> events;
    // Sends fences until one came; what came before it, but fences, goes to
    // `events`.
    const auto fenced = [&] {
        bool came = false;
        while (!came && !deadline.hasExpired()) {
            const std::string fence = {'\xBF', '\x7F', static_cast<char>(++fences & 0x7F)};
            MidiPorts::sendPacket(fence);
            came = waitFor(
                [&] {
                    for (std::string& e : sink.take()) {
                        came = came || e == fence;
                        if (!isFence(e)) events.push_back(std::move(e));
                    }
                    return came;
                },
                5 * kResendMs);
        }
        return came;
    };
    if (!fenced()) return std::nullopt;
    std::size_t all = 0;
    for (const std::string& m : sent) all += m.size();
    while (!deadline.hasExpired()) {
        events.clear();
        const std::size_t missedBefore = sink.periodsMissed();
        for (const std::string& m : sent) MidiPorts::sendPacket(m);
        if (!fenced()) break;
        std::size_t got = 0;
        for (const std::string& e : events) got += e.size();
        if (sink.periodsMissed() == missedBefore && !(got < all && jackkind::losesEventsUnseen())) return events;
    }
    return std::nullopt;
}

// Messages larger than what a JACK period's buffer holds (32 KiB on this
// server), between smaller ones: every byte arrives, in the order sent, the
// large ones in pieces, every smaller one whole as one event, up to the
// largest event the client writes (4,092 bytes).
TEST_F(JackEndToEnd, MessagesLargerThanAPeriodsBufferArriveWholeAndInOrder) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    jackpeer::Device sink(QStringLiteral("Big sink midi-e2e %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(sink.running());
    ASSERT_TRUE(chosenAsOutput(sink));

    // A SysEx message of `size` bytes whose data count up from `from`, so
    // that a piece lost, doubled or moved shows.
    const auto sysex = [](std::size_t size, int from) {
        std::string m(size, '\0');
        m.front() = '\xF0';
        for (std::size_t i = 1; i + 1 < size; ++i) m[i] = static_cast<char>((from + i) % 0x80);
        m.back() = '\xF7';
        return m;
    };
    const std::vector<std::string> sent = {"\xB0\x07\x01",   sysex(100000, 0), sysex(85, 3),
                                           "\xB0\x07\x02",   sysex(40000, 5),  sysex(4092, 7),
                                           sysex(70000, 11), "\xB0\x07\x03"};
    std::string all;
    for (const std::string& m : sent) all += m;

    const std::optional<std::vector<std::string>> run = sentUntilAllCame(sink, sent);
    if (!run) GTEST_SKIP() << "events may have been lost on their way in every run: the machine is too busy";
    const std::vector<std::string>& events = *run;
    std::string got;
    for (const std::string& e : events) got += e;
    ASSERT_EQ(got.size(), all.size());
    EXPECT_TRUE(got == all) << "first byte that differs: " << std::mismatch(got.begin(), got.end(), all.begin()).first - got.begin();
    for (const std::size_t small : {0, 2, 3, 5, 7})
        EXPECT_NE(std::find(events.begin(), events.end(), sent[small]), events.end()) << "message " << small << " as one event";
}

// Many short SysEx messages queued at once, as a bank's dumps may be: every
// byte arrives, in the order sent. PipeWire's JACK 1.x hands such a message
// on in pieces of 6 bytes, each taking 24 bytes of its period's buffer, and
// delivers a period that needs more than that buffer as nothing: what the
// client writes in a period fits it there too.
TEST_F(JackEndToEnd, ManyShortSysexMessagesQueuedAtOnceAllArriveInOrder) {
    jackpeer::Device sink(QStringLiteral("Many sink midi-e2e %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(sink.running());
    ASSERT_TRUE(chosenAsOutput(sink));

    // 300 dumps of 85 bytes, each numbered in its data.
    std::vector<std::string> sent;
    std::string all;
    for (int n = 0; n < 300; ++n) {
        std::string m(85, '\0');
        m.front() = '\xF0';
        m[1] = static_cast<char>(n >> 7);
        m[2] = static_cast<char>(n & 0x7F);
        for (std::size_t i = 3; i + 1 < m.size(); ++i) m[i] = static_cast<char>((n + i) % 0x80);
        m.back() = '\xF7';
        all += m;
        sent.push_back(std::move(m));
    }
    const std::optional<std::vector<std::string>> run = sentUntilAllCame(sink, sent);
    if (!run) GTEST_SKIP() << "events may have been lost on their way in every run: the machine is too busy";
    std::string got;
    for (const std::string& e : *run) got += e;
    ASSERT_EQ(got.size(), all.size());
    EXPECT_TRUE(got == all) << "first byte that differs: " << std::mismatch(got.begin(), got.end(), all.begin()).first - got.begin();
}

// A SysEx message of 3,000 bytes as a bridge delivers it: three events of
// 1,000 bytes (the head with the F0, a middle, the tail with the F7). Its
// data say which message it is, so that a message joined from two shows.
std::vector<std::string> splitMessage(int id) {
    std::string m(3000, '\0');
    m.front() = '\xF0';
    m[1] = static_cast<char>((id >> 7) & 0x7F);
    m[2] = static_cast<char>(id & 0x7F);
    for (std::size_t i = 3; i + 1 < m.size(); ++i) m[i] = static_cast<char>((id + i) % 0x80);
    m.back() = '\xF7';
    return {m.substr(0, 1000), m.substr(1000, 1000), m.substr(2000)};
}

// The UI thread takes what came in too slowly (busy for a while) while a
// bridge sends 3,000-byte messages as three 1,000-byte events: the input
// queue fills, and what comes meanwhile is dropped. No message joined from
// two is handed to the unit protocol: the message being collected where the
// loss began goes whole, and collecting begins again at the next F0; every
// message that came whole before the loss and after it is handed over, byte
// for byte. The user is told once, in a notice. One event more goes before
// the split messages each round, so that the queue fills after a message's
// middle, its head, and its end in turn. A server that goes on without a
// client late for its period (PipeWire's JACK on a busy machine) may lose a
// part on its way: the program is then told of a possible loss before the
// next part comes, and only a message handed over right after such a word
// may be one joined from two (the protocol asks again); where the server
// loses events unseen, a message may also come without its middle.
TEST_F(JackEndToEnd, MessagesLostWhileTheProgramIsBusyAreNeverJoinedToOthers) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    const std::unique_ptr<JackMidi::Client> bridge = JackMidi::Client::open(
        QStringLiteral("Bridge midi-e2e %1").arg(pid()).toStdString(), {{"out", JackMidi::Direction::Output}}, {},
        error);
    ASSERT_TRUE(bridge) << error;
    const QString bridgePort = QString::fromStdString(bridge->portName(0));
    jackpeer::Device listener(QStringLiteral("Bridge listener midi-e2e %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(listener.connectTo(bridgePort));
    MidiSetupWindow* w = MidiSetupWindow::get();
    const int row = rowNamed(w->cbi, bridgePort);
    ASSERT_GE(row, 0);
    MidiSetupWindow::selectRow(w->cbi, row);
    std::vector<std::string> taken;
    MidiInput::onSysex = [&](const std::string& m) { taken.push_back(m); };
    // Where the program's client found that events may have been lost (the
    // server ran periods without it, or without the bridge, and handed on
    // nothing of them): the count of messages taken by then. A message
    // handed over right after such a mark may be one whose middle was lost
    // there; the protocol is told, and asks again.
    std::vector<std::size_t> possibleLosses;
    MidiInput::onPossibleLoss = [&] { possibleLosses.push_back(taken.size()); };

    std::set<std::string> sent;  // every whole message sent
    int id = 0;
    // One event from the bridge; while its queue is full, the test's thread
    // waits without handling Qt's events, so the program takes nothing in.
    const auto send = [&](const std::string& event) {
        for (const QDeadlineTimer deadline(kDeadlineMs); !deadline.hasExpired();) {
            if (bridge->send(0, reinterpret_cast<const unsigned char*>(event.data()), event.size())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // Waits, without handling Qt's events, until the listener has heard this
    // event: the program's input had it in the same period.
    const auto heard = [&](const std::string& event, int within = kDeadlineMs) {
        for (const QDeadlineTimer deadline(within); !deadline.hasExpired();) {
            for (std::string e; listener.next(e);)
                if (e == event) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // A small whole message, sent again until the program has taken it.
    const auto wholeTaken = [&](const std::string& before) {
        const std::string m = miditest::bytes({0xF0, 0x7D, (id >> 7) & 0x7F, id & 0x7F, 0xF7});
        ++id;
        sent.insert(m);
        return resendUntil([&] { return std::find(taken.begin(), taken.end(), m) != taken.end(); },
                           [&] {
                               if (!before.empty()) send(before);
                               send(m);
                           });
    };

    const std::size_t events = 2 * JackMidi::Client::kQueueBytes / 1000;  // twice what the queue holds
    for (int round = 0; round < 3; ++round) {
        // The program has taken everything: its queue is empty.
        ASSERT_TRUE(wholeTaken({})) << round;
        const std::size_t lossesBefore = possibleLosses.size();
        for (int pad = 0; pad < round; ++pad) {
            std::string m = splitMessage(id++)[0];
            m.back() = '\xF7';
            sent.insert(m);
            ASSERT_TRUE(send(m)) << round;
        }
        std::string firstSplit;
        for (const std::string& part : splitMessage(id)) firstSplit += part;
        for (std::size_t n = 0; n < events; n += 3) {
            const std::vector<std::string> parts = splitMessage(id++);
            sent.insert(parts[0] + parts[1] + parts[2]);
            for (const std::string& part : parts) ASSERT_TRUE(send(part)) << round;
        }
        // The last message's head and middle are lost with the rest; its
        // tail comes once the program takes messages in again. On a busy
        // machine the server may run the program's period later than the
        // listener's, by then with room in its queue: the three parts then
        // come one after the other with nothing lost between them (the fence,
        // a short message, leaves the message collecting), and the message
        // comes whole, as it was sent.
        const std::vector<std::string> last = splitMessage(id++);
        sent.insert(last[0] + last[1] + last[2]);
        ASSERT_TRUE(send(last[0]) && send(last[1])) << round;
        // Once the listener has heard a fence sent after them, the program's
        // input has been handed every event before it, or marked where it
        // may have missed some. A fence the server lost (the bridge ran late)
        // is sent again, another one.
        bool fenced = false;
        for (int f = 0; f < 100 && !fenced; ++f) {
            const std::string fence = miditest::bytes({0x80, 0x3C, (round * 100 + f) & 0x7F});
            ASSERT_TRUE(send(fence)) << round;
            fenced = heard(fence, kResendMs);
        }
        ASSERT_TRUE(fenced) << round;

        ASSERT_TRUE(wholeTaken(last[2])) << round;
        // One that the server lost on its way (a period the bridge or the
        // program ran late) is told as a possible loss, unless the server
        // loses events unseen.
        if (possibleLosses.size() == lossesBefore && !jackkind::losesEventsUnseen()) {
            EXPECT_NE(std::find(taken.begin(), taken.end(), firstSplit), taken.end())
                << "round " << round << ": a message that came whole before the loss was not handed over";
        }
    }
    // A message whose middle the server lost unseen, where it may: its head
    // and its tail.
    const auto middleLostUnseen = [&](const std::string& m) {
        if (!jackkind::losesEventsUnseen() || m.size() < 3) return false;
        const std::vector<std::string> parts =
            splitMessage((static_cast<unsigned char>(m[1]) << 7) | static_cast<unsigned char>(m[2]));
        return m == parts[0] + parts[2];
    };
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const bool toldBefore = std::find(possibleLosses.begin(), possibleLosses.end(), i) != possibleLosses.end();
        EXPECT_TRUE(sent.count(taken[i]) || toldBefore || middleLostUnseen(taken[i]))
            << "message " << i << " (" << taken[i].size()
            << " bytes) handed over was never sent: joined from two, with no word of a loss while it was collected";
    }

    // Told once, for all three losses.
    QCoreApplication::processEvents();
    ASSERT_NE(w->notice, nullptr) << "the loss was not told";
    EXPECT_EQ(w->notice->text(), "Messages from the Kuvo Cube were lost: the program was too busy to take them in.");
    EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);
}

// The controller's input overflows while a SysEx from the unit's input is
// half collected: the loss is the controller's. The unit's message, whose
// head came before the loss and whose rest comes after it, is handed over
// whole, and the notice names the MIDI controller. The rest goes once the
// program has taken in what its queue held: a stop (a real-time message,
// which never breaks a message being collected) sent on the unit's input
// after the flood has come through. Sent earlier, the rest could find the
// queue still full on a busy machine, and be lost with the flood, rightly.
// A server that ran periods without the program's client (PipeWire's JACK
// does so with a client late for them) cuts the unit's message there,
// rightly too: the client counts such periods, and only then is an attempt
// made again, up to three.
TEST_F(JackEndToEnd, AControllerLossKeepsTheUnitsMessageBeingCollected) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    const auto bridge = [&](const char* what) {
        return JackMidi::Client::open(QStringLiteral("%1 midi-e2e %2").arg(what, pid()).toStdString(),
                                      {{"out", JackMidi::Direction::Output}}, {}, error);
    };
    const std::unique_ptr<JackMidi::Client> unit = bridge("Unit bridge"), pedal = bridge("Pedal flood");
    ASSERT_TRUE(unit && pedal) << error;
    const QString unitPort = QString::fromStdString(unit->portName(0));
    const QString pedalPort = QString::fromStdString(pedal->portName(0));
    jackpeer::Device pedalHeard(QStringLiteral("Pedal heard midi-e2e %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(pedalHeard.connectTo(pedalPort));
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_GE(rowNamed(w->cbi, unitPort), 0);
    MidiSetupWindow::selectRow(w->cbi, rowNamed(w->cbi, unitPort));
    ASSERT_GE(rowNamed(w->cbk, pedalPort), 0);
    MidiSetupWindow::selectRow(w->cbk, rowNamed(w->cbk, pedalPort));
    w->ChKbd->setChecked(true);
    ASSERT_NE(MidiPorts::client(), nullptr);
    const MidiPorts::Client& program = *MidiPorts::client();
    std::vector<std::string> taken;
    MidiInput::onSysex = [&](const std::string& m) { taken.push_back(m); };
    int stops = 0;
    MidiInput::onDrumRunState = [&](bool running) { stops += running ? 0 : 1; };

    // Without handling Qt's events: the program takes nothing in meanwhile.
    const auto send = [&](JackMidi::Client& from, const std::string& event) {
        for (const QDeadlineTimer deadline(kDeadlineMs); !deadline.hasExpired();) {
            if (from.send(0, reinterpret_cast<const unsigned char*>(event.data()), event.size())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    const auto heard = [&](jackpeer::Device& by, const std::string& event) {
        for (const QDeadlineTimer deadline(kDeadlineMs); !deadline.hasExpired();) {
            for (std::string e; by.next(e);)
                if (e == event) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // Both connections carry events before the test begins.
    const std::string probe = miditest::bytes({0xF0, 0x7D, 0x7F, 0x7F, 0xF7});
    ASSERT_TRUE(resendUntil([&] { return std::find(taken.begin(), taken.end(), probe) != taken.end(); },
                            [&] { send(*unit, probe); }));
    ASSERT_TRUE(send(*pedal, probe) && heard(pedalHeard, probe));
    QCoreApplication::processEvents();

    const std::size_t missedAtStart = JackMidiClient::periodsMissed(program);
    // Twice what the queue holds, from the controller.
    std::string flood(1000, '\x11');
    flood.front() = '\xF0';
    flood.back() = '\xF7';
    const std::string stop = miditest::bytes({0xFC});
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        const std::size_t missedBefore = JackMidiClient::periodsMissed(program);
        const std::vector<std::string> message = splitMessage(attempt);
        ASSERT_TRUE(resendUntil([&] { return MidiInput::partialMessage() == message[0]; },
                                [&] { send(*unit, message[0]); }))
            << attempt;
        for (std::size_t n = 0; n < 2 * JackMidi::Client::kQueueBytes / 1000; ++n)
            ASSERT_TRUE(send(*pedal, flood)) << attempt << ' ' << n;
        const std::string fence = miditest::bytes({0xB3, 7, attempt});
        ASSERT_TRUE(send(*pedal, fence) && heard(pedalHeard, fence)) << attempt;
        const int stopsBefore = stops;
        ASSERT_TRUE(resendUntil([&] { return stops > stopsBefore; }, [&] { send(*unit, stop); })) << attempt;
        const bool headKept = MidiInput::partialMessage() == message[0];
        if (headKept) {
            ASSERT_TRUE(send(*unit, message[1]) && send(*unit, message[2])) << attempt;
            // Handed over whole, or dropped where a cut was marked.
            ASSERT_TRUE(waitFor([&] { return MidiInput::partialMessage().empty(); }, kDeadlineMs)) << attempt;
        }
        const std::string whole = message[0] + message[1] + message[2];
        if (std::find(taken.begin(), taken.end(), whole) != taken.end()) break;
        ASSERT_GT(JackMidiClient::periodsMissed(program), missedBefore)
            << "the unit's message was dropped with the controller's loss (attempt " << attempt << ", "
            << (headKept ? "after its rest came" : "before its rest was sent") << ")";
        if (attempt == kAttempts) {
            GTEST_SKIP() << "the server ran periods without the program's client in each of " << kAttempts
                         << " attempts, and cut the unit's message there: the machine is too busy for this case";
        }
    }
    QCoreApplication::processEvents();
    ASSERT_NE(w->notice, nullptr) << "the loss was not told";
    // The first loss is told: a cut of the unit's message in a missed period
    // may have come before the controller's.
    if (JackMidiClient::periodsMissed(program) == missedAtStart) {
        EXPECT_EQ(w->notice->text().toStdString(),
                  "Messages from the MIDI controller were lost: the program was too busy to take them in.");
    }
}

// The fields of /proc/PID/stat after the program's name, empty once the
// process is gone.
QList<QByteArray> statFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : text.mid(close + 2).split(' ');
}

// Whether a process has ended (a zombie that nobody reaps counts as ended).
bool processEnded(qint64 pid) {
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() < 2 || fields[0] == "Z";
}

// Whether process `pid` is a child of this one that has not been reaped: only
// then is the id sure to be that process's, and not another's that took it
// once the first had ended.
bool ownChild(qint64 pid) {
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() >= 2 && fields[1].toLongLong() == ::getpid();
}

// A test program that crashes leaves no emulator of its own on the server
// to mislead the next test: the emulator it started ends with it. Here the
// test program is a copy of this one that starts its emulator as every test
// does and then aborts (the fixture's SetUp does so when asked).
TEST_F(JackEndToEnd, TheEmulatorOfATestProgramThatCrashesEndsWithIt) {
    // The emulator, orphaned when the copy crashes, comes to this process (its
    // subreaper) and stays its child until it is reaped here: until then its
    // id is its own, and only then is it killed by that id.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct NoLongerSubreaper {
        ~NoLongerSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } noLongerSubreaper;
    const QString pidFile = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp")) + "/crashed-emulator.pid";
    QFile::remove(pidFile);
    QProcess copy;
    copy.setProgram(QCoreApplication::applicationFilePath());
    copy.setArguments({"--gtest_filter=JackEndToEnd.FindsTheEmulatorByNameAndGetsItsIdentityReply"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KCUBE_TEST_CRASH_NAMING_EMULATOR_IN", pidFile);
    copy.setProcessEnvironment(env);
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.setStandardErrorFile(QProcess::nullDevice());
    copy.start();
    ASSERT_TRUE(copy.waitForFinished(kDeadlineMs)) << "the crashing copy did not end";
    EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);
    QFile in(pidFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the crashing copy did not start its emulator";
    const qint64 emulator = in.readAll().toLongLong();
    ASSERT_GT(emulator, 0);
    const bool ended = waitFor([&] { return processEnded(emulator); }, kDeadlineMs);
    if (ownChild(emulator)) {
        if (!ended) ::kill(static_cast<pid_t>(emulator), SIGKILL);
        ::waitpid(static_cast<pid_t>(emulator), nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the emulator " << emulator << " still runs after its test program crashed";
}

// An emulator that loses its first identity reply, as a link may lose a
// message while a new connection comes up.
class JackEndToEndFirstReplyLost : public JackEndToEnd {
protected:
    QStringList faults() const override { return {"--fault", "only=7E", "--fault", "drop=1"}; }
};

// The program itself asks the unit again while no identity reply comes: the
// window shows "KuvoCube Connected" once it is shown, though the first reply
// is lost, and again after each of many Resets in a row, without the test
// sending anything.
TEST_F(JackEndToEndFirstReplyLost, TheUnitIsShownConnectedAfterEveryPollAndResetWithoutAnotherAsk) {
    RequestTimers::useQtTimers();  // the program's timers, which the asking again runs on
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const auto connected = [&] { return w->Stat->text() == "KuvoCube Connected"; };
    w->Event_Activate();
    ASSERT_TRUE(waitFor(connected, kDeadlineMs)) << w->Stat->text().toStdString();
    for (int round = 0; round < 15; ++round) {
        w->Reset1_Action();
        EXPECT_EQ(w->Stat->text(), "Not Connected");
        ASSERT_TRUE(waitFor(connected, kDeadlineMs)) << round << ": " << w->Stat->text().toStdString();
    }
}

// The notice of a start without a JACK server says so and advises to start
// one and press Reset: once the server is there, Reset finds the unit.
TEST_F(JackEndToEnd, AStartWithoutTheServerNamesItAndResetConnectsOnceItRuns) {
    // The start is made without a server by naming one that is not there.
    if (jackkind::onPipeWire())
        GTEST_SKIP() << "PipeWire's JACK reaches no server by name (it ignores JACK_DEFAULT_SERVER), "
                        "so a start cannot be made to miss its server";
    MidiSetupWindow* w = nullptr;
    {
        miditest::ScopedEnv absent("JACK_DEFAULT_SERVER", "kcube-e2e-no-such-server");
        w = MidiSetupWindow::get();
    }
    ASSERT_NE(w->notice, nullptr);
    EXPECT_EQ(w->notice->informativeText(), MidiSetupKit::noMidiSystemHelp({false, true}));
    EXPECT_TRUE(w->notice->informativeText().contains("then press Reset"));
    EXPECT_FALSE(PortChoice::unitPortsFound());

    w->Reset1_Action();
    EXPECT_TRUE(PortChoice::unitPortsFound());
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
}

// The program's ports as the server shows them, in any order, waited for: a
// change shows from the server's next period on.
bool connectedTo(const ServerView& server, const char* port, std::vector<std::string> want) {
    std::sort(want.begin(), want.end());
    return waitFor(
        [&] {
            std::optional<std::vector<std::string>> now = server.connectionsOf(port);
            if (!now) return false;
            std::sort(now->begin(), now->end());
            return *now == want;
        },
        kDeadlineMs);
}

// What a user patched to the program's ports by hand (a MIDI monitor on its
// output, a second controller on the unit's input, as in a patchbay) stays
// connected when other ports are chosen in "Midi Setup" and at Reset, whose
// new client is patched as the old one was; the monitor hears what the
// program sends.
TEST_F(JackEndToEnd, WhatAUserPatchedToTheProgramsPortsStaysAtEveryPortChoiceAndReset) {
    jackpeer::Device monitor(QStringLiteral("Monitor midi-e2e %1").arg(pid()), JackMidi::Direction::Input);
    // The second controller is a process of its own: it stays patched to the
    // program's input while each Reset closes and opens the program's client
    // (see JackSender.h).
    jacksender::Sender second(QStringLiteral("Second midi-e2e %1").arg(pid()), jacksender::Sender::Mode::Quiet);
    ASSERT_TRUE(second.running()) << second.errors().toStdString();
    const QString sinkName = QStringLiteral("Other sink midi-e2e %1").arg(pid());
    const QString sourceName = QStringLiteral("Other source midi-e2e %1").arg(pid());
    jackpeer::Device otherSink(sinkName, JackMidi::Direction::Input);
    jackpeer::Device otherSource(sourceName, JackMidi::Direction::Output);
    for (const jackpeer::Device* d : {&monitor, &otherSink, &otherSource}) ASSERT_TRUE(d->running());
    const ServerView server;
    ASSERT_TRUE(server.ok());
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const std::string unitIn = (name + ":" + name).toStdString();
    // The emulator's output is a second client of its name, which the server
    // makes unique its own way (jackd adds "-01", PipeWire's JACK a number of
    // its own): it is the port the program connected its input to.
    std::optional<std::vector<std::string>> unitOuts;
    ASSERT_TRUE(waitFor([&] { return (unitOuts = server.connectionsOf("KuvoCubeSE:inport")) && unitOuts->size() == 1; },
                        kDeadlineMs))
        << (unitOuts ? std::to_string(unitOuts->size()) + " connections" : "no port KuvoCubeSE:inport");
    const std::string unitOut = unitOuts->front();
    ASSERT_EQ(unitOut.rfind((name + "-").toStdString(), 0), 0u) << unitOut;
    const std::string monitorPort = monitor.portName().toStdString(), secondPort = second.pedalName().toStdString();
    ASSERT_TRUE(monitor.connectTo("KuvoCubeSE:outport"));
    // Tried again while the test's client is not yet shown the second's port.
    ASSERT_TRUE(waitFor([&] { return server.connect(secondPort.c_str(), "KuvoCubeSE:inport"); }, kDeadlineMs));
    const auto patchedAsBefore = [&](const std::string& out, const std::string& in) {
        return connectedTo(server, "KuvoCubeSE:outport", {monitorPort, out}) &&
               connectedTo(server, "KuvoCubeSE:inport", {secondPort, in});
    };
    ASSERT_TRUE(patchedAsBefore(unitIn, unitOut)) << "patched at first";

    const int unitInRow = PortChoice::unitInputRow(), unitOutRow = PortChoice::unitOutputRow();
    MidiSetupWindow::selectRow(w->Cbo, rowNamed(w->Cbo, sinkName));
    MidiSetupWindow::selectRow(w->cbi, rowNamed(w->cbi, sourceName));
    ASSERT_TRUE(patchedAsBefore(otherSink.portName().toStdString(), otherSource.portName().toStdString()))
        << "other ports chosen";
    MidiSetupWindow::selectRow(w->Cbo, unitOutRow);
    MidiSetupWindow::selectRow(w->cbi, unitInRow);
    ASSERT_TRUE(patchedAsBefore(unitIn, unitOut)) << "the unit's ports chosen again";

    for (int round = 0; round < 2; ++round) {
        w->Reset1_Action();
        ASSERT_TRUE(patchedAsBefore(unitIn, unitOut)) << "after Reset " << round;
        // Counted once the test's client shows the new client's ports: it
        // is told of the old one's going before that.
        EXPECT_TRUE(server.oneProgramClient());
        monitor.take();
        EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
        // Asked again until the monitor has heard it: a connection made a
        // moment ago may carry nothing in its first periods, and a busy
        // machine's server may lose a period's events on their way.
        EXPECT_TRUE(resendUntil(
            [&] {
                for (std::string m; monitor.next(m);)
                    if (m == "\xF0\x7E\x7F\x06\x01\xF7") return true;
                return false;
            },
            [&] { w->Event_Activate(); }))
            << "the monitor heard no identity request after Reset " << round;
    }
}

// A patchbay's connections to the program's output stay at every choice in
// "Midi Setup" and at Reset, whatever the program connected before: one to a
// port the program chose and left, made after it was left; one to a monitor,
// made before the program chose it and left it; and one to the unit's input,
// made again after the unit (its emulator) went away and came back, when
// another port is chosen.
TEST_F(JackEndToEnd, APatchbaysConnectionsToPortsTheProgramChoseStayAtEveryChoiceAndReset) {
    // PipeWire's JACK tells a client nothing of a connection it made and
    // dropped again before it told of it, and here runs no period for the
    // program's client to tell by: a patchbay's connection to a port the
    // program just left, made right before a Reset, cannot be told there
    // from the program's own.
    if (jackkind::onPipeWire())
        GTEST_SKIP() << "PipeWire's JACK tells nothing of a connection made and dropped, so a patchbay's "
                        "connection to a port the program just left cannot be told from the program's own";
    const QString leftName = QStringLiteral("Left sink midi-e2e %1").arg(pid());
    const QString monitorName = QStringLiteral("Chosen monitor midi-e2e %1").arg(pid());
    jackpeer::Device left(leftName, JackMidi::Direction::Input);
    jackpeer::Device monitor(monitorName, JackMidi::Direction::Input);
    ASSERT_TRUE(left.running());
    ASSERT_TRUE(monitor.running());
    const ServerView server;
    ASSERT_TRUE(server.ok());
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    const char* const out = "KuvoCubeSE:outport";
    const std::string unitIn = (name + ":" + name).toStdString();
    const std::string leftPort = left.portName().toStdString(), monitorPort = monitor.portName().toStdString();

    int unitRow = PortChoice::unitOutputRow();
    MidiSetupWindow::selectRow(w->Cbo, rowNamed(w->Cbo, leftName));
    MidiSetupWindow::selectRow(w->Cbo, unitRow);
    ASSERT_TRUE(connectedTo(server, out, {unitIn}));
    ASSERT_TRUE(left.connectTo(out));
    ASSERT_TRUE(connectedTo(server, out, {leftPort, unitIn}));
    w->Reset1_Action();
    EXPECT_TRUE(connectedTo(server, out, {leftPort, unitIn})) << "a port left, then patched: after Reset";

    ASSERT_TRUE(monitor.connectTo(out));
    ASSERT_TRUE(connectedTo(server, out, {leftPort, monitorPort, unitIn}));
    unitRow = PortChoice::unitOutputRow();  // the Reset's listing
    MidiSetupWindow::selectRow(w->Cbo, rowNamed(w->Cbo, monitorName));
    MidiSetupWindow::selectRow(w->Cbo, unitRow);
    EXPECT_TRUE(connectedTo(server, out, {leftPort, monitorPort, unitIn})) << "a monitor patched, then chosen and left";

    ASSERT_TRUE(restartEmulator());
    ASSERT_TRUE(connectedTo(server, out, {leftPort, monitorPort}));
    ASSERT_TRUE(server.connect(out, unitIn));
    ASSERT_TRUE(connectedTo(server, out, {leftPort, monitorPort, unitIn}));
    MidiSetupWindow::selectRow(w->Cbo, rowNamed(w->Cbo, leftName));
    EXPECT_TRUE(connectedTo(server, out, {leftPort, monitorPort, unitIn})) << "the unit back and patched, then left";
    w->Reset1_Action();
    EXPECT_TRUE(connectedTo(server, out, {leftPort, monitorPort, unitIn})) << "after the last Reset";
}

// A new client of the port layer takes the name of the one it replaces, on
// Reset as when a client is made while one runs: the old client goes first,
// so the server shows "KuvoCubeSE" and never "KuvoCubeSE-01".
TEST_F(JackEndToEnd, ANewClientTakesTheNameOfTheOneItReplaces) {
    const ServerView server;
    ASSERT_TRUE(server.ok());
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(server.showsClient("KuvoCubeSE"));
    for (int round = 0; round < 3; ++round) {
        w->Reset1_Action();
        EXPECT_TRUE(server.showsClient("KuvoCubeSE")) << "Reset " << round;
        EXPECT_FALSE(server.clientNamed("KuvoCubeSE-01")) << "Reset " << round;
        ASSERT_TRUE(MidiPorts::newClient());
        EXPECT_TRUE(server.showsClient("KuvoCubeSE")) << "new client " << round;
        EXPECT_FALSE(server.clientNamed("KuvoCubeSE-01")) << "new client " << round;
    }
}

}  // namespace
