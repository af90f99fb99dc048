// A JACK client opened on a server that runs, but answers late: a server in
// step with its clients answers the registration of a new port only once the
// other clients have taken its word of it, and starts a client only between
// two of its periods, each of which ends when every client has run its part.
// A client that runs late (a busy machine's) makes each step of an open wait
// for it. And the program's start on a server that answers nothing at all.
// The server here is the test's own (tests/support/OwnJackServer.h), run in
// step with its clients as the other JACK tests' is; skipped where there is
// no jackd to start it with.
#include "JackServerKind.h"
#include "MidiTestKit.h"
#include "OwnJackServer.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/PortChoice.h"
#include "midi/JackMidi.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "midi/MidiSystem.h"

#include <QMessageBox>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

using ownjack::pid;
using testwait::waitFor;

constexpr int kDeadlineMs = 120000;

// How late the late client is, while it is held, with each period and with
// each word of the server it takes: late enough that the steps of an open
// together wait for it longer than a stall lasts (6 s), and within the time
// the server waits for a client's period before it goes on without it (ten
// times the client timeout: 4 s here).
constexpr auto kLate = std::chrono::milliseconds(3500);

// A client of the server that, while held, runs each period and takes each
// word of the server (of a client or a port come or gone) late, as a busy
// machine runs a client's threads.
class LatePeer {
public:
    explicit LatePeer(const std::string& name) : client_(jack_client_open(name.c_str(), JackNoStartServer, nullptr)) {
        if (!client_) return;
        jack_set_process_callback(client_, &LatePeer::cycle, this);
        jack_set_client_registration_callback(client_, &LatePeer::toldOfClient, this);
        jack_set_port_registration_callback(client_, &LatePeer::toldOfPort, this);
        active_ = jack_activate(client_) == 0;
    }
    ~LatePeer() {
        letGo();
        if (client_) jack_client_close(client_);
    }
    LatePeer(const LatePeer&) = delete;
    LatePeer& operator=(const LatePeer&) = delete;

    bool ok() const { return active_; }
    void hold() { held_ = true; }
    // From now on it runs on time.
    void letGo() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // How often it was late.
    int lateTimes() const { return late_; }

private:
    static int cycle(jack_nframes_t, void* arg) {
        static_cast<LatePeer*>(arg)->late();
        return 0;
    }
    static void toldOfClient(const char*, int, void* arg) { static_cast<LatePeer*>(arg)->late(); }
    static void toldOfPort(jack_port_id_t, int, void* arg) { static_cast<LatePeer*>(arg)->late(); }
    void late() {
        if (!held_) return;
        ++late_;
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, kLate, [this] { return !held_; });
    }

    jack_client_t* client_;
    bool active_ = false;
    std::mutex lock_;
    std::condition_variable changed_;
    std::atomic<bool> held_{false};
    std::atomic<int> late_{0};
};

// The server answers the open's steps (the ports, the start) only as late as
// the late client makes it, so that the whole open takes longer than a wait
// for a server that does not answer at all may last, each step answered
// well within it: the client opens all the same, with its ports, running.
TEST(JackClientOpen, OpensOnARunningServerThatAnswersLateForAClientRunLate) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    ownjack::Server server(QStringLiteral("late-answers"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    LatePeer peer(QStringLiteral("Late peer %1").arg(pid()).toStdString());
    ASSERT_TRUE(peer.ok()) << "the late client did not start";

    peer.hold();
    std::string error;
    const std::string name = QStringLiteral("Late answers %1").arg(pid()).toStdString();
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        name,
        {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}, {"in2", JackMidi::Direction::Input}},
        {}, error);
    peer.letGo();
    EXPECT_GT(peer.lateTimes(), 0) << "the late client was never late while the client opened";
    ASSERT_TRUE(client) << error;
    EXPECT_EQ(client->name(), name);
    EXPECT_EQ(client->portName(0), name + ":out");
    EXPECT_EQ(client->portName(1), name + ":in");
    EXPECT_EQ(client->portName(2), name + ":in2");
    EXPECT_FALSE(client->serverGone());
    client.reset();
}

