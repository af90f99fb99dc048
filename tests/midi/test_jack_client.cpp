// The program's own JACK client (midi/JackMidi.h) on a JACK server: how it
// stops (while its process thread is inside the receive function, with
// messages still queued, right after a message went out) and which
// connections of its ports it changes. Skipped, with the rest of the program,
// when no JACK server is reachable.
#include "JackServerCarries.h"
#include "JackPeer.h"
#include "JackSender.h"
#include "RefusedMemory.h"
#include "WaitFor.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testwait::waitFor;

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

const std::vector<unsigned char> kNote{0x90, 60, 100};

// Calls send until `arrived`, again every 2 s while it has not (a dummy
// server drops the MIDI of a cycle a busy machine missed); false when it has
// not within 2 minutes.
bool sendUntil(const std::function<void()>& send, const std::function<bool()>& arrived) {
    for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
        send();
        if (waitFor(arrived, 2000)) return true;
    }
    return false;
}
// Sends a note (or `message`) from `sender` so.
bool sendUntil(jackpeer::Device& sender, const std::function<bool()>& arrived,
               const std::vector<unsigned char>& message = kNote) {
    return sendUntil([&] { sender.send(message); }, arrived);
}
// Sends a note from the port "pedal" of a sender in a process of its own so.
bool sendUntil(jacksender::Sender& sender, const std::function<bool()>& arrived) {
    return sendUntil([&] { sender.sendFromPedal(kNote); }, arrived);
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
    // The sender is a process of its own: it stays connected to the client
    // while the client stops (see JackSender.h).
    jacksender::Sender sender(QStringLiteral("Held sender jack-client %1").arg(pid()),
                              jacksender::Sender::Mode::Quiet);
    ASSERT_TRUE(sender.running()) << sender.errors().toStdString();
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
    ASSERT_TRUE(client->connectOnly(0, sender.pedalName().toStdString()));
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
// stop is over, from a sender in a process of its own (see JackSender.h).
TEST(JackClientStop, NoReceiveCallBeginsOnceTheStopHasBegun) {
    jacksender::Sender sender(QStringLiteral("Gate sender jack-client %1").arg(pid()),
                              jacksender::Sender::Mode::Quiet);
    ASSERT_TRUE(sender.running()) << sender.errors().toStdString();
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
    ASSERT_TRUE(client->connectOnly(0, sender.pedalName().toStdString()));
    ASSERT_TRUE(sendUntil(sender, [&] { return entered.load(); })) << "no event reached the receive function";

    std::thread stopper([&] {
        client.reset();
        stopped = true;
    });
    // Notes go out every 2 ms until the stop is over; the call is let go
    // after a second, or once the stop is over.
    for (const QDeadlineTimer hold(1000); !stopped;) {
        if (hold.hasExpired()) letGo = true;
        sender.sendFromPedal(kNote);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    letGo = true;
    stopper.join();
    EXPECT_EQ(callsAfterLetGo.load(), 0) << "receive calls begun after the stop had begun";
}

// A port dropped and chosen again at once stays connected. The server shows
// a change of connections only once a period has ended after it: until then
// the port still shows the peer it was just disconnected from, which must
// not keep the new connection from being asked for (on a busy machine the
// controller input was left deaf so, after it was switched off and on). A
// second client holds the server's period while the port is dropped and
// chosen again, as a busy machine may: only once asked to, as the first
// message reaching it might otherwise hold the period the client's own
// first message is taken in (on PipeWire's JACK, on a single busy core).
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
    std::atomic<bool> hold{false}, held{false}, letGo{false};
    std::unique_ptr<JackMidi::Client> holder = JackMidi::Client::open(
        QStringLiteral("Holder jack-client %1").arg(pid()).toStdString(), {{"in", JackMidi::Direction::Input}},
        [&](std::size_t, const unsigned char*, std::size_t) {
            // Only its first call once asked to hold holds the period.
            if (!hold || held.exchange(true)) return;
            while (!letGo) {
            }
        },
        error);
    ASSERT_TRUE(holder) << error;
    // However the test ends, the period is let go before the holder stops
    // (its stop waits for the call under way).
    struct LetGoAtTheEnd {
        std::atomic<bool>& letGo;
        ~LetGoAtTheEnd() { letGo = true; }
    } letGoAtTheEnd{letGo};
    ASSERT_TRUE(holder->connectOnly(0, peer));
    ASSERT_TRUE(client->connectOnly(0, peer));
    int before = received;
    ASSERT_TRUE(sendUntil(sender, [&] { return received > before; })) << "before the drop";

    hold = true;
    ASSERT_TRUE(sendUntil(sender, [&] { return held.load(); })) << "the holder's period never came";
    ASSERT_TRUE(client->connectOnly(0, ""));
    ASSERT_TRUE(client->connectOnly(0, peer));
    letGo = true;
    for (int i = 0; i < 3; ++i) {
        before = received;
        ASSERT_TRUE(sendUntil(sender, [&] { return received > before; })) << "message " << i << " after the drop";
    }
}

// Whether a port of `client` shows these connections (in any order), waited
// for: the server shows a change from its next period on.
bool shows(const JackMidi::Client& client, std::size_t port, std::vector<std::string> want) {
    std::sort(want.begin(), want.end());
    return waitFor(
        [&] {
            std::vector<std::string> now = client.connections(port);
            std::sort(now.begin(), now.end());
            return now == want;
        },
        120000);
}

// Everything a sink device got, in order, taken on the test's thread.
class Heard {
public:
    explicit Heard(jackpeer::Device& sink) : sink_(sink) {}
    const std::vector<std::string>& events() {
        for (std::string& e : sink_.take()) events_.push_back(std::move(e));
        return events_;
    }
    long count(const std::string& event) {
        const std::vector<std::string>& all = events();
        return std::count(all.begin(), all.end(), event);
    }

private:
    jackpeer::Device& sink_;
    std::vector<std::string> events_;
};

// What an output client sends until it has come through: a control change,
// which no message of the tests here is. (A note-off of velocity 0 never came
// through such a client on PipeWire's JACK 1.4.)
const std::string kProbe = "\xB0\x7F\x01";

// Waits until the client lists `peer` among the ports its port may connect
// to: PipeWire's JACK shows a port another client made a moment ago a little
// later, and takes no connection to it before.
bool lists(const JackMidi::Client& client, std::size_t port, const std::string& peer) {
    return waitFor(
        [&] {
            const std::vector<std::string> all = client.peers(port);
            return std::find(all.begin(), all.end(), peer) != all.end();
        },
        120000);
}

// An output client of the test's own, connected to the sink whose events
// `heard` keeps, once a message has come through the connection: the server
// shows a connection from the period after it was made on, but the client,
// late on a busy machine, may still be running a period before it, and what
// it writes there goes nowhere.
std::unique_ptr<JackMidi::Client> outputTo(const QString& name, const jackpeer::Device& sink, Heard& heard) {
    std::string error;
    std::unique_ptr<JackMidi::Client> client =
        JackMidi::Client::open(name.toStdString(), {{"out", JackMidi::Direction::Output}}, {}, error);
    EXPECT_TRUE(client) << error;
    if (!client) return nullptr;
    const std::string peer = sink.portName().toStdString();
    EXPECT_TRUE(lists(*client, 0, peer));
    EXPECT_TRUE(client->connectOnly(0, peer));
    const long before = heard.count(kProbe);
    for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
        client->send(0, reinterpret_cast<const unsigned char*>(kProbe.data()), kProbe.size());
        if (waitFor([&] { return heard.count(kProbe) > before; }, 2000)) return client;
    }
    ADD_FAILURE() << "nothing came through the connection to " << peer;
    return nullptr;
}

