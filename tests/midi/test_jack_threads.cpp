// The program's JACK client (midi/JackMidi.h) on a running server, without
// Qt, so that the ThreadSanitizer tree runs it too: clients opened and
// stopped one after the other, its input queue filled to the last byte, a
// message cut by cycles the server ran without the client, its looks at a
// server that runs on, and a message armed again right after one was taken
// back. Skipped without a JACK server.
#include "JackServerCarries.h"
#include "midi/JackMidi.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

// The frame time the clients of this program read at each cycle: libjack's,
// moved on by the frames of cycles that a test has the server run without
// them (as a server that goes on without a late client does).
std::atomic<jack_nframes_t> g_framesRunWithout{0};
extern "C" jack_nframes_t jack_last_frame_time(const jack_client_t* client) {
    using Next = jack_nframes_t (*)(const jack_client_t*);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "jack_last_frame_time"));
    return next(client) + g_framesRunWithout.load();
}

namespace {

using namespace std::chrono_literals;

// How long a wait lasts before what it waits for is taken as lost for good:
// only a hang, never a busy machine, runs into it.
constexpr auto kDeadline = 120s;

std::string named(const std::string& what) { return what + " jack-threads " + std::to_string(getpid()); }

// Waits for `done`, asking again every millisecond; false at the deadline.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds within = kDeadline) {
    for (const auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Queues a message, waiting while the output's queue is full.
bool send(JackMidi::Client& client, const std::string& m) {
    return waitFor([&] { return client.send(0, reinterpret_cast<const unsigned char*>(m.data()), m.size()); });
}

// Connects port of client to peer and nothing else, once the server has
// told client of peer: PipeWire's JACK tells a client of a port another one
// made a moment ago a little later, and refuses a connection to it until
// then.
bool connectOnceListed(JackMidi::Client& client, std::size_t port, const std::string& peer) {
    return waitFor([&] {
        const std::vector<std::string> peers = client.peers(port);
        return std::find(peers.begin(), peers.end(), peer) != peers.end() && client.connectOnly(port, peer);
    });
}

// A client with one input that keeps what it hears, for the test's thread.
class Listener {
public:
    explicit Listener(const std::string& name) {
        std::string error;
        client_ = JackMidi::Client::open(
            name, {{"in", JackMidi::Direction::Input}},
            [this](std::size_t, const unsigned char* bytes, std::size_t size) {
                const std::lock_guard<std::mutex> hold(lock_);
                heard_.emplace_back(reinterpret_cast<const char*>(bytes), size);
            },
            error);
    }
    JackMidi::Client* client() const { return client_.get(); }
    bool hears(const std::string& m, std::chrono::milliseconds within = kDeadline) {
        return waitFor(
            [&] {
                const std::lock_guard<std::mutex> hold(lock_);
                for (const std::string& e : heard_)
                    if (e == m) return true;
                return false;
            },
            within);
    }

private:
    std::mutex lock_;
    std::vector<std::string> heard_;
    std::unique_ptr<JackMidi::Client> client_;  // last: its process thread reaches the rest
};

// Clients with an output and an input, opened, connected to each other,
// sending and stopped, one after the other: each stop hands what the process
// thread read to the client's thread, which frees it once the client has
// closed, and nothing of it is read after that (ThreadSanitizer tells).
TEST(JackClientLife, ClientsOpenedAndStoppedOneAfterTheOtherLeaveNothingBehindThem) {
    const std::string peerName = named("Loop peer");
    Listener peer(peerName);
    ASSERT_TRUE(peer.client());
    const std::string peerPort = peer.client()->portName(0);
    for (int round = 0; round < 60; ++round) {
        std::string error;
        auto client = JackMidi::Client::open(named("Loop"),
                                             {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}},
                                             {}, error);
        ASSERT_TRUE(client) << "round " << round << ": " << error;
        ASSERT_TRUE(connectOnceListed(*client, 0, peerPort)) << round;
        const std::string m = "\xF0\x7D" + std::to_string(round) + "\xF7";
        ASSERT_TRUE(send(*client, m)) << round;
        if (round % 10 == 0) {
            // Sent again until heard: a new connection may carry nothing in
            // its first periods (PipeWire's JACK makes it a little later).
            bool heard = peer.hears(m, 2s);
            for (const auto until = std::chrono::steady_clock::now() + kDeadline;
                 !heard && std::chrono::steady_clock::now() < until;)
                heard = send(*client, m) && peer.hears(m, 2s);
            ASSERT_TRUE(heard) << round;
        }
        EXPECT_FALSE(client->serverStalled()) << round;
        EXPECT_FALSE(client->serverGone()) << round;
    }
}

// The input queue filled to its last byte: events of 1,019 bytes take 1,024
// each in it (with their head), so that 256 of them would take all its room.
// Room for the mark of a loss is kept free: the events that did not fit are
// marked, right after the last one that did.
TEST(JackClientInput, AQueueFilledToItsLastByteStillMarksTheLoss) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kEventSize = 1019;
    static_assert(JackMidi::Client::kQueueBytes % (kEventSize + 5) == 0);
    constexpr long kFill = long(JackMidi::Client::kQueueBytes / (kEventSize + 5));
    std::string error;
    const auto source = JackMidi::Client::open(named("Fill source"), {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(source) << error;
    Listener listener(named("Fill listener"));
    ASSERT_TRUE(listener.client());
    ASSERT_TRUE(connectOnceListed(*listener.client(), 0, source->portName(0)));
    const auto client = JackMidi::Client::open(named("Fill"), {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*client, 0, source->portName(0)));

    const auto event = [&](long n) {
        std::string e(kEventSize, '\x22');
        e[0] = static_cast<char>(n & 0x7F);
        e[1] = static_cast<char>((n >> 7) & 0x7F);
        return e;
    };
    // Both connections carry events before the numbered ones go: the probe
    // reaches the client before anything is counted.
    const std::string probe = "\xF0\x7D\x01\xF7";
    ASSERT_TRUE(send(*source, probe));
    ASSERT_TRUE(listener.hears(probe));
    std::size_t probes = 0;
    ASSERT_TRUE(waitFor([&] {
        client->receive([&](std::size_t, const unsigned char*, std::size_t) { ++probes; });
        return probes > 0;
    }));

    for (long n = 0; n < kFill + 40; ++n) ASSERT_TRUE(send(*source, event(n))) << n;
    ASSERT_TRUE(listener.hears(event(kFill + 39)));
    // Sent after the listener heard the last one, so in a later period: the
    // client has handled the period of the last one when the listener hears it.
    const std::string after = "\xF0\x7D\x02\xF7";
    ASSERT_TRUE(send(*source, after));
    ASSERT_TRUE(listener.hears(after));
    EXPECT_GT(client->droppedEvents(), 0u);

    std::vector<long> taken;  // each event's number, -1 for a mark
    client->receive([&](std::size_t, const unsigned char* bytes,
                        std::size_t size) { taken.push_back(size == kEventSize ? long(bytes[0]) | long(bytes[1]) << 7 : -2); },
                    [&](std::size_t port) {
                        EXPECT_EQ(port, 0u);
                        taken.push_back(-1);
                    });
    // The numbered events that fitted, then the mark, then what came after
    // the queue had room again (the probe sent last, which fits).
    const auto mark = std::find(taken.begin(), taken.end(), -1);
    ASSERT_NE(mark, taken.end()) << "no mark of the loss (" << taken.size() << " taken)";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), -1), 1);
    EXPECT_TRUE(std::all_of(taken.begin(), mark, [](long n) { return n >= 0; }));
    EXPECT_LT(mark - taken.begin(), kFill);
    EXPECT_TRUE(std::none_of(mark + 1, taken.end(), [](long n) { return n >= 0; })) << "an event after the loss";
}

