// The program's own JACK client (midi/JackMidi.h) on a JACK server: how it
// stops while its process thread is inside the receive function. Skipped,
// with the rest of the program, when no JACK server is reachable.
#include "JackPeer.h"
#include "WaitFor.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using testwait::waitFor;

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

const std::vector<unsigned char> kNote{0x90, 60, 100};

// Sends a note from `sender` until `arrived`, again every 2 s while it has
// not (a dummy server drops the MIDI of a cycle a busy machine missed); false
// when it has not within 2 minutes.
bool sendUntil(jackpeer::Device& sender, const std::function<bool()>& arrived) {
    for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
        sender.send(kNote);
        if (waitFor(arrived, 2000)) return true;
    }
    return false;
}

// The stop waits for the receive call its process thread is in: JACK ends
// that thread with an asynchronous cancel, which must never land in our code
// (a lock held, a function that may not throw, half a message queued). The
// receive function is held inside its first call until the test lets it go;
// the client is destroyed meanwhile on another thread. A stop that does not
// wait ends the thread inside the call, which then never returns. JACK itself
// deactivates a client only once its process thread has finished the cycle
// it is in, or once the server has waited ten times its client timeout for
// that (4 s on the test server, 5 s on a default one): the call is held for
// longer, so that it is our stop, not JACK's, that waits for it.
TEST(JackClientStop, WaitsUntilTheReceiveCallItIsInHasReturned) {
    jackpeer::Device sender(QStringLiteral("Held sender jack-client %1").arg(pid()), JackMidi::Direction::Output);
    ASSERT_TRUE(sender.running());
    std::atomic<bool> entered{false}, letGo{false}, returned{false}, stopped{false};
    std::string error;
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Held jack-client %1").arg(pid()).toStdString(), {{"in", JackMidi::Direction::Input}},
        [&](std::size_t, const unsigned char*, std::size_t) {
            if (entered.exchange(true)) return;  // only the first call is held
            while (!letGo) {
            }
            returned = true;
        },
        error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(client->connectOnly(0, sender.portName().toStdString()));
    ASSERT_TRUE(sendUntil(sender, [&] { return entered.load(); })) << "no event reached the receive function";

    std::thread stopper([&] {
        client.reset();
        stopped = true;
    });
    // A stop that waits cannot end while the call is held; one that does not
    // ends once JACK has given up waiting. Either way the call is let go
    // after a while.
    waitFor([&] { return stopped.load(); }, 12000);
    const bool stoppedWhileHeld = stopped;
    letGo = true;
    stopper.join();
    EXPECT_FALSE(stoppedWhileHeld) << "the client stopped while its thread was inside the receive call";
    EXPECT_TRUE(returned) << "the client's thread was ended inside the receive call";
}

// Once the stop has begun, no receive call begins: the stop shuts its gate
// before it waits for the call its thread is in, and JACK goes on running the
// client's cycles until it has deactivated it. The first call is held while
// the stop begins; messages keep coming meanwhile and afterwards, until the
// stop is over.
TEST(JackClientStop, NoReceiveCallBeginsOnceTheStopHasBegun) {
    jackpeer::Device sender(QStringLiteral("Gate sender jack-client %1").arg(pid()), JackMidi::Direction::Output);
    ASSERT_TRUE(sender.running());
    std::atomic<bool> entered{false}, letGo{false}, stopped{false};
    std::atomic<int> callsAfterLetGo{0};
    std::string error;
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Gate jack-client %1").arg(pid()).toStdString(), {{"in", JackMidi::Direction::Input}},
        [&](std::size_t, const unsigned char*, std::size_t) {
            if (entered.exchange(true)) {
                if (letGo) ++callsAfterLetGo;
                return;
            }
            while (!letGo) {
            }
        },
        error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(client->connectOnly(0, sender.portName().toStdString()));
    ASSERT_TRUE(sendUntil(sender, [&] { return entered.load(); })) << "no event reached the receive function";

    std::thread pour([&] {
        while (!stopped) {
            sender.send(kNote);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread stopper([&] {
        client.reset();
        stopped = true;
    });
    waitFor([&] { return stopped.load(); }, 1000);
    letGo = true;
    stopper.join();
    pour.join();
    EXPECT_EQ(callsAfterLetGo.load(), 0) << "receive calls begun after the stop had begun";
}

// A port dropped and chosen again at once stays connected. The server shows
// a change of connections only once a period has ended after it: until then
// the port still shows the peer it was just disconnected from, which must
// not keep the new connection from being asked for (on a busy machine the
// controller input was left deaf so, after it was switched off and on). A
// second client holds the server's period while the port is dropped and
// chosen again, as a busy machine may.
TEST(JackClientConnections, APortChosenAgainRightAfterItWasDroppedStaysConnected) {
    jackpeer::Device sender(QStringLiteral("Again sender jack-client %1").arg(pid()), JackMidi::Direction::Output);
    ASSERT_TRUE(sender.running());
    const std::string peer = sender.portName().toStdString();
    std::atomic<int> received{0};
    std::string error;
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Again jack-client %1").arg(pid()).toStdString(), {{"in", JackMidi::Direction::Input}},
        [&](std::size_t, const unsigned char*, std::size_t) { ++received; }, error);
    ASSERT_TRUE(client) << error;
    std::atomic<bool> held{false}, letGo{false};
    std::unique_ptr<JackMidi::Client> holder = JackMidi::Client::open(
        QStringLiteral("Holder jack-client %1").arg(pid()).toStdString(), {{"in", JackMidi::Direction::Input}},
        [&](std::size_t, const unsigned char*, std::size_t) {
            if (held.exchange(true)) return;  // only its first call holds the period
            while (!letGo) {
            }
        },
        error);
    ASSERT_TRUE(holder) << error;
    ASSERT_TRUE(holder->connectOnly(0, peer));
    ASSERT_TRUE(client->connectOnly(0, peer));
    int before = received;
    ASSERT_TRUE(sendUntil(sender, [&] { return received > before; })) << "before the drop";

    ASSERT_TRUE(sendUntil(sender, [&] { return held.load(); })) << "the holder's period never came";
    ASSERT_TRUE(client->connectOnly(0, ""));
    ASSERT_TRUE(client->connectOnly(0, peer));
    letGo = true;
    for (int i = 0; i < 3; ++i) {
        before = received;
        ASSERT_TRUE(sendUntil(sender, [&] { return received > before; })) << "message " << i << " after the drop";
    }
}
}  // namespace
