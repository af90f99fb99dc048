// The program's own JACK client (midi/JackMidi.h) with an armed message: it
// leaves as its answer comes in, without the owner taking the answer; it
// never leaves without its answer, nor after it was taken back, nor twice;
// the owner is woken when events come in, and only then. Skipped, with the rest of the
// program, when no JACK server is reachable.
#include "JackServerCarries.h"
#include "JackPeer.h"
#include "JackTestMessages.h"
#include "WaitFor.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testwait::waitFor;

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

const std::string kArmed = "\xF0\x11\x22\xF7";
const std::string kMarker = "\xF0\x33\xF7";
const std::string kProbe = "\xF0\x44\xF7";
const std::string kAnswer("\xF0\x7E\x00\x06\x02\xF7", 6);

// An identity-reply-like answer on the client's input: F0 7E .. 06 02, any size.
JackMidi::Answer answerPattern() { return jacktestmsg::identityLikeAnswer(); }

// A client with an output and an input (no receive function: its events wait
// in its queue, which nobody takes), a unit that answers on its input and
// a listener on its output.
class JackArmed : public ::testing::Test {
protected:
    void SetUp() override {
        const QString tag = QStringLiteral("armed %1 %2").arg(++round_).arg(pid());
        unitOut = std::make_unique<jackpeer::Device>("Unit out " + tag, JackMidi::Direction::Output);
        listener = std::make_unique<jackpeer::Device>("Listener " + tag, JackMidi::Direction::Input);
        ASSERT_TRUE(unitOut->running() && listener->running());
        std::string error;
        client = JackMidi::Client::open(("Armed " + tag).toStdString(),
                                        {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}}, {},
                                        error);
        ASSERT_TRUE(client) << error;
        ASSERT_TRUE(client->connectOnly(0, listener->portName().toStdString()));
        ASSERT_TRUE(client->connectOnly(1, unitOut->portName().toStdString()));
        // A new connection carries events from a period or two on (later on
        // PipeWire's JACK): a probe goes again until one arrives; then the
        // marker, which comes after every copy of it.
        ASSERT_TRUE(carries());
        ASSERT_TRUE(passesThrough());
    }
    bool carries() {
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            client->send(0, reinterpret_cast<const unsigned char*>(kProbe.data()), kProbe.size());
            if (waitFor([&] { return !heard().empty(); }, 2000)) return true;
        }
        return false;
    }
    void TearDown() override { client.reset(); }

    bool arm(const std::string& message, const JackMidi::Answer& answer = answerPattern()) {
        return client->arm(0, {message}, answer);
    }
    // The events that reached the listener so far, in order.
    std::vector<std::string> heard() {
        for (std::string& e : listener->take()) got.push_back(std::move(e));
        return got;
    }
    // Sends `message` from the unit until the client has it in its queue
    // (the connection may take a period or two to carry events; the server
    // may hand it on in pieces).
    bool unitSends(const std::string& message) {
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            unitOut->send(message);
            std::string joined;
            if (waitFor(
                    [&] {
                        client->receive([&](std::size_t, const unsigned char* b, std::size_t n) {
                            joined.append(reinterpret_cast<const char*>(b), n);
                        });
                        return joined.find(message) != std::string::npos;
                    },
                    2000))
                return true;
        }
        return false;
    }
    // Sends `message` from the unit until something reaches the listener.
    bool unitSendsUntilHeard(const std::string& message) {
        for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
            unitOut->send(message);
            if (waitFor([&] { return !heard().empty(); }, 2000)) return true;
        }
        return false;
    }
    // Where unitSendsUntilHeard gave up: whether a cycle of the client or of
    // a peer ran late since `missedBefore` (its events are lost on the way on
    // PipeWire's JACK on a busy machine: the answer, or the armed message as
    // it left), for an attempt to be made again, at most three in all; the
    // armed message is then taken back.
    bool mayHaveBeenLost(std::size_t missedBefore, int attempt) {
        if (attempt >= 3 || periodsMissed() == missedBefore) return false;
        client->disarm();
        return passesThrough();
    }
    std::size_t periodsMissed() const {
        return client->periodsMissed() + unitOut->periodsMissed() + listener->periodsMissed();
    }
    // A marker queued on the output after everything before it reached the
    // listener: what was to go before it has gone, and is in `passed` (but
    // markers and probes). A marker the server lost on its way (the client
    // ran late) is sent again.
    bool passesThrough() {
        bool ok = false;
        for (const QDeadlineTimer deadline(120000); !ok && !deadline.hasExpired();) {
            client->send(0, reinterpret_cast<const unsigned char*>(kMarker.data()), kMarker.size());
            ok = waitFor([&] { return !heard().empty() && heard().back() == kMarker; }, 2000);
        }
        passed.clear();
        for (const std::string& e : got)
            if (e != kMarker && e != kProbe) passed.push_back(e);
        got.clear();
        return ok;
    }

    static inline int round_ = 0;
    std::unique_ptr<jackpeer::Device> unitOut, listener;
    std::unique_ptr<JackMidi::Client> client;
    std::vector<std::string> got, passed;
};

