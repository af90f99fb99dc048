#include "ResetAll.h"
#include "midi/Transport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

struct Recorder : Transport::Sink {
    Transport::ManualClock* clock = nullptr;
    std::vector<std::pair<int64_t, std::string>> got;  // (time, message)
    void deliver(const std::string& m) override { got.emplace_back(clock ? clock->nowMs() : -1, m); }
};

std::pair<int64_t, std::string> At(int64_t t, const char* m) { return {t, m}; }

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        rec.clock = &clock;
        Transport::setSink(&rec);
        Transport::setScheduler(&clock);
    }
    void TearDown() override { resetAll(); }
    Transport::ManualClock clock;
    Recorder rec;
};

TEST_F(TransportTest, MessagesWithoutGapsLeaveAtOnceInCallOrder) {
    Transport::send("a");
    Transport::send("b");
    Transport::send("c");
    ASSERT_EQ(rec.got.size(), 3u);
    EXPECT_EQ(rec.got[0].second, "a");
    EXPECT_EQ(rec.got[1].second, "b");
    EXPECT_EQ(rec.got[2].second, "c");
    EXPECT_EQ(Transport::pending(), 0u);
}

TEST_F(TransportTest, GapHoldsTheNextMessagesBackAndKeepsOrder) {
    Transport::send("1");
    Transport::gap(10);
    Transport::send("2");
    Transport::send("3");  // no gap of its own: right after 2
    Transport::gap(400);
    Transport::send("4");
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(Transport::pending(), 3u);

    clock.advance(9);
    EXPECT_EQ(rec.got.size(), 1u);
    clock.advance(1);
    ASSERT_EQ(rec.got.size(), 3u);
    EXPECT_EQ(rec.got[1], At(10, "2"));
    EXPECT_EQ(rec.got[2], At(10, "3"));

    clock.advance(1000);
    ASSERT_EQ(rec.got.size(), 4u);
    EXPECT_EQ(rec.got[3], At(410, "4"));
}

TEST_F(TransportTest, GapsInARowAddUpAndAGapOnAnIdleQueueCountsFromTheCall) {
    clock.advance(100);
    Transport::gap(5);
    Transport::gap(5);
    Transport::send("x");
    Transport::send("y");  // queued behind x even though no gap separates them
    EXPECT_TRUE(rec.got.empty());
    clock.advance(10);
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[0].first, 110);
    EXPECT_EQ(rec.got[1].first, 110);
}

TEST_F(TransportTest, ASendDuringAGapWaitsEvenIfTheGapWasLongAgo) {
    Transport::send("a");
    Transport::gap(50);
    clock.advance(200);  // the gap is over
    Transport::send("b");
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[1].first, 200);
}

TEST_F(TransportTest, SinkThatSendsAgainGetsItsMessageAfterTheCurrentOnes) {
    struct Echo : Transport::Sink {
        std::vector<std::string> got;
        void deliver(const std::string& m) override {
            got.push_back(m);
            if (m == "ping") Transport::send("pong");
        }
    } echo;
    Transport::setSink(&echo);
    Transport::send("ping");
    Transport::send("after");
    EXPECT_EQ(echo.got, (std::vector<std::string>{"ping", "pong", "after"}));
}

TEST_F(TransportTest, ASinkThatThrowsDoesNotLockTheQueue) {
    struct Failing : Transport::Sink {
        std::vector<std::string> got;
        void deliver(const std::string& m) override {
            if (m == "bad") throw std::runtime_error("port gone");
            got.push_back(m);
        }
    } failing;
    Transport::setSink(&failing);
    EXPECT_THROW(Transport::send("bad"), std::runtime_error);
    Transport::send("next");
    EXPECT_EQ(failing.got, (std::vector<std::string>{"next"}));
}

TEST_F(TransportTest, EmptyMessagesAndNonPositiveGapsAreIgnored) {
    Transport::send("");
    Transport::gap(0);
    Transport::gap(-5);
    Transport::send("z");
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].first, 0);
}

