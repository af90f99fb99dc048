// End to end over a JACK server: the program's RtMidi back end and "Midi
// Setup" window find the unit emulator program's ports by name, send the
// identity request and show the reply. Skipped when no JACK server is reachable.
#include "ResetAll.h"
#include "core/A____A.h"
#include "midi/MIDI_IO_OSX.h"
#include "midi/Midi_Module.h"
#include "midi/Module2.h"
#include "midi/RtMidiClient.h"
#include "midi/Transport.h"
#include "protocol/MIDISYS.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(JackEndToEnd, FindsTheEmulatorByNameAndGetsItsIdentityReply) {
    qputenv("KCUBE_MIDI_API", "jack");
    qputenv("JACK_NO_START_SERVER", "1");
    if (!RtMidiClient::make()->ok()) GTEST_SKIP() << "no JACK server reachable";

    const QString tmp = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp"));
    const QString name = QStringLiteral("Kuvo Cube midi-e2e %1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(tmp);
    const QString log = tmp + QStringLiteral("/unitsim.log");
    QFile::remove(log);
    QProcess sim;
    sim.setProgram(QStringLiteral(KCUBE_UNITSIM));
    sim.setArguments({"--name", name, "--timeout", "60", "--log", log});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return sim.readAllStandardOutput().contains("ready") || sim.state() != QProcess::Running; }, 10000) &&
                sim.state() == QProcess::Running)
        << sim.readAllStandardError().toStdString();

    resetAll();
    Midi_Module::clientFactory = RtMidiClient::make;

    MIDI_IO_OSX* w = MIDI_IO_OSX::get();
    EXPECT_EQ(RtMidiClient::apiName(*Midi_Module::client), "JACK");
    ASSERT_TRUE(A____A::KuvoCube_ON);
    EXPECT_TRUE(w->cbi->topLevelItem(A____A::MDinVal)->text(1).contains(name));
    EXPECT_TRUE(w->Cbo->topLevelItem(A____A::MDoutVal)->text(1).contains(name));

    // A dummy JACK server drops MIDI in cycles a busy machine misses: activate
    // the window again (a fresh identity request) a few times before giving up.
    bool connected = false;
    for (int attempt = 0; attempt < 5 && !connected; ++attempt) {
        w->Event_Activate();
        connected = waitFor([&] { return w->Stat->text() == "KuvoCube Connected"; }, 2000);
    }
    EXPECT_TRUE(connected) << w->Stat->text().toStdString();

    delete w;
    resetAll();
    sim.terminate();
    sim.waitForFinished(5000);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("< F0 7E 7F 06 01 F7"));
}

}  // namespace
