// The JACK server the program runs on goes away and comes back, or stops
// where it is (SIGSTOP) and runs again. The server here is the test's own,
// under a name of its own (JACK_DEFAULT_SERVER), which the test starts, stops
// and starts again with the server program (jackd); the server every other
// JACK test runs on stays as it is. A program of its
// own: libjack takes the first server a process reaches for the one whose
// ports it lists for as long as any client of that process is open, so no
// other client of the process may be open on another server meanwhile.
#include "JackServerKind.h"
#include "MidiTestKit.h"
#include "OwnJackServer.h"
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
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include <chrono>
#include <sched.h>
#include <pthread.h>
#include <thread>

namespace {

using testwait::waitFor;

constexpr int kDeadlineMs = 120000;
// How long a Reset may take on a server that runs no more: the program waits
// for such a server a few seconds at most (6 s without a period, 6 s for an
// answer); the rest is for a loaded machine.
constexpr int kStalledBoundMs = 60000;

using ownjack::pid;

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

// After the server went or stopped serving: the program shows the unit not
// connected, its lists no ports, and its client sends nothing; what is sent
// afterwards and the window's activation say nothing more than `notice`.
void expectNotConnectedToldOnce(MidiSetupWindow* w, const StatusLog& status, const QPointer<QMessageBox>& notice) {
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), "Kuvo Cube NOT connected");
    EXPECT_EQ(w->Stat->text(), "Not Connected");
    EXPECT_EQ(portRows(w), 0) << "the lists still show ports of the server";
    ASSERT_NE(MidiPorts::client(), nullptr);
    EXPECT_FALSE(MidiPorts::client()->ok()) << "the client still takes messages to send";

    for (int i = 0; i < 3; ++i) {
        MidiPorts::sendPacket("\xF0\x7E\x7F\x06\x01\xF7");
        w->Event_Activate();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->notice, notice);
    EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);
}