// A sink that sends in periods holds what it was handed until its next one:
// the gap after a message counts from when the message has left it, not
// from when it was handed over; a sink that never sends it holds the gap
// back for a second at most. finish() waits the same way.
TEST_F(TransportTest, AGapCountsFromWhenTheMessageBeforeItLeftTheSink) {
    struct Periods : Recorder {
        int64_t heldUntil = 0;  // what was handed over leaves at this time
        bool holding() const override { return clock->nowMs() < heldUntil; }
    } sink;
    sink.clock = &clock;
    Transport::setSink(&sink);
    struct Case {
        const char* what;
        int64_t heldFor;  // how long the sink holds the select
        bool finish;      // Transport::finish() instead of the clock's run
        int64_t dumpAt;   // when the dump is handed over, from the select's handing
    };
    const Case cases[] = {
        {"sent at once", 0, false, 400},
        {"held 17 ms", 17, false, 417},
        {"never sent", 100000, false, 1400},
        {"held 17 ms, at the quit", 17, true, 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.got.clear();
        const int64_t start = clock.nowMs();
        sink.heldUntil = start + c.heldFor;
        Transport::send("select");
        Transport::gap(400);
        Transport::send("dump");
        if (c.finish) Transport::finish();
        else clock.advance(2000);
        ASSERT_EQ(sink.got.size(), 2u);
        EXPECT_EQ(sink.got[1], std::make_pair(start + c.dumpAt, std::string("dump")));
        clock.advance(2000);
    }
}

// Messages sent together reach the sink in one call, in order, after what
// was queued before them and before what comes after; a gap holds them back
// as one.
TEST_F(TransportTest, MessagesSentTogetherReachTheSinkInOneCall) {
    struct Together : Recorder {
        std::vector<std::vector<std::string>> groups;
        void deliverTogether(const std::vector<std::string>& m) override {
            groups.push_back(m);
            Recorder::deliverTogether(m);
        }
    } sink;
    sink.clock = &clock;
    Transport::setSink(&sink);
    Transport::send("a");
    Transport::gap(10);
    Transport::sendTogether({"b", "", "c"});
    Transport::send("d");
    EXPECT_EQ(Transport::pending(), 3u);
    clock.advance(10);
    EXPECT_EQ(sink.groups, (std::vector<std::vector<std::string>>{{"b", "c"}}));
    EXPECT_EQ(sink.got, (std::vector<std::pair<int64_t, std::string>>{At(0, "a"), At(10, "b"), At(10, "c"), At(10, "d")}));
    Transport::sendTogether({"", ""});
    Transport::sendTogether({"e"});
    EXPECT_EQ(sink.groups.size(), 1u) << "one message alone goes as it is";
    EXPECT_EQ(sink.got.back(), At(10, "e"));
}

// Messages armed on the answer (armOnAnswer) keep their place in the queue:
// on an idle queue the sink takes them at once; behind queued messages, a
// pause among them included, only once the last of those has reached the
// sink. Taken back before then, or refused by the sink, they never go, and
// disarm() says so.
TEST_F(TransportTest, ArmedMessagesReachTheSinkOnlyAfterWhatWasQueuedBeforeThem) {
    struct Arming : Recorder {
        bool takes = true;
        std::vector<std::pair<int64_t, std::string>> armed;  // (time, first message) of each arming the sink took
        bool arm(const std::vector<std::string>& m, const Transport::Answer&) override {
            if (!takes) return false;
            armed.emplace_back(clock->nowMs(), m.front());
            return true;
        }
        bool disarm() override { return !armed.empty(); }
    } sink;
    sink.clock = &clock;
    Transport::setSink(&sink);
    const Transport::Answer answer{6, {{0, 0xF0}, {4, 0x02}}};
    const struct {
        const char* what;
        bool queued;      // a select, a 400 ms pause and a dump queued before the arming
        bool takenBack;   // disarm() before the queue has gone
        bool sinkTakes;
        std::vector<std::pair<int64_t, std::string>> armed;
        bool went;  // what disarm() says at the end
    } cases[] = {
        {"an idle queue", false, false, true, {At(0, "next select")}, true},
        {"behind a dump waiting out its pause", true, false, true, {At(400, "next select")}, true},
        {"taken back while the dump waits", true, true, true, {}, false},
        {"behind a dump, a sink that cannot arm", true, false, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.advance(1000);
        const int64_t start = clock.nowMs();
        sink.got.clear();
        sink.armed.clear();
        sink.takes = c.sinkTakes;
        if (c.queued) {
            Transport::send("select");
            Transport::gap(400);
            Transport::send("dump");
        }
        EXPECT_TRUE(Transport::armOnAnswer({"next select", "request"}, answer));
        if (c.takenBack) {
            EXPECT_FALSE(Transport::disarm());
        }
        clock.advance(1000);
        if (c.queued) {
            EXPECT_EQ(sink.got, (std::vector<std::pair<int64_t, std::string>>{At(start, "select"),
                                                                               At(start + 400, "dump")}));
        }
        std::vector<std::pair<int64_t, std::string>> armed;
        for (const auto& [at, m] : sink.armed) armed.emplace_back(at - start, m);
        EXPECT_EQ(armed, c.armed);
        EXPECT_EQ(Transport::disarm(), c.went);
    }
}

TEST(TransportNoScheduler, EverythingLeavesAtOnce) {
    resetAll();
    Recorder rec;
    Transport::setSink(&rec);
    Transport::send("a");
    Transport::gap(1000);
    Transport::send("b");
    EXPECT_EQ(rec.got.size(), 2u);
    resetAll();
}

TEST(TransportNoSink, MessagesAreDroppedNotKept) {
    resetAll();
    Transport::send("a");
    EXPECT_EQ(Transport::pending(), 0u);
    resetAll();
}

}  // namespace
