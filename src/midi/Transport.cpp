#include "midi/Transport.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Transport {

namespace {

struct Entry {
    std::string bytes;
    int gapMs = 0;                     // > 0: a gap, no message
    std::vector<std::string> together;  // not empty: messages that leave together, no bytes
};

Sink* g_sink = nullptr;
Scheduler* g_scheduler = nullptr;
std::deque<Entry> g_queue;
int64_t g_holdUntil = 0;  // nothing leaves before this time
int64_t g_heldSince = -1;  // since when the gap at the front waits for the sink to send what went before
bool g_pumping = false;
// The message armed through armOnAnswer: waiting for the queue to empty
// before it goes to the sink, or on the sink.
enum class Armed { None, Waiting, OnSink };
Armed g_armed = Armed::None;
std::vector<std::string> g_armedMessages;
Answer g_armedAnswer;

}  // namespace

void Scheduler::sleepMs(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setSink(Sink* s) { g_sink = s; }
Sink* sink() { return g_sink; }

void setScheduler(Scheduler* s) {
    g_scheduler = s;
    g_holdUntil = 0;
    g_heldSince = -1;
    pump();
}
Scheduler* scheduler() { return g_scheduler; }

void send(const std::string& bytes) {
    if (bytes.empty()) return;
    g_queue.push_back(Entry{bytes, 0, {}});
    pump();
}

void sendTogether(const std::vector<std::string>& messages) {
    Entry e;
    for (const std::string& m : messages)
        if (!m.empty()) e.together.push_back(m);
    if (e.together.empty()) return;
    if (e.together.size() == 1) e.bytes = std::move(e.together.front()), e.together.clear();
    g_queue.push_back(std::move(e));
    pump();
}

void gap(int milliseconds) {
    if (milliseconds <= 0) return;
    g_queue.push_back(Entry{{}, milliseconds, {}});
    pump();
}

namespace {

// How often a gap looks whether what went before it has left the sink, and
// how long finish() waits for that at most (a sink whose MIDI system stopped
// may never send it).
constexpr int64_t kLookAgainMs = 1;
constexpr int64_t kMostHeldMs = 1000;

// Hands the queued messages to the sink in order. A gap holds the next
// message back: pump() has the scheduler wake it up then, finish() blocks
// until then.
void drain(bool waitOutGaps) {
    // A sink that sends again from inside deliver() only queues; this loop
    // picks the new message up in its turn.
    if (g_pumping) return;
    g_pumping = true;
    // Whatever a sink throws, the queue must not stay locked for good.
    struct Unlock {
        ~Unlock() { g_pumping = false; }
    } unlock;
    while (!g_queue.empty()) {
        Entry& e = g_queue.front();
        if (e.gapMs > 0) {
            // The gap counts from when what went before has left the sink
            // (or from kMostHeldMs on, for a sink that cannot send it).
            if (g_scheduler && g_sink && g_sink->holding()) {
                const int64_t now = g_scheduler->nowMs();
                if (g_heldSince < 0) g_heldSince = now;
                if (now - g_heldSince < kMostHeldMs) {
                    if (!waitOutGaps) {
                        g_scheduler->wakeAt(now + kLookAgainMs);
                        break;
                    }
                    while (g_sink->holding() && g_scheduler->nowMs() - g_heldSince < kMostHeldMs)
                        g_scheduler->sleepMs(kLookAgainMs);
                }
            }
            g_heldSince = -1;
            if (g_scheduler) g_holdUntil = std::max(g_holdUntil, g_scheduler->nowMs()) + e.gapMs;
            g_queue.pop_front();
            continue;
        }
        if (g_scheduler) {
            const int64_t now = g_scheduler->nowMs();
            if (now < g_holdUntil) {
                if (!waitOutGaps) {
                    g_scheduler->wakeAt(g_holdUntil);
                    break;
                }
                g_scheduler->sleepMs(g_holdUntil - now);
            }
        }
        Entry entry = std::move(e);
        g_queue.pop_front();
        if (!g_sink) continue;
        if (entry.together.empty()) g_sink->deliver(entry.bytes);
        else g_sink->deliverTogether(entry.together);
    }
    // What was armed behind the queue goes to the sink once the queue is
    // empty; a sink that cannot take it leaves it to the caller.
    if (g_queue.empty() && g_armed == Armed::Waiting) {
        g_armed = g_sink && g_sink->arm(g_armedMessages, g_armedAnswer) ? Armed::OnSink : Armed::None;
        g_armedMessages.clear();
    }
}

}  // namespace

bool armOnAnswer(const std::vector<std::string>& messages, const Answer& answer) {
    disarm();
    if (!g_sink || messages.empty() ||
        std::any_of(messages.begin(), messages.end(), [](const std::string& m) { return m.empty(); }))
        return false;
    // Behind what is queued they are armed once that has gone.
    if (!g_queue.empty() || g_pumping) {
        g_armed = Armed::Waiting;
        g_armedMessages = messages;
        g_armedAnswer = answer;
        return true;
    }
    if (!g_sink->arm(messages, answer)) return false;
    g_armed = Armed::OnSink;
    return true;
}

bool disarm() {
    const Armed armed = std::exchange(g_armed, Armed::None);
    g_armedMessages.clear();
    return armed == Armed::OnSink && g_sink && g_sink->disarm();
}

void pump() { drain(false); }

void finish() { drain(true); }

std::size_t pending() {
    std::size_t messages = 0;
    for (const Entry& e : g_queue) messages += e.gapMs > 0 ? 0 : e.together.empty() ? 1 : e.together.size();
    return messages;
}

void reset() {
    g_sink = nullptr;
    g_scheduler = nullptr;
    g_queue.clear();
    g_holdUntil = 0;
    g_heldSince = -1;
    g_pumping = false;
    g_armed = Armed::None;
    g_armedMessages.clear();
}

void ManualClock::advance(int64_t ms) {
    const int64_t target = now_ + std::max<int64_t>(ms, 0);
    while (armed_ && wake_ <= target) {
        now_ = std::max(now_, wake_);
        armed_ = false;
        pump();
    }
    now_ = target;
}

}  // namespace Transport
