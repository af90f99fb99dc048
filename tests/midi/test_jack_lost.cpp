// The JACK server the program runs on goes away and comes back. The server
// here is the test's own, under a name of its own (JACK_DEFAULT_SERVER), which
// the test starts, stops and starts again with the server program (jackd);
// the server every other JACK test runs on stays as it is. A program of its
// own: libjack takes the first server a process reaches for the one whose
// ports it lists for as long as any client of that process is open, so no
// other client (such as the watch of tests/support/JackServer.h) may be open
// on another server meanwhile.
#include "ChildProcess.h"
#include "MidiTestKit.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/PortChoice.h"
#include "core/WindowAccess.h"
#include "midi/JackMidi.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "midi/MidiSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testwait::waitFor;

constexpr int kDeadlineMs = 120000;

QString pid() { return QString::number(QCoreApplication::applicationPid()); }
QString tmp() {
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    return dir;
}

// A dummy JACK server of the test's own, named for this run; it ends with the
// test program however that ends.
class OwnServer {
public:
    OwnServer() : name_(QStringLiteral("kcube-lost-%1").arg(pid())) {}
    ~OwnServer() { stop(); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    const QString& name() const { return name_; }
    // Started, and answering a client (JACK_DEFAULT_SERVER must name it).
    bool start() {
        jackd_.setProgram(QStringLiteral("jackd"));
        jackd_.setArguments({"-n", name_, "--no-realtime", "--sync", "--timeout", "400", "-d", "dummy", "-r", "48000",
                             "-p", "1024"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_NO_AUDIO_RESERVATION", "1");
        jackd_.setProcessEnvironment(env);
        jackd_.setProcessChannelMode(QProcess::MergedChannels);
        jackd_.setStandardOutputFile(tmp() + "/own-jackd.log", QIODevice::Append);
        childtest::endsWithThisProgram(jackd_);
        jackd_.start();
        if (!jackd_.waitForStarted(kDeadlineMs)) return false;
        return waitFor(
            [&] {
                std::string error;
                return jackd_.state() == QProcess::Running &&
                       JackMidi::Client::open(("kcube-lost-probe " + pid()).toStdString(), {}, {}, error) != nullptr;
            },
            kDeadlineMs);
    }
    void stop() {
        if (jackd_.state() == QProcess::NotRunning) return;
        jackd_.terminate();
        jackd_.waitForFinished(kDeadlineMs);
    }

private:
    QString name_;
    QProcess jackd_;
};

// The unit emulator program on the test's own server.
class OwnUnit {
public:
    explicit OwnUnit(const OwnServer& server) : server_(server) {}
    ~OwnUnit() { stop(); }
    OwnUnit(const OwnUnit&) = delete;
    OwnUnit& operator=(const OwnUnit&) = delete;

    bool start() {
        sim_.setProgram(QStringLiteral(KCUBE_UNITSIM));
        sim_.setArguments({"--name", QStringLiteral("Kuvo Cube lost %1").arg(pid()), "--timeout", "1800"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_DEFAULT_SERVER", server_.name());
        env.insert("KCUBE_MIDI_API", "jack");
        sim_.setProcessEnvironment(env);
        childtest::endsWithThisProgram(sim_);
        sim_.start();
        QByteArray out;
        return sim_.waitForStarted(kDeadlineMs) &&
               waitFor([&] { return out.append(sim_.readAllStandardOutput()).contains("ready") ||
                                    sim_.state() != QProcess::Running; },
                       kDeadlineMs) &&
               sim_.state() == QProcess::Running;
    }
    void stop() {
        if (sim_.state() == QProcess::NotRunning) return;
        sim_.terminate();
        if (!sim_.waitForFinished(kDeadlineMs)) sim_.kill();
    }

private:
    const OwnServer& server_;
    QProcess sim_;
};

// What the main window is told.
struct StatusLog : StatusView {
    std::vector<std::string> texts;
    std::vector<bool> found;
    void setStatus(const std::string& t) override { texts.push_back(t); }
    void showUnitPortsFound(bool f) override { found.push_back(f); }
};

// Activates the window (an identity request), again while no answer comes.
bool answers(MidiSetupWindow* w) {
    for (const QDeadlineTimer deadline(kDeadlineMs); !deadline.hasExpired();) {
        w->Event_Activate();
        if (waitFor([&] { return w->Stat->text() == "KuvoCube Connected"; }, 2000)) return true;
    }
    return false;
}

// The labels of the window's lists, for a failure's message.
std::string shown(MidiSetupWindow* w) {
    std::string text;
    for (QTreeWidget* list : {w->cbi, w->Cbo, w->cbk}) {
        text += "[";
        for (int r = 0; r < list->topLevelItemCount(); ++r) text += " " + list->topLevelItem(r)->text(1).toStdString();
        text += " ]";
    }
    return text;
}

int portRows(MidiSetupWindow* w) {
    return w->cbi->topLevelItemCount() + w->Cbo->topLevelItemCount() + w->cbk->topLevelItemCount();
}

// The server stops while the program runs on it: the program says so once,
// in a notice clear of the "Midi Setup" window that tells what to do, the
// main window says "Kuvo Cube NOT connected", the port lists empty, nothing
// is sent any more; once the server runs again, Reset connects the unit.
TEST(JackServerLost, TheProgramSaysSoOnceSendsNothingAndResetConnectsOnceTheServerRunsAgain) {
    if (QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty()) GTEST_SKIP() << "no jackd to start a server with";
    const miditest::ScopedEnv api("KCUBE_MIDI_API", "jack");
    OwnServer server;
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    auto unit = std::make_unique<OwnUnit>(server);
    ASSERT_TRUE(unit->start());
    resetAll();
    MidiPorts::clientFactory = MidiSystem::make;
    StatusLog status;
    const ScopedView<StatusView> statusReg(status);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound()) << shown(w);
    ASSERT_TRUE(answers(w)) << w->Stat->text().toStdString();
    ASSERT_EQ(w->notice, nullptr);
    ASSERT_GT(portRows(w), 0);

    server.stop();
    ASSERT_TRUE(waitFor([&] { return w->notice != nullptr; }, kDeadlineMs)) << "nothing said of the server gone";
    const QPointer<QMessageBox> notice = w->notice;
    EXPECT_EQ(notice->text(), "The JACK server has stopped: the Kuvo Cube is no longer connected.");
    EXPECT_EQ(notice->informativeText(),
              "Nothing is sent to the unit or received from it any more.\n\n"
              "To connect the unit again, start the JACK server (or PipeWire), then press Reset in Midi > Midi Setup.");
    EXPECT_FALSE(PortChoice::unitPortsFound());
    ASSERT_FALSE(status.found.empty());
    EXPECT_FALSE(status.found.back());
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), "Kuvo Cube NOT connected");
    EXPECT_EQ(w->Stat->text(), "Not Connected");
    EXPECT_EQ(portRows(w), 0) << "the lists still show ports of the server gone";
    ASSERT_NE(MidiPorts::client(), nullptr);
    EXPECT_FALSE(MidiPorts::client()->ok()) << "the client still takes messages to send";

    // Told once: what is sent afterwards and the window's activation say
    // nothing more.
    for (int i = 0; i < 3; ++i) {
        MidiPorts::sendPacket("\xF0\x7E\x7F\x06\x01\xF7");
        w->Event_Activate();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->notice, notice);
    EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);

    // The notice leaves the window's Reset free to press.
    WindowAccess::bringToFront(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice blocks the window";
    EXPECT_FALSE(notice->frameGeometry().intersects(w->frameGeometry()));
    // For review: the window and the notice beside it, as the screen shows them.
    const QString shots = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath("jack-server-stopped.png"));

    unit.reset();
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start again";
    unit = std::make_unique<OwnUnit>(server);
    ASSERT_TRUE(unit->start());
    QTest::mouseClick(w->Reset1, Qt::LeftButton);
    EXPECT_TRUE(PortChoice::unitPortsFound()) << shown(w);
    EXPECT_GT(portRows(w), 0);
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
    EXPECT_TRUE(status.found.back());
    EXPECT_TRUE(waitFor([&] { return notice.isNull() || !notice->isVisible(); }, kDeadlineMs))
        << "the notice stays once the unit is connected again";

    delete w;
    resetAll();
}

// The JACK client itself once its server has gone: it says so, queues
// nothing more to send, and stops at once.
TEST(JackServerLost, AClientWhoseServerWentAwaySaysSoAndQueuesNothing) {
    if (QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty()) GTEST_SKIP() << "no jackd to start a server with";
    OwnServer server;
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    std::string error;
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        ("kcube-lost-client " + pid()).toStdString(),
        {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    const unsigned char note[] = {0x90, 60, 100};
    EXPECT_FALSE(client->serverGone());
    EXPECT_TRUE(client->send(0, note, sizeof note));

    server.stop();
    ASSERT_TRUE(waitFor([&] { return client->serverGone(); }, kDeadlineMs)) << "the client did not notice";
    EXPECT_FALSE(client->send(0, note, sizeof note)) << "a message queued for a server that has gone";
    client.reset();
}

}  // namespace