// The answer alone releases the message: the owner never takes it from the
// queue before the message has reached the listener, once.
TEST_F(JackArmed, TheMessageLeavesWhenItsAnswerComesInWithoutTheOwner) {
    for (int attempt = 1;; ++attempt) {
        const std::size_t missedBefore = periodsMissed();
        ASSERT_TRUE(arm(kArmed));
        if (unitSendsUntilHeard(kAnswer)) break;
        ASSERT_TRUE(mayHaveBeenLost(missedBefore, attempt)) << "the armed message never left";
    }
    EXPECT_EQ(got.front(), kArmed);
    EXPECT_TRUE(client->disarm()) << "the client did not say the message went";
    ASSERT_TRUE(passesThrough());
    unitOut->send(kAnswer);
    ASSERT_TRUE(unitSends(kAnswer));
    ASSERT_TRUE(passesThrough());
    EXPECT_EQ(passed, std::vector<std::string>{}) << "the armed message left again";
    EXPECT_TRUE(arm(kArmed)) << "no room for a new armed message after the last went";
}

// Events that are not the answer (another message, the answer's bytes at a
// wrong size, a message shorter than the offsets looked at) leave the
// message armed; taken back, it never leaves, even when its answer comes.
TEST_F(JackArmed, OnlyItsAnswerReleasesItAndOnceTakenBackNothingDoes) {
    JackMidi::Answer sized = answerPattern();
    sized.size = kAnswer.size() + 1;
    ASSERT_TRUE(arm(kArmed, sized));
    for (const std::string& other : {std::string("\x90\x3C\x64"), std::string("\xF0\x7E\xF7"), kAnswer})
        ASSERT_TRUE(unitSends(other));
    ASSERT_TRUE(passesThrough());
    EXPECT_EQ(passed, std::vector<std::string>{}) << "released by an event that is not its answer";
    EXPECT_FALSE(arm(kArmed)) << "armed twice over";

    EXPECT_FALSE(client->disarm()) << "taken back, it is said to have gone";
    ASSERT_TRUE(unitSends(std::string("\xF0\x7E\x00\x06\x02\x01\xF7", 7)));  // would have released it
    ASSERT_TRUE(passesThrough());
    EXPECT_EQ(passed, std::vector<std::string>{}) << "the message left after it was taken back";
    EXPECT_FALSE(client->disarm()) << "nothing is armed";
}

// A system exclusive answer may come in pieces (a long one over several
// periods; PipeWire's JACK hands every one on in pieces of 6 bytes): the
// message leaves once the answer's last piece came, never on an earlier one,
// and a clock byte between two pieces changes nothing.
TEST_F(JackArmed, AnAnswerInPiecesReleasesItOnceItsLastPieceCame) {
    const std::string reply("\xF0\x7E\x00\x06\x02\x11\x22\x33\x44\x55\x66\x77\x01\x02\xF7", 15);
    for (int attempt = 1;; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        const std::size_t missedBefore = periodsMissed();
        ASSERT_TRUE(arm(kArmed));
        std::string last = reply;
        if (jackkind::whyOnlyWholeMessages().empty()) {
            // This server hands events on as they were written: the unit
            // writes the pieces itself.
            for (const std::string& piece : {reply.substr(0, 6), std::string("\xF8"), reply.substr(6, 6)})
                ASSERT_TRUE(unitSends(piece));
            ASSERT_TRUE(passesThrough());
            EXPECT_EQ(passed, std::vector<std::string>{}) << "released before the answer's last piece came";
            last = reply.substr(12);
        }
        if (unitSendsUntilHeard(last)) break;
        ASSERT_TRUE(mayHaveBeenLost(missedBefore, attempt)) << "the armed message never left";
    }
    EXPECT_EQ(got.front(), kArmed);
    EXPECT_TRUE(client->disarm()) << "the client did not say the message went";
}

// Any real-time message may come between two pieces of an answer (a clock,
// a start, a stop, active sensing, a reset): none of them breaks the answer,
// which releases the message as its last piece comes in (the owner, once it
// has that piece, finds the message released).
TEST_F(JackArmed, AnyRealTimeMessageBetweenThePiecesOfAnAnswerLeavesItWhole) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    const std::string reply("\xF0\x7E\x00\x06\x02\x11\x22\x33\x01\x02\xF7", 11);
    for (const int realTime : {0xF8, 0xFA, 0xFC, 0xFE, 0xFF}) {
        SCOPED_TRACE(testing::Message() << "0x" << std::hex << std::uppercase << realTime << " between the pieces");
        ASSERT_TRUE(arm(kArmed));
        for (const std::string& piece : {reply.substr(0, 6), std::string(1, char(realTime)), reply.substr(6)})
            ASSERT_TRUE(unitSends(piece));
        EXPECT_TRUE(client->disarm()) << "not released by its answer";
        // Gone out, and disarmed: the next can be armed.
        ASSERT_TRUE(waitFor([&] { return !client->disarm(); }, 120000));
    }
}