// A SysEx message of `size` bytes whose data count up from `from`, so that a
// piece lost, doubled or moved shows.
std::string sysex(std::size_t size, int from) {
    std::string m(size, '\0');
    m.front() = '\xF0';
    for (std::size_t i = 1; i + 1 < size; ++i) m[i] = static_cast<char>((from + i) % 0x80);
    m.back() = '\xF7';
    return m;
}

bool sendText(JackMidi::Client& client, const std::string& message) {
    return client.send(0, reinterpret_cast<const unsigned char*>(message.data()), message.size());
}

// What was queued goes out before the client closes: three messages queued
// and the client destroyed at once, thirty times, one of the messages larger
// than a period's buffer (32 KiB on the test server) in some rounds (where
// the server carries them). Once the next client's message has come through
// after them, the sink has every byte of the round, in the order sent. Where
// the sink found that the server ran periods without it or ran it late,
// events may have been lost (PipeWire's JACK leaves a peer of a client late
// for its period out of it, and hands on nothing the late one wrote), and
// so may they where the server loses events unseen and fewer bytes came:
// that round is then made again, up to three times.
TEST(JackClientStop, WhatIsQueuedGoesOutBeforeTheClientCloses) {
    // Where the server carries only whole messages, the longest whole event.
    const std::size_t kLong = jackkind::whyOnlyWholeMessages().empty() ? 100000 : 4092;
    jackpeer::Device sink(QStringLiteral("Queue sink jack-client %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(sink.running());
    Heard heard(sink);
    constexpr int kAttempts = 3;
    std::unique_ptr<JackMidi::Client> client = outputTo(QStringLiteral("Queue jack-client %1").arg(pid()), sink, heard);
    ASSERT_TRUE(client);
    for (int round = 0, attempt = 1; round < 30;) {
        const std::size_t from = heard.events().size();
        const std::size_t missedBefore = sink.periodsMissed();
        std::string sent;
        for (int i = 0; i < 3; ++i) {
            const std::string m = sysex(round % 10 == 9 && i == 1 ? kLong : 85, round * 3 + i);
            ASSERT_TRUE(sendText(*client, m)) << round;
            sent += m;
        }
        client.reset();
        // The next client's probe came through: what this one sent has come,
        // or was lost.
        client = outputTo(QStringLiteral("Queue jack-client %1").arg(pid()), sink, heard);
        ASSERT_TRUE(client) << round;
        std::string got;
        const std::vector<std::string>& events = heard.events();
        for (std::size_t e = from; e < events.size(); ++e)
            if (events[e] != kProbe) got += events[e];
        if (got != sent &&
            (sink.periodsMissed() != missedBefore || (got.size() < sent.size() && jackkind::losesEventsUnseen()))) {
            if (attempt++ < kAttempts) continue;
            GTEST_SKIP() << "round " << round << ": events were lost on their way in each of " << kAttempts
                         << " attempts: the machine is too busy for this case";
        }
        EXPECT_EQ(got.size(), sent.size()) << "round " << round << ": bytes received of those queued";
        EXPECT_TRUE(got == sent) << "round " << round << ": first byte that differs: "
                                 << std::mismatch(got.begin(), got.end(), sent.begin(), sent.end()).first - got.begin();
        ++round;
        attempt = 1;
    }
}

// The last message sent before the stop arrives once: the port's buffer
// holds what a period wrote until something clears it, and the periods that
// run while the client stops clear it too, so no peer reads the message
// again. After each stop a marker from another port shows that the sink has
// run the periods the stop took. A message the server dropped is sent again.
TEST(JackClientStop, TheLastMessageBeforeTheStopArrivesOnce) {
    jackpeer::Device sink(QStringLiteral("Once sink jack-client %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(sink.running());
    jackpeer::Device marker(QStringLiteral("Once marker jack-client %1").arg(pid()), JackMidi::Direction::Output);
    ASSERT_TRUE(marker.running());
    ASSERT_TRUE(marker.connectTo(sink.portName()));
    Heard heard(sink);
    for (int round = 0; round < 20; ++round) {
        // A message that never arrived (on a busy machine PipeWire's JACK runs
        // periods without a client late for them and drops what it wrote) is
        // sent again, another one from a new client, up to three times; one
        // that arrives twice fails at once.
        long times = 0;
        for (int attempt = 0; attempt < 4 && times == 0; ++attempt) {
            const int n = round * 4 + attempt;
            std::unique_ptr<JackMidi::Client> client =
                outputTo(QStringLiteral("Once jack-client %1").arg(pid()), sink, heard);
            ASSERT_TRUE(client) << round;
            const std::string m = sysex(85, n);
            ASSERT_TRUE(sendText(*client, m));
            client.reset();

            // A note-on of velocity 1 and up: one of velocity 0 is a note-off,
            // which a server may hand on as such (PipeWire's JACK writes 0x80 n 64).
            const std::vector<unsigned char> mark{0x90, 0x3C, static_cast<unsigned char>(n + 1)};
            ASSERT_TRUE(
                sendUntil(marker, [&] { return heard.count(std::string(mark.begin(), mark.end())) > 0; }, mark))
                << round;
            // Joined: a server may hand the message on in pieces.
            std::string joined;
            for (const std::string& e : heard.events()) joined += e;
            for (std::size_t at = joined.find(m); at != std::string::npos; at = joined.find(m, at + 1)) ++times;
        }
        EXPECT_EQ(times, 1) << "round " << round;
    }
}

// Events that come while the input queue is full are dropped, and the queue
// says where: a mark of their port in their very place. Numbered events of
// 1,000 bytes pour in on the client's second input while its owner takes
// nothing, three times, each time more than the queue holds; taken
// afterwards, the events come in order, with a mark wherever events are
// missing and nowhere else: none before an event that came right after the
// one before it, one for each run of events lost. Missing means heard by a
// listener on the same source (which keeps everything), so that a period
// whose MIDI the server itself dropped on a busy machine counts for nothing;
// where the server ran periods without the client alone, the attempt is
// made again.
TEST(JackClientInput, EventsLostWhileTheQueueIsFullAreMarkedWhereTheyWereLost) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    const std::unique_ptr<JackMidi::Client> source = JackMidi::Client::open(
        QStringLiteral("Pour source jack-client %1").arg(pid()).toStdString(), {{"out", JackMidi::Direction::Output}},
        {}, error);
    ASSERT_TRUE(source) << error;
    jackpeer::Device listener(QStringLiteral("Pour listener jack-client %1").arg(pid()), JackMidi::Direction::Input);
    ASSERT_TRUE(listener.connectTo(QString::fromStdString(source->portName(0))));
    const std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Pour jack-client %1").arg(pid()).toStdString(),
        {{"other", JackMidi::Direction::Input}, {"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(client->connectOnly(1, source->portName(0)));

    const auto event = [](long n) {
        std::string e(1000, '\x11');
        e[0] = static_cast<char>(n & 0x7F);
        e[1] = static_cast<char>((n >> 7) & 0x7F);
        return e;
    };
    const auto number = [](const std::string& e) { return e.size() == 1000 ? long(e[0]) | long(e[1]) << 7 : -1L; };
    struct Taken {
        bool mark;
        std::size_t port;
        long number;  // -1: a probe
        JackMidi::Loss kind = JackMidi::Loss::Dropped;  // of a mark
    };
    std::vector<Taken> taken;
    const auto take = [&] {
        client->receive(
            [&](std::size_t port, const unsigned char* bytes, std::size_t size) {
                taken.push_back({false, port, number(std::string(reinterpret_cast<const char*>(bytes), size))});
            },
            [&](std::size_t port, JackMidi::Loss kind) { taken.push_back({true, port, -1, kind}); });
    };
    std::set<long> heard;
    // Waits for the listener to hear this event, taking nothing from the client.
    const auto listenerHears = [&](const std::string& wanted, int waitMs) {
        for (const QDeadlineTimer deadline(waitMs); !deadline.hasExpired();) {
            bool got = false;
            for (std::string e; listener.next(e);) {
                if (number(e) >= 0) heard.insert(number(e));
                got = got || e == wanted;
            }
            if (got) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    const auto send = [&](const std::string& e) {
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            if (sendText(*source, e)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // A probe, sent again until the listener hears one: it has heard all the
    // server handed on before it.
    const auto listenerHeardAll = [&] {
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            if (!send(kProbe)) return false;
            if (listenerHears(kProbe, 2000)) return true;
        }
        return false;
    };
    // A probe, sent again until the client has it: everything before it is
    // taken, and the queue is empty.
    const auto probeTaken = [&] {
        const std::size_t from = taken.size();
        const auto probed = [&] {
            take();
            return std::any_of(taken.begin() + from, taken.end(), [](const Taken& t) { return !t.mark && t.number < 0; });
        };
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            if (!send(kProbe)) return false;
            for (const QDeadlineTimer wait(2000); !wait.hasExpired();) {
                if (probed()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return false;
    };
    // Both connections carry events before the numbered ones go.
    ASSERT_TRUE(probeTaken());
    ASSERT_TRUE(listenerHeardAll());

    // On a busy machine a server may run periods without the client, late
    // for them, and hand it none of their events (PipeWire's JACK does):
    // the client marks those periods on every input (Loss::PeriodsMissed),
    // and events missing after such a mark are marked as may be. Where the
    // client could not tell (events missing unmarked beside missed periods,
    // and nothing else wrong), the attempt is made again; the marks of
    // events dropped are checked on one in which none went unmarked.
    constexpr int kAttempts = 4;
    long next = 0;
    const long perRound = long(JackMidi::Client::kQueueBytes) * 5 / 2 / 1000;
    for (int attempt = 0;; ++attempt) {
        taken.clear();
        heard.clear();
        const std::size_t droppedBefore = client->droppedEvents();
        const std::size_t missedBefore = client->periodsMissed();
        const long first = next;
        bool lastUnheard = false;
        for (int round = 0; round < 3 && !lastUnheard; ++round) {
            for (const long end = next + perRound; next < end; ++next) ASSERT_TRUE(send(event(next))) << next;
            // Once the listener has heard the round's last event, the server
            // has handed on every event of the round. Where it dropped the
            // period that held that one (PipeWire's JACK on a busy machine),
            // the attempt is made again.
            lastUnheard = !listenerHears(event(next - 1), 20000);
            ASSERT_TRUE(probeTaken()) << round;
        }
        if (lastUnheard) {
            if (attempt + 1 < kAttempts) continue;
            GTEST_SKIP() << "the server dropped the last event of a round in each of " << kAttempts << " attempts";
        }
        std::vector<std::string> faults, unmarked;
        long last = first - 1;
        bool marked = false;  // a mark of events dropped since the last event
        bool mayBe = false;   // a mark of periods missed on the port since the last event
        int marks = 0;
        for (const Taken& t : taken) {
            if (t.mark && t.kind == JackMidi::Loss::PeriodsMissed) {
                mayBe = mayBe || t.port == 1u;
                continue;
            }
            if (t.mark) {
                if (t.port != 1u) faults.push_back("a mark of port " + std::to_string(t.port));
                if (marked)
                    faults.push_back("two marks with no event between them, after event " + std::to_string(last));
                marked = true;
                ++marks;
                continue;
            }
            if (t.number < 0) continue;
            ASSERT_GT(t.number, last) << "out of order";
            const bool missing = heard.lower_bound(last + 1) != heard.lower_bound(t.number);
            const std::string between = std::to_string(last) + " and " + std::to_string(t.number);
            if (missing && !marked && !mayBe) unmarked.push_back("events lost between " + between);
            if (marked && !missing) faults.push_back("a mark between " + between);
            last = t.number;
            marked = mayBe = false;
        }
        const std::size_t missed = client->periodsMissed() - missedBefore;
        if (!unmarked.empty() && faults.empty() && missed > 0) {
            if (attempt + 1 < kAttempts) continue;
            GTEST_SKIP() << "the server ran periods without the client in each of " << kAttempts
                         << " attempts (" << missed << " in the last) and handed it none of their events";
        }
        EXPECT_GT(client->droppedEvents(), droppedBefore);
        for (const std::string& fault : faults) ADD_FAILURE() << fault << " (attempt " << attempt + 1 << ")";
        for (const std::string& fault : unmarked) ADD_FAILURE() << fault << " (attempt " << attempt + 1 << ")";
        EXPECT_GE(marks, 3);
        break;
    }
}

// Connections that others made to the client's ports stay: a monitor patched
// to its output and a second device patched to its input (as a user does in
// a patchbay) stay connected while the peer the client chose changes and is
// dropped; only the peer it chose before is disconnected.
TEST(JackClientConnections, ConnectionsOthersMadeStayWhileTheChosenPeerChanges) {
    const auto device = [](const char* what, JackMidi::Direction d) {
        return std::make_unique<jackpeer::Device>(QStringLiteral("%1 jack-client %2").arg(what, pid()), d);
    };
    const auto monitor = device("Monitor", JackMidi::Direction::Input);
    const auto second = device("Second", JackMidi::Direction::Output);
    const auto sinkA = device("Sink A", JackMidi::Direction::Input), sinkB = device("Sink B", JackMidi::Direction::Input);
    const auto sourceA = device("Source A", JackMidi::Direction::Output);
    const auto sourceB = device("Source B", JackMidi::Direction::Output);
    for (const auto* d : {&monitor, &second, &sinkA, &sinkB, &sourceA, &sourceB}) ASSERT_TRUE((*d)->running());
    std::string error;
    const std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Patched jack-client %1").arg(pid()).toStdString(),
        {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}},
        [](std::size_t, const unsigned char*, std::size_t) {}, error);
    ASSERT_TRUE(client) << error;
    const std::string out = client->portName(0), in = client->portName(1);
    ASSERT_TRUE(monitor->connectTo(QString::fromStdString(out)));
    ASSERT_TRUE(second->connectTo(QString::fromStdString(in)));
    const std::string monitorPort = monitor->portName().toStdString(), secondPort = second->portName().toStdString();
    ASSERT_TRUE(shows(*client, 0, {monitorPort}));
    ASSERT_TRUE(shows(*client, 1, {secondPort}));

    const std::string a[] = {sinkA->portName().toStdString(), sourceA->portName().toStdString()};
    const std::string b[] = {sinkB->portName().toStdString(), sourceB->portName().toStdString()};
    ASSERT_TRUE(client->connectOnly(0, a[0]));
    ASSERT_TRUE(client->connectOnly(1, a[1]));
    ASSERT_TRUE(shows(*client, 0, {monitorPort, a[0]}));
    ASSERT_TRUE(shows(*client, 1, {secondPort, a[1]}));
    ASSERT_TRUE(client->connectOnly(0, b[0]));
    ASSERT_TRUE(client->connectOnly(1, b[1]));
    ASSERT_TRUE(shows(*client, 0, {monitorPort, b[0]}));
    ASSERT_TRUE(shows(*client, 1, {secondPort, b[1]}));
    ASSERT_TRUE(client->connectOnly(0, ""));
    ASSERT_TRUE(client->connectOnly(1, ""));
    ASSERT_TRUE(shows(*client, 0, {monitorPort}));
    ASSERT_TRUE(shows(*client, 1, {secondPort}));
}

// Whether the client takes these (in any order) for the connections of
// others of its port, waited for: the server tells it of a change made by
// another client a moment after it is made.
bool othersAre(const JackMidi::Client& client, std::size_t port, std::vector<std::string> want) {
    std::sort(want.begin(), want.end());
    return waitFor(
        [&] {
            std::vector<std::string> now = client.connectionsOfOthers(port);
            std::sort(now.begin(), now.end());
            return now == want;
        },
        120000);
}

// A connection is the client's own only while it holds the one it made;
// every other connection of its port is another's (a patchbay's), which the
// client's choices leave and a Reset's new client is patched to. Here a
// client with an output port and sinks to connect it to.
class JackClientOwnConnections : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        client = JackMidi::Client::open(QStringLiteral("Own jack-client %1").arg(pid()).toStdString(),
                                        {{"out", JackMidi::Direction::Output}}, {}, error);
        ASSERT_TRUE(client) << error;
        out = QString::fromStdString(client->portName(0));
        ASSERT_TRUE(other->running());
    }
    static std::unique_ptr<jackpeer::Device> sink(const char* what) {
        return std::make_unique<jackpeer::Device>(QStringLiteral("%1 jack-client %2").arg(what, pid()),
                                                  JackMidi::Direction::Input);
    }

    // The client's choice of `peer`, once it lists it.
    bool choose(const std::string& peer) { return (peer.empty() || lists(*client, 0, peer)) && client->connectOnly(0, peer); }

    std::unique_ptr<jackpeer::Device> other = sink("Other");  // a sink the client chooses last
    std::unique_ptr<JackMidi::Client> client;
    QString out;  // the client's port, "client:out"
};

// A peer the client chose and left, then connected again by a patchbay, is
// the patchbay's.
TEST_F(JackClientOwnConnections, APeerLeftThenPatchedIsAnothers) {
    const auto left = sink("Left");
    ASSERT_TRUE(left->running());
    const std::string leftPort = left->portName().toStdString(), otherPort = other->portName().toStdString();
    ASSERT_TRUE(choose(leftPort));
    ASSERT_TRUE(choose(otherPort));
    ASSERT_TRUE(shows(*client, 0, {otherPort}));
    ASSERT_TRUE(left->connectTo(out));
    ASSERT_TRUE(shows(*client, 0, {leftPort, otherPort}));
    EXPECT_TRUE(othersAre(*client, 0, {leftPort}));
    ASSERT_TRUE(choose(""));
    EXPECT_TRUE(shows(*client, 0, {leftPort}));
}

// A monitor a patchbay connected before the client chose it stays when the
// client leaves it: the connection was there (the server says EEXIST).
TEST_F(JackClientOwnConnections, AConnectionThereBeforeItsPeerWasChosenStaysWhenItIsLeft) {
    const auto monitor = sink("Monitor");
    ASSERT_TRUE(monitor->running());
    const std::string monitorPort = monitor->portName().toStdString(), otherPort = other->portName().toStdString();
    ASSERT_TRUE(monitor->connectTo(out));
    ASSERT_TRUE(shows(*client, 0, {monitorPort}));
    ASSERT_TRUE(choose(monitorPort));
    ASSERT_TRUE(choose(otherPort));
    EXPECT_TRUE(shows(*client, 0, {monitorPort, otherPort}));
    EXPECT_TRUE(othersAre(*client, 0, {monitorPort}));
}

// The chosen peer's client goes away and comes back, and a patchbay connects
// it again: that connection is the patchbay's, and stays when the client
// chooses another peer.
TEST_F(JackClientOwnConnections, APeerThatCameBackAndWasPatchedStaysWhenItIsLeft) {
    auto returning = sink("Returning");
    ASSERT_TRUE(returning->running());
    const std::string returningPort = returning->portName().toStdString(), otherPort = other->portName().toStdString();
    ASSERT_TRUE(choose(returningPort));
    ASSERT_TRUE(shows(*client, 0, {returningPort}));
    returning.reset();
    ASSERT_TRUE(shows(*client, 0, {}));
    returning = sink("Returning");
    ASSERT_TRUE(returning->running());
    ASSERT_TRUE(returning->connectTo(out));
    ASSERT_TRUE(shows(*client, 0, {returningPort}));
    ASSERT_TRUE(choose(otherPort));
    EXPECT_TRUE(shows(*client, 0, {returningPort, otherPort}));
    EXPECT_TRUE(othersAre(*client, 0, {returningPort}));
}

// A JACK client of the test's own that writes a burst of control changes
// into its port "out" every period, on the server's time. Asked to, it holds
// the server's next period (its process call waits until it is let go), and
// it notes when the server tells it that a connection of its port went.
class Pourer {
public:
    explicit Pourer(const QString& name) {
        client_ = jack_client_open(name.toLatin1().constData(), JackNoStartServer, nullptr);
        if (!client_) return;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &Pourer::process, this);
        jack_set_port_connect_callback(client_, &Pourer::connected, this);
        running_ = port_ && jack_activate(client_) == 0;
    }
    ~Pourer() {
        letGo();
        if (client_) jack_client_close(client_);
    }
    Pourer(const Pourer&) = delete;
    Pourer& operator=(const Pourer&) = delete;
    bool running() const { return running_; }
    std::string portName() const { return jack_port_name(port_); }

    // Its next period waits in its process call until letGo(); held() tells
    // when it does.
    void hold() {
        held_ = false;
        letGo_ = false;
        disconnected_ = false;
        hold_ = 1;
    }
    bool held() const { return held_; }
    void letGo() { letGo_ = true; }
    // Whether a connection of its port went since hold().
    bool disconnected() const { return disconnected_; }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Pourer*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        jack_midi_clear_buffer(buffer);
        for (jack_nframes_t i = 0; i < 64; ++i) {
            const unsigned char cc[3] = {0xB0, 7, static_cast<unsigned char>(i)};
            jack_midi_event_write(buffer, i * frames / 64, cc, sizeof cc);
        }
        if (self->hold_ > 0 && --self->hold_ == 0) {
            self->held_ = true;
            while (!self->letGo_) {
            }
        }
        return 0;
    }
    static void connected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto* self = static_cast<Pourer*>(arg);
        const jack_port_t* mine = self->port_;
        if (!connect && (jack_port_by_id(self->client_, a) == mine || jack_port_by_id(self->client_, b) == mine))
            self->disconnected_ = true;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    bool running_ = false;
    std::atomic<int> hold_{0};  // process calls until the one that waits
    std::atomic<bool> held_{false}, letGo_{true}, disconnected_{false};
};

// An input client destroyed while messages pour in: the process thread never
// meets what the client freed (AddressSanitizer reports nothing), as the
// client is deactivated and closed before its queues, gate and receive
// function go. The pourer holds the period in which the client stops, so
// that the stop waits in vain for a period with its gate shut and goes on to
// deactivate the client, until the server has begun the deactivation (it
// disconnects the client's ports first, and says so): the held period then
// goes on and runs the client's process call once more, after everything the
// stop does before it deactivates. The client's events wait in its input
// queue, or in one round go to a receive function on its process thread.
TEST(JackClientStop, AnInputClientDestroyedWhileMessagesPourInLeavesNothingBehind) {
    Pourer pourer(QStringLiteral("Pourer jack-client %1").arg(pid()));
    ASSERT_TRUE(pourer.running());
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> called{0};
        JackMidi::Receive receive;
        if (round % 2) receive = [&](std::size_t, const unsigned char*, std::size_t) { ++called; };
        std::string error;
        std::unique_ptr<JackMidi::Client> client;
        // The round before's stop may have been left to its thread (a loaded
        // PipeWire told of the deactivation only once the period was let
        // go): an open is refused at once until the server has answered it.
        waitFor(
            [&] {
                client = JackMidi::Client::open(QStringLiteral("Poured jack-client %1").arg(pid()).toStdString(),
                                                {{"in", JackMidi::Direction::Input}}, receive, error);
                return client != nullptr;
            },
            120000);
        ASSERT_TRUE(client) << "round " << round << ": " << error;
        ASSERT_TRUE(client->connectOnly(0, pourer.portName()));
        std::size_t taken = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                taken += client->receive([](std::size_t, const unsigned char*, std::size_t) {});
                return taken + called > 0;
            },
            120000))
            << "round " << round;

        pourer.hold();
        ASSERT_TRUE(waitFor([&] { return pourer.held(); }, 120000)) << "round " << round;
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            client.reset();
            stopped = true;
        });
        // Let go once the server has begun the deactivation.
        waitFor([&] { return pourer.disconnected() || stopped; }, 120000);
        pourer.letGo();
        stopper.join();
    }
}

// An open that finds no memory for the client's queues fails, saying so,
// instead of ending the process from the client's thread, and leaves nothing
// open: once memory is back, an open under the same name gets that name.
TEST(JackClientOpen, AnOpenShortOfMemoryFailsSayingSoAndLeavesNothingOpen) {
    const std::string name = QStringLiteral("Short jack-client %1").arg(pid()).toStdString();
    const std::vector<JackMidi::PortSpec> ports{{"out", JackMidi::Direction::Output},
                                                {"in", JackMidi::Direction::Input}};
    std::string error;
    refusedmemory::refuseFrom(JackMidi::Client::kQueueBytes);
    std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(name, ports, {}, error);
    refusedmemory::giveBack();
    EXPECT_FALSE(client);
    EXPECT_EQ(error, JackMidi::Client::kShortOfMemory);
    client = JackMidi::Client::open(name, ports, {}, error);
    ASSERT_TRUE(client) << error;
    EXPECT_EQ(client->name(), name);
}
}  // namespace