// The program's "Midi Setup" window made (as at the start) while the server
// is there but stopped where it is (SIGSTOP), answering nothing: the notice
// says that the JACK server did not answer, not that none runs, and what to
// do, which works: once the server runs again, Reset connects the unit. The
// server runs again if the window has not come back within a bound, so that
// a start that waits for it fails the case.
TEST(JackClientOpen, AStartOnAServerThatDoesNotAnswerSaysSoAndWhatToDo) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    const miditest::ScopedEnv api("KCUBE_MIDI_API", "jack");
    ownjack::Server server(QStringLiteral("no-answer"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
    ownjack::Unit unit(server, QStringLiteral("no-answer"));
    ASSERT_TRUE(unit.start());
    resetAll();
    MidiPorts::clientFactory = MidiSystem::make;

    MidiSetupWindow* w = nullptr;
    {
        const ownjack::Pause paused(server);
        ASSERT_TRUE(paused.paused());
        ownjack::ResumeUnlessBack watch(server, 60000);
        w = MidiSetupWindow::get();
        ASSERT_TRUE(watch.back()) << "the start waited for the stopped server";
    }
    ASSERT_NE(w->notice, nullptr);
    const std::string help = w->notice->informativeText().toStdString();
    EXPECT_NE(help.find("and the JACK server did not answer"), std::string::npos) << help;
    EXPECT_EQ(help.find("no JACK server is running"), std::string::npos) << help;
    EXPECT_NE(help.find("once the JACK server runs again (start it again if it has hung), press Reset in Midi > Midi Setup"),
              std::string::npos)
        << help;

    // The open the start gave up on closes once the server answers it; a
    // Reset made before that fails at once, and is made again.
    EXPECT_TRUE(waitFor(
        [&] {
            w->Reset1_Action();
            return PortChoice::unitPortsFound();
        },
        kDeadlineMs))
        << "Reset did not connect the unit once the server ran again";
    delete w;
    resetAll();
}

// A client that takes every port the server still has room for, until it
// closes.
class PortHog {
public:
    explicit PortHog(const std::string& name) : client_(jack_client_open(name.c_str(), JackNoStartServer, nullptr)) {
        if (!client_) return;
        while (ports_ < 1000 && jack_port_register(client_, ("p" + std::to_string(ports_)).c_str(),
                                                   JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0))
            ++ports_;
    }
    ~PortHog() { close(); }
    PortHog(const PortHog&) = delete;
    PortHog& operator=(const PortHog&) = delete;
    // Whether it took some ports and then met a full server.
    bool filled() const { return client_ && ports_ > 0 && ports_ < 1000; }
    void close() {
        if (client_) jack_client_close(std::exchange(client_, nullptr));
    }

private:
    jack_client_t* client_;
    int ports_ = 0;
};

// The program's start on a server that runs and answers, but has no room
// for the program's ports: the notice says that the server refused the
// client, not that none runs, and what to do, which works once the server
// has room again.
TEST(JackClientOpen, AStartOnAServerThatRefusesTheClientSaysSoAndWhatToDo) {
    if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
    const miditest::ScopedEnv api("KCUBE_MIDI_API", "jack");
    ownjack::Server server(QStringLiteral("refusing"));
    const miditest::ScopedEnv serverName("JACK_DEFAULT_SERVER", server.name().toLatin1().constData());
    ASSERT_TRUE(server.start(16)) << "the test's own JACK server did not start";
    ownjack::Unit unit(server, QStringLiteral("refusing"));
    ASSERT_TRUE(unit.start());
    resetAll();
    MidiPorts::clientFactory = MidiSystem::make;
    PortHog hog(QStringLiteral("Port hog %1").arg(pid()).toStdString());
    ASSERT_TRUE(hog.filled());

    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_NE(w->notice, nullptr);
    const std::string help = w->notice->informativeText().toStdString();
    EXPECT_NE(help.find("and the JACK server is running, but refused the program's client."), std::string::npos)
        << help;
    EXPECT_EQ(help.find("no JACK server is running"), std::string::npos) << help;
    EXPECT_EQ(help.find("start a JACK server"), std::string::npos) << help;
    EXPECT_NE(help.find("press Reset in Midi > Midi Setup; if the JACK server refuses again, start it again."),
              std::string::npos)
        << help;

    hog.close();
    EXPECT_TRUE(waitFor(
        [&] {
            w->Reset1_Action();
            return PortChoice::unitPortsFound();
        },
        kDeadlineMs))
        << "Reset did not connect the unit once the server had room";
    delete w;
    resetAll();
}

}  // namespace