// The server stops while the program runs on it: the program says so once,
// in a notice clear of the "Midi Setup" window that tells what to do, the
// main window says "Kuvo Cube NOT connected", the port lists empty, nothing
// is sent any more; once the server runs again, Reset connects the unit.
TEST(JackServerLost, TheProgramSaysSoOnceSendsNothingAndResetConnectsOnceTheServerRunsAgain) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    const miditest::ScopedEnv api("KCUBE_MIDI_API", "jack");
    ownjack::Server server(QStringLiteral("lost"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    auto unit = std::make_unique<ownjack::Unit>(server, QStringLiteral("lost"));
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
    ASSERT_NO_FATAL_FAILURE(expectNotConnectedToldOnce(w, status, notice));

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
    unit = std::make_unique<ownjack::Unit>(server, QStringLiteral("lost"));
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
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    ownjack::Server server(QStringLiteral("lost"));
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

// The test's own server with the unit emulator on it, and the "Midi Setup"
// window connected to the unit.
struct OnOwnServer {
    ~OnOwnServer() {
        delete MidiSetupWindow::existing();
        resetAll();
    }
    // Started, with the window showing the unit connected.
    void start() {
        ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
        ASSERT_TRUE(unit.start());
        resetAll();
        MidiPorts::clientFactory = MidiSystem::make;
        window = MidiSetupWindow::get();
        ASSERT_TRUE(PortChoice::unitPortsFound()) << shown(window);
        ASSERT_TRUE(answers(window)) << window->Stat->text().toStdString();
    }

    const miditest::ScopedEnv api{"KCUBE_MIDI_API", "jack"};
    ownjack::Server server{QStringLiteral("stalled")};
    const miditest::ScopedEnv serverName{"JACK_DEFAULT_SERVER", server.name().toLatin1().constData()};
    ownjack::Unit unit{server, QStringLiteral("stalled")};
    MidiSetupWindow* window = nullptr;
};

// The server stops where it is (SIGSTOP) while the program runs on it: it is
// there, but runs no period and answers nothing. The program says once that
// the server paused it (not that it has gone), that a transfer waits
// meanwhile, and that the server or a client it waits for may be what
// stopped; the main window says "Kuvo Cube NOT connected"; the client and
// its ports stay. Once the server runs again, the program goes on by itself
// and says so: the unit answers without a Reset.
TEST(JackServerStalled, TheProgramSaysTheServerPausedItAndGoesOnByItselfOnceItRunsAgain) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    OnOwnServer run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    MidiSetupWindow* w = run.window;
    StatusLog status;
    const ScopedView<StatusView> statusReg(status);

    {
        const ownjack::Pause paused(run.server);
        ASSERT_TRUE(paused.paused());
        ASSERT_TRUE(waitFor([&] { return w->notice != nullptr; }, kDeadlineMs)) << "nothing said of the server stopped";
        const QPointer<QMessageBox> notice = w->notice;
        EXPECT_EQ(notice->text().toStdString(),
                  "The JACK server has paused the program: the Kuvo Cube is not connected during the pause.");
        EXPECT_EQ(notice->informativeText().toStdString(),
                  "The server, or a JACK client that it waits for, has stopped. Nothing is sent to the unit or "
                  "received from it meanwhile; a transfer under way waits, and stops (saying so) only if the pause "
                  "outlasts its tries.\n\n"
                  "Once the pause ends, the program connects the unit again by itself and says so, and a transfer "
                  "that waited goes on. Should the pause not end, start the JACK server (or PipeWire) again, then "
                  "press Reset in Midi > Midi Setup.");
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), "Kuvo Cube NOT connected");
        EXPECT_EQ(w->Stat->text(), "Not Connected");
        for (int i = 0; i < 3; ++i) {
            w->Event_Activate();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(w->notice, notice) << "told more than once";
        EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);
    }

    ASSERT_TRUE(waitFor([&] { return w->notice && w->notice->text().contains("answers again"); }, kDeadlineMs))
        << "nothing said of the server running again";
    EXPECT_EQ(w->notice->text().toStdString(), "The JACK server answers again: the Kuvo Cube is connected again.");
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
    EXPECT_TRUE(PortChoice::unitPortsFound()) << shown(w);
    EXPECT_NE(std::find(status.texts.begin(), status.texts.end(), "Kuvo Cube connected again"), status.texts.end());
}

// Reset while the server is stopped where it is ends within a bound, both
// before the program has noticed the stop and once it has: it waits for the
// server a few seconds at most, and leaves a client the server does not
// serve to a thread of its own. Once the server runs again, Reset connects
// the unit.
TEST(JackServerStalled, AResetWhileTheServerIsStoppedEndsWithinABound) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    OnOwnServer run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    MidiSetupWindow* w = run.window;

    {
        const ownjack::Pause paused(run.server);
        ASSERT_TRUE(paused.paused());
        for (int round = 0; round < 2; ++round) {
            ownjack::ResumeUnlessBack watch(run.server, kStalledBoundMs);
            QTest::mouseClick(w->Reset1, Qt::LeftButton);
            ASSERT_TRUE(watch.back()) << "Reset " << round << " waited for the stopped server";
        }
    }

    QTest::mouseClick(w->Reset1, Qt::LeftButton);
    EXPECT_TRUE(PortChoice::unitPortsFound()) << shown(w);
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
}