// A client open on a server that runs on is never told stalled, however long
// it is open: its looks towards a stall begin again at every period. Looked
// at as the program does (about once a period) until more than the span of
// a stall (6 s) has passed in the server's own time.
TEST(JackClientLooks, AClientOpenLongerThanAStallsSpanIsNotToldStalled) {
    std::string error;
    const auto client = JackMidi::Client::open(named("Looks"), {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    // The server's time: the frames of the periods a client of the test's
    // own has run.
    jack_client_t* clock = jack_client_open(named("Looks clock").c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(clock, nullptr);
    static std::atomic<unsigned long long> frames{0};
    frames = 0;
    jack_set_process_callback(
        clock,
        [](jack_nframes_t n, void*) {
            frames += n;
            return 0;
        },
        nullptr);
    ASSERT_EQ(jack_activate(clock), 0);
    const unsigned long long span = 7ULL * jack_get_sample_rate(clock);
    bool stalled = false;
    // A hang of the server (not a busy machine) would keep its time from
    // reaching the span: the deadline catches that.
    EXPECT_TRUE(waitFor([&] {
        stalled = stalled || client->serverStalled();
        std::this_thread::sleep_for(10ms);
        return frames > span;
    }));
    EXPECT_FALSE(stalled || client->serverStalled());
    jack_client_close(clock);
}

// The owner takes an armed message back and arms another at once, round
// after round, while answers that release the first pour in. The process
// thread may have seen the first armed right before it was taken back: what
// it reads of the armed message is never written under it (ThreadSanitizer
// tells), and an answer to the first never releases the second, which waits
// for an answer that never comes.
TEST(JackClientArmed, ArmedAgainRightAfterATakeBackWhileAnswersPourInReleasesOnlyByItsOwnAnswer) {
    Listener listener(named("Armed listener"));
    ASSERT_TRUE(listener.client());
    std::string error;
    auto unit = JackMidi::Client::open(named("Armed unit"), {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(unit) << error;
    auto client = JackMidi::Client::open(named("Armed"),
                                         {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}},
                                         {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*client, 0, listener.client()->portName(0)));
    ASSERT_TRUE(connectOnceListed(*unit, 0, client->portName(1)));

    // The answers: F0 7E 00 06 02 F7, which the first's pattern matches and
    // the second's (F0 7E .. 06 03) never does.
    const std::string answer("\xF0\x7E\x00\x06\x02\xF7", 6);
    auto pattern = [](unsigned char last) {
        JackMidi::Answer a;
        a.port = 1;
        a.count = 4;
        const std::size_t at[] = {0, 1, 3, 4};
        const unsigned char value[] = {0xF0, 0x7E, 0x06, last};
        for (std::size_t i = 0; i < a.count; ++i) {
            a.at[i] = at[i];
            a.value[i] = value[i];
        }
        return a;
    };
    const std::string first = "\xF0\x11\xF7", second = "\xF0\x22\xF7";
    std::atomic<bool> pouring{true};
    std::thread pour([&] {
        while (pouring) {
            unit->send(0, reinterpret_cast<const unsigned char*>(answer.data()), answer.size());
            std::this_thread::sleep_for(100us);
        }
    });
    // Until the first has been released a good many times.
    int releases = 0;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    for (int round = 0; releases < 200 && std::chrono::steady_clock::now() < until; ++round) {
        // Each armed for a moment that takes in none, one or a few periods.
        const auto moment = std::chrono::microseconds(round % 5 * 1000 + round % 7 * 50);
        if (client->arm(0, reinterpret_cast<const unsigned char*>(first.data()), first.size(), pattern(0x02))) {
            std::this_thread::sleep_for(moment);
            if (client->disarm()) {
                // Released: it goes out whole before anything is armed again.
                waitFor([&] { return !client->disarm(); });
                ++releases;
            }
        }
        if (client->arm(0, reinterpret_cast<const unsigned char*>(second.data()), second.size(), pattern(0x03))) {
            std::this_thread::sleep_for(moment);
            EXPECT_FALSE(client->disarm()) << "the second released by the first's answer, round " << round;
        }
    }
    pouring = false;
    pour.join();
    EXPECT_EQ(releases, 200) << "the first was not released by its answers";
    // What was sent has reached the listener; the second never did.
    ASSERT_TRUE(send(*client, "\xF0\x33\xF7"));
    EXPECT_TRUE(listener.hears("\xF0\x33\xF7"));
    EXPECT_FALSE(listener.hears(second, 0ms));
}

// The server runs cycles without the client (it was late for them) and
// hands it none of their events: a system exclusive message whose head came
// before them and whose tail comes after them is marked lost between the
// two, so that its owner drops it instead of joining the head to a tail that
// may be another's. Whole messages on either side of such cycles are no
// loss. The client counts such cycles (periodsMissed).
TEST(JackClientInput, ASysexMessageCutByCyclesRunWithoutTheClientIsMarkedLost) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    auto unit = JackMidi::Client::open(named("Cut unit"), {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(unit) << error;
    auto client = JackMidi::Client::open(named("Cut"), {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*unit, 0, client->portName(0)));
    std::vector<std::string> taken;
    const auto take = [&] {
        client->receive(
            [&](std::size_t, const unsigned char* bytes, std::size_t size) {
                taken.emplace_back(reinterpret_cast<const char*>(bytes), size);
            },
            [&](std::size_t) { taken.emplace_back("lost"); });
    };
    // Sent (again, while a new connection carries nothing yet) until taken.
    const auto arrives = [&](const std::string& m) {
        for (const auto until = std::chrono::steady_clock::now() + kDeadline; std::chrono::steady_clock::now() < until;) {
            if (!send(*unit, m)) return false;
            if (waitFor(
                    [&] {
                        take();
                        return std::find(taken.begin(), taken.end(), m) != taken.end();
                    },
                    2s))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(arrives("\xF0\x7D\x01\xF7"));
    taken.clear();
    // More frames than any cycle of the server's has.
    constexpr jack_nframes_t kCyclesRunWithout = jack_nframes_t(1) << 16;

    struct Case {
        std::vector<std::string> before, after, taken;
    };
    const Case cases[] = {
        {{"\xF0\x10\x11"}, {"\x12\xF7"}, {"\xF0\x10\x11", "lost", "\x12\xF7"}},
        {{"\xF0\x20\xF7"}, {"\xF0\x21\xF7"}, {"\xF0\x20\xF7", "\xF0\x21\xF7"}},
        {{"\xF0\x30\x31", "\x32\xF7"}, {"\xF0\x33\xF7"}, {"\xF0\x30\x31", "\x32\xF7", "\xF0\x33\xF7"}},
    };
    for (const Case& c : cases) {
        taken.clear();
        for (const std::string& m : c.before) ASSERT_TRUE(send(*unit, m));
        ASSERT_TRUE(waitFor([&] {
            take();
            return taken.size() >= c.before.size();
        }));
        const std::size_t missedBefore = client->periodsMissed();
        g_framesRunWithout += kCyclesRunWithout;
        for (const std::string& m : c.after) ASSERT_TRUE(send(*unit, m));
        EXPECT_TRUE(waitFor([&] {
            take();
            return taken.size() >= c.taken.size();
        }));
        EXPECT_EQ(taken, c.taken);
        EXPECT_GT(client->periodsMissed(), missedBefore) << "the cycles run without the client were not counted";
    }
}

}  // namespace
