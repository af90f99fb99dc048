// End to end over a JACK server: the program's RtMidi back end and "Midi
// Setup" window find the unit emulator program's ports by name, send the
// identity request and show the reply; a controller is chosen and dropped;
// a start without a server is followed by Reset once it runs. Skipped when no
// JACK server is reachable.
#include "MidiTestKit.h"
#include "ResetAll.h"
#include "core/State.h"
#include "midi/MidiInput.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupKit.h"
#include "midi/MidiSetupWindow.h"
#include "midi/RtMidiClient.h"
#include "midi/Transport.h"
#include "protocol/MessageText.h"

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
#include <rtmidi/RtMidi.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The unit emulator program on the JACK server, under a name of this run.
class JackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        // main has found the server; a client that cannot reach it now is a fault.
        ASSERT_TRUE(RtMidiClient::make()->ok()) << "no MIDI client on the JACK server";

        const QString tmp = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp"));
        QDir().mkpath(tmp);
        log = tmp + QStringLiteral("/unitsim.log");
        QFile::remove(log);
        sim.setProgram(QStringLiteral(KCUBE_UNITSIM));
        sim.setArguments({"--name", name, "--timeout", "60", "--log", log});
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(waitFor([&] { return simOut.append(sim.readAllStandardOutput()).contains("ready") ||
                                         sim.state() != QProcess::Running; },
                            10000) &&
                    sim.state() == QProcess::Running)
            << sim.readAllStandardError().toStdString();
        resetAll();
        MidiPorts::clientFactory = RtMidiClient::make;
    }
    void TearDown() override {
        delete MidiSetupWindow::existing();
        resetAll();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(5000);
        }
    }

    // Activates the window again (a fresh identity request) a few times before
    // giving up: a dummy JACK server drops MIDI in cycles a busy machine misses.
    static bool answers(MidiSetupWindow* w) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            w->Event_Activate();
            if (waitFor([&] { return w->Stat->text() == "KuvoCube Connected"; }, 2000)) return true;
        }
        return false;
    }

    const QString name = QStringLiteral("Kuvo Cube midi-e2e %1").arg(QCoreApplication::applicationPid());
    QString log;
    QByteArray simOut;
    QProcess sim;
};

TEST_F(JackEndToEnd, FindsTheEmulatorByNameAndGetsItsIdentityReply) {
    EXPECT_TRUE(simOut.contains("kcube-unitsim: MIDI over JACK\n")) << simOut.toStdString();
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(RtMidiClient::apiName(*MidiPorts::client), "JACK");
    ASSERT_TRUE(State::unitPortsFound);
    EXPECT_TRUE(w->cbi->topLevelItem(State::unitInputRow)->text(1).contains(name));
    EXPECT_TRUE(w->Cbo->topLevelItem(State::unitOutputRow)->text(1).contains(name));
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();

    delete w;
    resetAll();
    sim.terminate();
    sim.waitForFinished(5000);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("< F0 7E 7F 06 01 F7"));
}

// How many JACK clients the program's port layer holds: all are named
// "KuvoCubeSE", which the server makes unique with "-01", "-02", ...
int programClients(jack_client_t* probe) {
    int n = 0;
    for (int i = 0; i < 100; ++i) {
        const QByteArray name = i ? QStringLiteral("KuvoCubeSE-%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1()
                                  : QByteArray("KuvoCubeSE");
        if (char* uuid = jack_get_uuid_for_client_name(probe, name.constData())) {
            ++n;
            jack_free(uuid);
        }
    }
    return n;
}

// The controller input is a JACK client only while a controller is chosen
// ("Activate" ticked with a row): none at start-up, one while the pedal is
// chosen, none again once it is dropped; control changes arrive meanwhile.
TEST_F(JackEndToEnd, TheControllerInputIsAClientOnlyWhileAControllerIsChosen) {
    const QString pedalName = QStringLiteral("Pedal midi-e2e %1").arg(QCoreApplication::applicationPid());
    RtMidiOut pedal(RtMidi::UNIX_JACK, pedalName.toStdString());
    pedal.openVirtualPort(pedalName.toStdString());
    jack_client_t* probe = jack_client_open("kcube-e2e-probe", JackNoStartServer, nullptr);
    ASSERT_NE(probe, nullptr);
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> closeProbe(probe, jack_client_close);
    const int before = programClients(probe);

    miditest::MapLog map;
    ScopedView<ControllerMapping> mapReg(map);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(State::unitPortsFound);
    EXPECT_EQ(programClients(probe), before + 2) << "the output and the unit's input only";
    int row = -1;
    for (int r = 0; r < w->cbk->topLevelItemCount(); ++r)
        if (w->cbk->topLevelItem(r)->text(1).contains(pedalName)) row = r;
    ASSERT_GE(row, 0);

    // A control change from the pedal, sent again until it arrives (the dummy
    // server may drop a cycle's MIDI).
    const auto arrives = [&](unsigned char value) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::vector<unsigned char> cc{0xB3, 7, value};
            pedal.sendMessage(&cc);
            if (waitFor([&] { return !map.got.empty(); }, 1000)) break;
        }
        return !map.got.empty() && map.got.front() == std::make_tuple(3, 7, int(value));
    };

    for (int round = 0; round < 2; ++round) {  // choosing again after dropping works as the first time
        MidiSetupWindow::selectRow(w->cbk, row);
        w->ChKbd->setChecked(true);
        ASSERT_TRUE(w->ChKbd->isChecked());
        EXPECT_EQ(programClients(probe), before + 3) << round;
        map.got.clear();
        EXPECT_TRUE(arrives(static_cast<unsigned char>(100 + round))) << round;

        w->ChKbd->setChecked(false);
        EXPECT_EQ(programClients(probe), before + 2) << round;
        map.got.clear();
        const std::vector<unsigned char> cc{0xB3, 7, 1};
        pedal.sendMessage(&cc);
        waitFor([] { return false; }, 300);
        EXPECT_TRUE(map.got.empty()) << round;
    }

    // Reset with the controller chosen opens its input again with the rest.
    w->ChKbd->setChecked(true);
    w->Reset1_Action();
    EXPECT_EQ(programClients(probe), before + 3);
    map.got.clear();
    EXPECT_TRUE(arrives(99));
}

