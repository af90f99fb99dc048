// The one road out to the unit. A send queues one message; messages leave in
// call order, each as one packet. A gap holds the next message back for a
// while instead of blocking the UI thread.
//
// Time comes from a Scheduler: the program installs a Qt timer (see
// midi/TransportTimer.h), tests a ManualClock. Without a scheduler nothing is
// ever held back: every message leaves at once and gaps are not timed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace Transport {

// The answer that releases an armed message (armOnAnswer): a message on the
// unit's input of `size` bytes (0: any size) holding each byte at its offset.
struct Answer {
    std::size_t size = 0;
    std::vector<std::pair<std::size_t, uint8_t>> bytes;
};

// Receives each outgoing message when its turn comes: the open output port, or
// a recording sink in tests.
struct Sink {
    virtual ~Sink() = default;
    virtual void deliver(const std::string& message) = 0;
    // Messages that must leave together, one right behind the other, so that
    // a link that loses what goes out in one period loses all of them or
    // none (a select and the identity request that tells it arrived). A sink
    // that cannot keep them together delivers them one after the other.
    virtual void deliverTogether(const std::vector<std::string>& messages) {
        for (const std::string& m : messages) deliver(m);
    }
    // A sink that can send messages as soon as an answer comes, itself,
    // before the UI thread has seen the answer (all of them together, as
    // deliverTogether does): true when it took them.
    virtual bool arm(const std::vector<std::string>& messages, const Answer& answer) {
        (void)messages;
        (void)answer;
        return false;
    }
    // Takes the armed message back; true when it has gone (its answer came).
    virtual bool disarm() { return false; }
    // Whether messages handed over have not left yet (a sink that sends in
    // periods holds them until its next one): a gap after them counts from
    // when they have left.
    virtual bool holding() const { return false; }
};

// The clock and the wake-up of the queue.
struct Scheduler {
    virtual ~Scheduler() = default;
    // Milliseconds on a clock that never goes back.
    virtual int64_t nowMs() = 0;
    // pump() must run once the clock reads at least atMs. A newer request
    // replaces an older one.
    virtual void wakeAt(int64_t atMs) = 0;
    // Blocks the calling thread for ms milliseconds of this clock (finish()).
    virtual void sleepMs(int64_t ms);
};

void setSink(Sink* sink);
Sink* sink();

void setScheduler(Scheduler* scheduler);
Scheduler* scheduler();

// Queue one message (SysEx or a short message). An empty one is ignored.
void send(const std::string& bytes);
// Queues messages that leave together, in this order, with nothing between
// them (Sink::deliverTogether). Empty ones are left out.
void sendTogether(const std::vector<std::string>& messages);
// The next message queued leaves at least this long after the previous one
// has left the sink (after this call when nothing is waiting). Gaps in a row
// add up.
void gap(int milliseconds);

// Hands the sink messages to send together as soon as `answer` comes in,
// ahead of the UI thread, when the sink can: true when it took them, or will
// once what the queue holds has gone (order on the wire stays the order of
// the calls). Replaces what was armed before. The caller then learns with
// disarm(), when it has the answer (or gives up on it), whether they went;
// if not, it sends them the usual way, if at all.
bool armOnAnswer(const std::vector<std::string>& messages, const Answer& answer);
// Takes the armed message back: true when it has gone out. False when it had
// not, and now never goes, or when nothing was armed.
bool disarm();

// Hands every message that is due to the sink; the scheduler calls it.
void pump();
// Messages still waiting for their turn.
std::size_t pending();
// Hands every queued message to the sink now, in order, blocking for what is
// left of each gap: for the moment before the port closes, when no timer will
// run again and a held-back write would be lost.
void finish();

// Empties the queue and forgets the sink and the scheduler.
void reset();

// A clock that moves only when told to; for tests.
class ManualClock : public Scheduler {
public:
    int64_t nowMs() override { return now_; }
    void wakeAt(int64_t atMs) override { wake_ = atMs; armed_ = true; }
    // Moves the clock at once.
    void sleepMs(int64_t ms) override { advance(ms); }
    // Moves the clock forward, stopping at every wake-up on the way.
    void advance(int64_t ms);
    bool armed() const { return armed_; }
    int64_t wakeTime() const { return wake_; }

private:
    int64_t now_ = 0;
    int64_t wake_ = 0;
    bool armed_ = false;
};

}  // namespace Transport