// A client stopped while the server is stopped where it is is left to its
// thread, its stop unanswered. A client opened after it, the server still
// stopped, fails at once: it does not wait for the server as long as a
// request left unanswered is waited for (6 s), which a second Reset on a
// stopped server would otherwise add up. The server runs again if the open
// has not come back before that wait could have run out, so that an open
// that waits for it comes back with a client and fails the case.
TEST(JackServerStalled, AnOpenBehindAStopLeftUnansweredFailsAtOnce) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    ownjack::Server server(QStringLiteral("behind-stop"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    const std::string name = QStringLiteral("Behind a stop %1").arg(pid()).toStdString();
    std::string error;
    auto first = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(first) << error;

    const ownjack::Pause paused(server);
    ASSERT_TRUE(paused.paused());
    {
        ownjack::ResumeUnlessBack watch(server, kStalledBoundMs);
        first.reset();
        ASSERT_TRUE(watch.back()) << "the stop waited for the stopped server";
    }
    ownjack::ResumeUnlessBack watch(server, 5000);
    const auto second = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    const bool cameBack = watch.back();
    EXPECT_TRUE(cameBack) << "the open waited for the stopped server";
    EXPECT_FALSE(second) << "a client opened on a stopped server";
    if (cameBack) {
        EXPECT_EQ(error, "the JACK server did not answer");
    }

    // Once the server runs again, the stop left behind closes and a client
    // opens again. The case ends so, not with the server's end: a close that
    // meets the server's own end (its word to the clients that it is going)
    // may stay blocked in libjack for good, and every later open of the
    // process with it.
    server.resume();
    std::unique_ptr<JackMidi::Client> again;
    EXPECT_TRUE(waitFor(
        [&] {
            again = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
            return again != nullptr;
        },
        kDeadlineMs))
        << "no client opened once the server ran again: " << error;
    again.reset();
}

// The connection connectOnly asks for goes again while the server is about
// to answer for it (a patchbay cuts it, as the peer's client does when it
// leaves right then): the server makes the connection, answers, and then
// tells that it went. The server is stopped while both requests are put, so
// that it takes them in that order once it runs again (a round in which it
// took them the other way is tried again), and the thread that chose the
// peer is kept from running (scheduled as idle, on a processor another
// thread keeps busy) until the server's word that the connection went has
// come. The connection is not held: patched again by another, it is the
// other's, and it stays when the port is left.
TEST(JackClientConnectionsOnAServerOfItsOwn, AConnectionThatWentWhileItWasAnsweredIsNotHeld) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    ownjack::Server server(QStringLiteral("cut-connection"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    const std::string peerName = QStringLiteral("Cut peer %1").arg(pid()).toStdString();
    const std::string peerPort = peerName + ":in";
    jack_client_t* peer = jack_client_open(peerName.c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(peer, nullptr);
    ASSERT_NE(jack_port_register(peer, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0), nullptr);
    ASSERT_EQ(jack_activate(peer), 0);
    std::string error;
    const auto client = JackMidi::Client::open(QStringLiteral("Chooser %1").arg(pid()).toStdString(),
                                               {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(client) << error;
    jack_client_t* patchbay =
        jack_client_open(QStringLiteral("Patchbay %1").arg(pid()).toLatin1().constData(), JackNoStartServer, nullptr);
    ASSERT_NE(patchbay, nullptr);
    const std::string out = client->portName(0);
    const auto othersHave = [&](const std::string& port) {
        const std::vector<std::string> others = client->connectionsOfOthers(0);
        return std::find(others.begin(), others.end(), port) != others.end();
    };
    // One round; true when the server made the connection and cut it after.
    const auto cutWhileAnswered = [&] {
        const int cpu = sched_getcpu();
        std::atomic<bool> chosen{false}, cut{false}, busyEnds{false};
        bool connected = false;
        int cutResult = -1;
        const ownjack::Pause paused(server);
        if (!paused.paused()) return false;
        std::thread chooser([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            const sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
            connected = client->connectOnly(0, peerPort);
            chosen = true;
        });
        // The connection is asked for first, its cut after it (the pauses
        // only set the order up: the round says whether it came so).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::thread cutter([&] {
            cutResult = jack_disconnect(patchbay, out.c_str(), peerPort.c_str());
            cut = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::thread busy([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            while (!busyEnds && !chosen) {
            }
        });
        server.resume();
        // The server's word that the connection went has come once the port
        // shows it no more among its connections; the chooser then runs
        // again. A chooser that knew its choice shows none of it to begin
        // with.
        waitFor([&] { return cut && !othersHave(peerPort); }, 5000);
        busyEnds = true;
        busy.join();
        cutter.join();
        chooser.join();
        return connected && cutResult == 0;
    };
    bool cutAfter = false;
    for (int round = 0; round < 10 && !cutAfter; ++round) {
        cutAfter = cutWhileAnswered();
        if (!cutAfter) {
            ASSERT_TRUE(client->connectOnly(0, "")) << round;
        }
    }
    ASSERT_TRUE(cutAfter) << "the server never took the connection before its cut";

    // Another patches the peer to the port again.
    ASSERT_EQ(jack_connect(patchbay, out.c_str(), peerPort.c_str()), 0);
    EXPECT_TRUE(waitFor([&] { return othersHave(peerPort); }, kDeadlineMs))
        << "the connection another made is taken for the one chosen before";
    ASSERT_TRUE(client->connectOnly(0, ""));
    // Two periods later the server shows what the port was left with.
    const jack_nframes_t from = jack_last_frame_time(peer);
    ASSERT_TRUE(waitFor([&] { return jack_last_frame_time(peer) - from > 2 * jack_get_buffer_size(peer); },
                        kDeadlineMs));
    EXPECT_TRUE(jack_port_connected_to(jack_port_by_name(peer, peerPort.c_str()), out.c_str()))
        << "leaving the port cut the connection another made";
    jack_client_close(patchbay);
    jack_client_close(peer);
}

// A JACK client of the test's own with an output port, whose process call,
// once asked, does not return until it is let go: the server runs no client
// after it in its graph meanwhile (on an asynchronous server as on this one).
class Holder {
public:
    explicit Holder(const QString& name) {
        client_ = jack_client_open(name.toLatin1().constData(), JackNoStartServer, nullptr);
        if (!client_) return;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &Holder::process, this);
        running_ = port_ && jack_activate(client_) == 0;
    }
    ~Holder() {
        letGo();
        if (client_) jack_client_close(client_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool running() const { return running_; }
    bool connectTo(const char* port) { return jack_connect(client_, jack_port_name(port_), port) == 0; }
    // Its next process call waits until letGo(); held() tells when it does.
    void hold() {
        letGo_ = false;
        hold_ = true;
    }
    bool held() const { return held_; }
    void letGo() { letGo_ = true; }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Holder*>(arg);
        jack_midi_clear_buffer(jack_port_get_buffer(self->port_, frames));
        if (self->hold_.exchange(false)) {
            self->held_ = true;
            while (!self->letGo_) {
            }
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    bool running_ = false;
    std::atomic<bool> hold_{false}, held_{false}, letGo_{true};
};

// The server runs on, but no longer runs the program's client: a client
// before it in the graph (patched to the unit's input port) never finishes
// its cycle. The program says once that the server paused it; with that
// client gone, it goes on by itself and says so.
TEST(JackServerStalled, AClientTheServerNoLongerRunsIsToldAsAPause) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    OnOwnServer run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    MidiSetupWindow* w = run.window;
    StatusLog status;
    const ScopedView<StatusView> statusReg(status);

    auto before = std::make_unique<Holder>(QStringLiteral("Before the program %1").arg(pid()));
    ASSERT_TRUE(before->running());
    ASSERT_TRUE(before->connectTo("KuvoCubeSE:inport"));
    before->hold();
    ASSERT_TRUE(waitFor([&] { return before->held(); }, kDeadlineMs));
    ASSERT_TRUE(waitFor([&] { return w->notice != nullptr; }, kDeadlineMs)) << "nothing said of the client not run";
    EXPECT_EQ(w->notice->text().toStdString(),
              "The JACK server has paused the program: the Kuvo Cube is not connected during the pause.");
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.back(), "Kuvo Cube NOT connected");
    before.reset();

    ASSERT_TRUE(waitFor([&] { return w->notice && w->notice->text().contains("answers again"); }, kDeadlineMs))
        << "nothing said of the server running the program again";
    EXPECT_TRUE(answers(w)) << w->Stat->text().toStdString();
}

}  // namespace