// An answer in pieces whose first piece came before the arming is no answer
// to it, however its last piece agrees: the message stays armed until a
// whole answer comes after the arming.
TEST_F(JackArmed, AnAnswerBegunBeforeTheArmingDoesNotReleaseIt) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    const std::string reply("\xF0\x7E\x00\x06\x02\x11\x22\xF7", 8);
    // A message released by an answer that agreed all through first: what
    // the client knew of that one must not count for the next.
    ASSERT_TRUE(arm(kArmed));
    ASSERT_TRUE(unitSendsUntilHeard(reply)) << "the armed message never left";
    EXPECT_TRUE(client->disarm());
    ASSERT_TRUE(passesThrough());
    client->receive([](std::size_t, const unsigned char*, std::size_t) {});  // copies of the answer sent again
    ASSERT_TRUE(unitSends(reply.substr(0, 5)));
    ASSERT_TRUE(arm(kArmed));
    ASSERT_TRUE(unitSends(reply.substr(5)));
    ASSERT_TRUE(passesThrough());
    EXPECT_EQ(passed, std::vector<std::string>{}) << "released by an answer begun before the arming";
    ASSERT_TRUE(unitSendsUntilHeard(reply)) << "the armed message never left";
    EXPECT_EQ(got.front(), kArmed);
    EXPECT_TRUE(client->disarm());
}

// A long message goes out in pieces over several periods; an armed message
// its answer releases meanwhile goes after the last piece, never between two.
// Where the listener or the client found that the server ran periods
// without it or ran it late, a piece or the answer may have been lost on its
// way (PipeWire's JACK hands on nothing of what a client late for its period
// wrote), as they may where the server loses events unseen and fewer bytes
// came: a marker after them shows what came, and the attempt is made again,
// up to five times.
TEST_F(JackArmed, ReleasedWhileALongMessageGoesItFollowsTheLastPiece) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(unitSends(kAnswer));  // the connection carries events
    std::string longDump(60000, '\x11');
    longDump.front() = '\xF0';
    longDump.back() = '\xF7';
    const auto missed = [&] { return listener->periodsMissed() + client->periodsMissed(); };
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        const std::size_t missedBefore = missed();
        client->send(0, reinterpret_cast<const unsigned char*>(longDump.data()), longDump.size());
        ASSERT_TRUE(arm(kArmed));
        unitOut->send(kAnswer);
        std::string wire;
        ASSERT_TRUE(waitFor(
            [&] {
                wire.clear();
                for (const std::string& e : heard()) wire += e;
                return wire.size() >= longDump.size() + kArmed.size() || missed() != missedBefore;
            },
            120000))
            << wire.size() << " bytes came";
        ASSERT_TRUE(passesThrough());
        wire.clear();
        for (const std::string& e : passed) wire += e;
        const bool disarmed = client->disarm();
        const bool fewer = wire.size() < longDump.size() + kArmed.size() && jackkind::losesEventsUnseen();
        if (wire != longDump + kArmed && (missed() != missedBefore || fewer)) {
            if (attempt < kAttempts) continue;
            GTEST_SKIP() << "events were lost on their way in each of " << kAttempts << " attempts";
        }
        EXPECT_TRUE(wire == longDump + kArmed) << "the armed message came " << wire.find(kArmed) << " bytes in";
        EXPECT_TRUE(disarmed);
        break;
    }
}

// What arm() refuses: a message larger than its room, an input port for the
// output, an output for the answer's port.
TEST_F(JackArmed, AMessageOrAnAnswerThatDoesNotFitIsNotArmed) {
    EXPECT_FALSE(arm(std::string(JackMidi::Client::kArmedBytes + 1, '\x01')));
    JackMidi::Answer onOutput = answerPattern();
    onOutput.port = 0;
    EXPECT_FALSE(arm(kArmed, onOutput));
    EXPECT_FALSE(client->arm(1, {kArmed}, answerPattern()));
    EXPECT_FALSE(client->disarm());
}

// The wake-up: readable once events came in, and not again until the owner
// has looked and more came.
TEST_F(JackArmed, TheOwnerIsWokenWhenEventsComeIn) {
    const auto readable = [&](int ms) {
        pollfd p{client->wakeDescriptor(), POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    };
    ASSERT_TRUE(unitSends(kAnswer));  // the connection carries events
    // Once the owner has looked and taken what came (a copy sent again on
    // a slow machine may still come), nothing more wakes it.
    ASSERT_TRUE(waitFor(
        [&] {
            client->woken();
            client->receive([](std::size_t, const unsigned char*, std::size_t) {});
            return !readable(0);
        },
        120000))
        << "still readable once the owner looked";
    unitOut->send(kAnswer);
    EXPECT_TRUE(readable(120000)) << "an event came in and the owner was not woken";
    client->woken();
    client->receive([](std::size_t, const unsigned char*, std::size_t) {});
    EXPECT_FALSE(readable(0)) << "still readable once the owner looked";
    unitOut->send(kAnswer);
    EXPECT_TRUE(readable(120000)) << "not woken for the next event";
}

}  // namespace