// A controller that went away after the ports were listed (its row still
// shown) makes no client when it is chosen.
TEST_F(JackEndToEnd, AControllerGoneSinceTheListingMakesNoClient) {
    const QString pedalName = QStringLiteral("Gone pedal midi-e2e %1").arg(QCoreApplication::applicationPid());
    auto pedal = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, pedalName.toStdString());
    pedal->openVirtualPort(pedalName.toStdString());
    jack_client_t* probe = jack_client_open("kcube-e2e-probe", JackNoStartServer, nullptr);
    ASSERT_NE(probe, nullptr);
    const std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> closeProbe(probe, jack_client_close);
    const int before = programClients(probe);

    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(State::unitPortsFound);
    int row = -1;
    for (int r = 0; r < w->cbk->topLevelItemCount(); ++r)
        if (w->cbk->topLevelItem(r)->text(1).contains(pedalName)) row = r;
    ASSERT_GE(row, 0);

    pedal.reset();
    MidiSetupWindow::selectRow(w->cbk, row);
    w->ChKbd->setChecked(true);
    EXPECT_EQ(programClients(probe), before + 2) << "the output and the unit's input only";
}

// On the unit's input, the clocks that cannot start a new step are held on
// the receiving thread and handed over, in order, with the clock that can:
// after a start, the first clock comes at once, the next five wait for the
// seventh, and clocks still held are handed to the count when it asks.
TEST_F(JackEndToEnd, TheUnitInputHoldsClocksUntilOneStartsAStep) {
    const QString sourceName = QStringLiteral("Clock midi-e2e %1").arg(QCoreApplication::applicationPid());
    RtMidiOut source(RtMidi::UNIX_JACK, sourceName.toStdString());
    source.openVirtualPort(sourceName.toStdString());
    MidiSetupWindow* w = MidiSetupWindow::get();
    int row = -1;
    for (int r = 0; r < w->cbi->topLevelItemCount(); ++r)
        if (w->cbi->topLevelItem(r)->text(1).contains(sourceName)) row = r;
    ASSERT_GE(row, 0);
    MidiSetupWindow::selectRow(w->cbi, row);

    const auto send = [&](unsigned char b, int times) {
        for (int i = 0; i < times; ++i) {
            const std::vector<unsigned char> m{b};
            source.sendMessage(&m);
            waitFor([] { return false; }, 15);  // each in a cycle of its own
        }
    };
    const auto counted = [](int n) {
        waitFor([&] { return MidiInput::clockCount == n; }, 500);
        waitFor([] { return false; }, 100);  // nothing more arrives
        return MidiInput::clockCount == n;
    };
    // A run where the dummy server dropped a message is tried again.
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
        MidiInput::clockCount = 99;
        send(0xFA, 1);
        if (!waitFor([] { return MidiInput::clockCount == 0; }, 1000)) continue;
        send(0xF8, 6);
        if (!counted(1)) continue;
        send(0xF8, 1);
        if (!counted(7)) continue;
        send(0xF8, 2);
        if (!counted(7)) continue;
        held = MidiInput::takeHeldClocks && MidiInput::takeHeldClocks() == 2;
    }
    EXPECT_TRUE(held) << "clock count " << MidiInput::clockCount;
}

// The notice of a start without a JACK server says so and advises to start
// one and press Reset: once the server is there, Reset finds the unit.
TEST_F(JackEndToEnd, AStartWithoutTheServerNamesItAndResetConnectsOnceItRuns) {
    MidiSetupWindow* w = nullptr;
    {
        miditest::ScopedEnv absent("JACK_DEFAULT_SERVER", "kcube-e2e-no-such-server");
        w = MidiSetupWindow::get();
    }
    ASSERT_NE(w->notice, nullptr);
    EXPECT_EQ(w->notice->informativeText(), MidiSetupKit::noMidiSystemHelp({false, true}));
    EXPECT_TRUE(w->notice->informativeText().contains("then press Reset"));
    EXPECT_FALSE(State::unitPortsFound);

    w->Reset1_Action();
    EXPECT_TRUE(State::unitPortsFound);
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
}

}  // namespace
