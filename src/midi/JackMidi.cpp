#include "midi/JackMidi.h"

#include "midi/ByteRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <utility>

namespace JackMidi {

namespace {

// What the process thread writes into an output's buffer in one period,
// kept well below what every JACK server carries. The JACK server takes an
// event as large as its buffer (32,736 bytes) and fills the buffer to its
// last byte. PipeWire's JACK copies each period's events into a buffer of its
// own of about 32 KiB, and delivers a period that needs more as nothing: 0.3
// (Debian 12) takes 16 bytes more for each event, rounded up to 8, and an
// event of 32,736 bytes crashes its thread; 1.x (Debian 13) carries MIDI as
// 64-bit packets and hands a system exclusive message on in pieces of at
// most 6 bytes, each taking 24 bytes of that buffer. So each started 6 bytes
// of an event count as 24 bytes (more than either takes), and a period's
// events count at most 16 KiB: half of what both carry. An event carries at
// most 4,092 bytes (16,368 counted), so that a long message goes in pieces,
// one after the other, one whole piece a period at least.
constexpr std::size_t kPieceBytes = 6;
constexpr std::size_t kPieceCost = 24;
constexpr std::size_t kMostPerPeriod = 16384;
constexpr std::size_t kMostPerEvent = kMostPerPeriod / kPieceCost * kPieceBytes;

// What an event of n bytes counts of a period's share.
constexpr std::size_t eventCost(std::size_t n) { return (n + kPieceBytes - 1) / kPieceBytes * kPieceCost; }

// What a server's buffer takes beside an event's bytes, at most (the JACK
// server 8 bytes an event, PipeWire's JACK 0.3 16 and a rounding up to 8).
constexpr std::size_t kEventOverhead = 24;

// An output's queue: each message as its size (4 bytes) and its bytes. A
// head with kTogether set stands before messages sent together: the count of
// them in its other bits; the messages follow it as any others.
constexpr uint32_t kTogether = uint32_t(1) << 31;
struct OutQueue {
    ByteRing ring{Client::kQueueBytes};
    // The process thread's: bytes of the message begun that are still to go,
    // and messages sent together whose head is still to be read.
    std::size_t left = 0;
    std::size_t together = 0;
};

// One cycle's writing into an output's buffer: what it writes counted
// against the period's share, after what the buffer holds already (a late
// cycle's events, on a server that hands the peers only what the next cycle
// in the same period leaves: see Shared::cycle).
struct OutputWriter {
    void* buffer;
    std::size_t left = kMostPerPeriod;  // of this period's share
    bool wrote = false;

    explicit OutputWriter(void* b) : buffer(b) {
        const jack_nframes_t events = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0) continue;
            left -= std::min(left, eventCost(event.size));
            wrote = true;
        }
    }

    // The largest event that still fits the buffer and the share.
    std::size_t room() const { return std::min(jack_midi_max_event_size(buffer), left / kPieceCost * kPieceBytes); }
    // Whether `count` events of `bytes` bytes together, counting `cost` of
    // the share, all fit what is left.
    bool fits(std::size_t count, std::size_t bytes, std::size_t cost) const {
        return count == 0 ||
               (cost <= left && bytes + (count - 1) * kEventOverhead <= jack_midi_max_event_size(buffer));
    }
    // Room for an event of n bytes (at most room()); nullptr when the
    // buffer has none.
    jack_midi_data_t* reserve(std::size_t n) {
        jack_midi_data_t* to = jack_midi_event_reserve(buffer, 0, n);
        if (!to) return nullptr;
        left -= std::min(left, eventCost(n));
        wrote = true;
        return to;
    }
    // Writes one event whole; false when it does not fit.
    bool put(const unsigned char* bytes, std::size_t n) {
        if (n > room()) return false;
        jack_midi_data_t* to = reserve(n);
        if (!to) return false;
        std::memcpy(to, bytes, n);
        return true;
    }
};

// The input queue: each event as its size (4 bytes), its port (1 byte) and
// its bytes. A head of size kDroppedMark or kMissedMark with no bytes marks
// a loss of that kind on the port there. Room for two such marks per port is
// kept free whenever an event goes in, so that a mark always goes in at the
// very place of the loss.
constexpr std::size_t kEventHead = 5;
constexpr uint32_t kDroppedMark = 0;
constexpr uint32_t kMissedMark = UINT32_MAX;
constexpr std::size_t kMarksKeptPerPort = 2;
// What the queue's last word on a port is (Shared::lossMarked).
constexpr unsigned char kNoMark = 0, kDroppedMarked = 1, kMissedMarked = 2;

// How long the stop waits for a period that does not come (a stalled server)
// before it goes on without it: a little longer than a JACK server itself
// waits for a period before it gives up on a client (ten times the client
// timeout, 5 s by default), so that a period that is only late (a busy
// machine, a server waiting for another client) is not given up on.
constexpr auto kStalled = std::chrono::seconds(6);

using Clock = std::chrono::steady_clock;

// How much of the time between two looks of the owner counts towards a
// stall: a machine too busy to run the owner for a while (nor, then, the
// process thread) has no stalled server. The owner looks about once a
// second (what comes in wakes it; a stall brings nothing); a wait for the
// client's thread looks every 20 ms.
constexpr auto kLook = std::chrono::milliseconds(1500);
constexpr auto kWaitLook = std::chrono::milliseconds(100);

// How long a new client waits for the clients of this process whose stop
// was left to their threads to close, so that it takes the name they free:
// they close at once once the server answers again.
constexpr auto kLeftBehindWait = std::chrono::seconds(1);

// How long an open is waited for at most while the server keeps at it (see
// Client::open): far longer than a server in step with its clients takes to
// answer an open behind a client that runs late or not at all, each of
// whose periods it waits for up to ten times the client timeout.
constexpr auto kOpenMost = std::chrono::seconds(60);

// The server runs the process calls of its clients one after the other, and
// hands the events one wrote in its port's buffer to the next through its
// own shared memory, ordered by means ThreadSanitizer does not see. Under
// ThreadSanitizer every process call is taken as following the one before,
// so that two clients of one process (a test's) that pass MIDI to each
// other show no race that is none; other builds do nothing here.
#if defined(__SANITIZE_THREAD__)
#define KCUBE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KCUBE_THREAD_SANITIZER 1
#endif
#endif
#ifdef KCUBE_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
char g_serverOrder;
void processCallBegins() { __tsan_acquire(&g_serverOrder); }
void processCallEnds() { __tsan_release(&g_serverOrder); }
#else
void processCallBegins() {}
void processCallEnds() {}
#endif

struct Port {
    jack_port_t* port = nullptr;
    Direction direction = Direction::Input;
    std::unique_ptr<OutQueue> queue;  // outputs only
};

// libjack's complaints while our thread is inside a call of ours are kept
// here (the last one) instead of printed: the caller says what failed in its
// own words. Elsewhere (libjack's own threads) they are printed as libjack
// prints them.
thread_local std::string* t_complaint = nullptr;

void onJackError(const char* text) {
    if (t_complaint) {
        *t_complaint = text;
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}
void onJackInfo(const char* text) {
    if (!t_complaint) std::fprintf(stderr, "%s\n", text);
}

struct KeepComplaints {
    std::string last;
    std::string* outer;
    KeepComplaints() : outer(t_complaint) {
        static std::once_flag installed;
        std::call_once(installed, [] {
            jack_set_error_function(&onJackError);
            jack_set_info_function(&onJackInfo);
        });
        t_complaint = &last;
    }
    ~KeepComplaints() { t_complaint = outer; }
    KeepComplaints(const KeepComplaints&) = delete;
    KeepComplaints& operator=(const KeepComplaints&) = delete;
};

// The armed message's course: armed by the owner; released by the process
// thread when the answer comes; sent once the process thread wrote it.
enum ArmedState : int { kNotArmed = 0, kArmed = 1, kReleased = 2, kSent = 3 };

// Whether a whole message of `size` bytes may be the answer: its size, and
// every place the answer looks at within it.
bool fitsAnswer(const Answer& answer, std::size_t size) {
    if (answer.size != 0 && size != answer.size) return false;
    for (std::size_t i = 0; i < answer.count; ++i)
        if (answer.at[i] >= size) return false;
    return true;
}

// Whether the bytes of a message from offset `from` on (a piece of it) hold
// what the answer looks for there.
bool pieceAgrees(const Answer& answer, std::size_t from, const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < answer.count; ++i)
        if (answer.at[i] >= from && answer.at[i] - from < size && bytes[answer.at[i] - from] != answer.value[i])
            return false;
    return true;
}

// Whether an input event is the answer an armed message waits for.
bool answers(const Answer& answer, const unsigned char* bytes, std::size_t size) {
    return fitsAnswer(answer, size) && pieceAgrees(answer, 0, bytes, size);
}

// What the client knows of one port's connections.
struct Links {
    std::vector<std::string> peers;  // connected now
    std::string chosen;              // connectOnly's peer ("" none)
    bool held = false;               // connectOnly made that connection, and it has stood since
    jack_uuid_t heldIdentity = 0;    // the identity of the chosen peer's port connectOnly connected (0: unknown)
    // The client's own changes, from before it asks for them until the
    // server tells of them, in the order asked.
    std::vector<std::pair<std::string, bool>> own;
    int asking = 0;  // the client's own changes asked for and not yet answered
    unsigned long answeredAt = 0;  // the periods run when the last of them was answered

    bool has(const std::string& peer) const { return std::find(peers.begin(), peers.end(), peer) != peers.end(); }
    void add(const std::string& peer) {
        if (!has(peer)) peers.push_back(peer);
    }
    void remove(const std::string& peer) { peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end()); }
    // Takes one of the client's own changes off the list; false when none
    // such was on it.
    bool forget(const std::string& peer, bool on) {
        const auto it = std::find(own.begin(), own.end(), std::make_pair(peer, on));
        if (it == own.end()) return false;
        own.erase(it);
        return true;
    }
    // Whether the port showed what the client's own changes left when
    // `periods` had run: the server shows a change from its next period on,
    // so only once every change asked for had been answered and two periods
    // had run since.
    bool showsOwnChanges(unsigned long periods) const { return asking == 0 && periods >= answeredAt + 2; }
    // The server's word on a change: the client's own is known already; one
    // of another's is taken in, and a connection connectOnly made that went
    // is no longer held (made again, it is the other's).
    // Some servers (PipeWire's JACK) tell nothing of a connection made and
    // dropped again before they told of it, which leaves that pair of own
    // changes on the list for good. So when the port shows what the client's
    // own changes left, yet shows the peer otherwise than the last of them
    // to it left it (`nowOn`, the server's present word), the change told is
    // another's, and the client's own changes to that peer still listed are
    // not waited for any longer. Before that, the port may still show the
    // peer as an earlier change of the client's left it, and the word is
    // taken for the client's own, in the order asked.
    void told(const std::string& peer, bool on, bool nowOn, unsigned long periods) {
        const auto last = std::find_if(own.rbegin(), own.rend(), [&](const auto& c) { return c.first == peer; });
        if (showsOwnChanges(periods) && last != own.rend() && last->second != nowOn)
            own.erase(std::remove_if(own.begin(), own.end(), [&](const auto& c) { return c.first == peer; }),
                      own.end());
        else if (forget(peer, on))
            return;
        if (on) {
            add(peer);
            return;
        }
        remove(peer);
        if (peer == chosen) held = false;
    }
    // The port of the chosen peer's name is another than the one connectOnly
    // connected (its client left and came back): the connection went with
    // the one that left, whether or not the server told of that (PipeWire's
    // JACK at times tells a client nothing of connections that a port
    // leaving took), and no word of the client's own changes to the port
    // that went is waited for any longer.
    void heldPeerGone() {
        own.erase(std::remove_if(own.begin(), own.end(), [&](const auto& c) { return c.first == chosen; }), own.end());
        remove(chosen);
        held = false;
    }
};

// The clients of this process whose stop is under way on their threads,
// until they have closed (a stop left to its thread on a stalled server
// closes once the server answers again, if ever), and those among them that
// their owner stopped waiting for because the server did not answer. Made
// once, never freed: a thread left behind may still count down as the
// process ends.
class StopsUnderWay {
public:
    static StopsUnderWay& all() {
        static auto* stops = new StopsUnderWay;
        return *stops;
    }
    // A stop begins; its number, for end() and leftUnanswered().
    unsigned long begin() {
        const std::lock_guard<std::mutex> hold(lock_);
        underWay_.push_back(++begun_);
        return begun_;
    }
    void end(unsigned long stop) {
        const std::lock_guard<std::mutex> hold(lock_);
        std::erase(underWay_, stop);
        std::erase(unanswered_, stop);
        ended_.notify_all();
    }
    // The owner did not wait for the stop to be answered: the server serves
    // the client no more.
    void leftUnanswered(unsigned long stop) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (std::find(underWay_.begin(), underWay_.end(), stop) != underWay_.end()) unanswered_.push_back(stop);
    }
    // Waits up to `most` for none to be under way.
    void waitForNone(Clock::duration most) {
        std::unique_lock<std::mutex> hold(lock_);
        ended_.wait_for(hold, most, [this] { return underWay_.empty(); });
    }
    // Waits up to `most` for every stop left unanswered to have closed;
    // false when one still waits for the server.
    bool noneLeftUnanswered(Clock::duration most) {
        std::unique_lock<std::mutex> hold(lock_);
        return ended_.wait_for(hold, most, [this] { return unanswered_.empty(); });
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    unsigned long begun_ = 0;
    std::vector<unsigned long> underWay_;
    std::vector<unsigned long> unanswered_;
};

// The stops of this process's clients that went on without the periods
// they waited for while the server was there (Client::stopsWithoutPeriods).
std::atomic<std::size_t> g_stopsWithoutPeriods{0};
// The server's cycles that must have run, while a stop went on without its
// periods, for it to count there.
constexpr jack_nframes_t kCyclesRanWithout = 8;

}  // namespace

// The client's thread: the requests to the server, run one after the other
// in the order given, until the last. It holds itself (and so what it runs)
// for as long as it runs.
class Client::Requests : public std::enable_shared_from_this<Requests> {
public:
    void start() {
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }
    // Gives the thread a request; its number. After the last, the thread ends.
    unsigned long put(std::function<void()> request, bool last = false) {
        const std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back({std::move(request), last});
        more_.notify_one();
        return ++given_;
    }
    // Waits up to `most` for request `number` to have run.
    bool waitFor(unsigned long number, Clock::duration most) {
        std::unique_lock<std::mutex> hold(lock_);
        return ran_.wait_for(hold, most, [&] { return done_ >= number; });
    }
    // Whether every request given so far has run.
    bool caughtUp() {
        const std::lock_guard<std::mutex> hold(lock_);
        return done_ == given_;
    }

private:
    struct Request {
        std::function<void()> run;
        bool last = false;
    };
    void run() {
        // libjack's complaints on this thread are not printed: the owner
        // says what failed in its own words.
        KeepComplaints complaints;
        for (;;) {
            Request request;
            {
                std::unique_lock<std::mutex> hold(lock_);
                more_.wait(hold, [this] { return !queue_.empty(); });
                request = std::move(queue_.front());
                queue_.pop_front();
            }
            request.run();
            const std::lock_guard<std::mutex> hold(lock_);
            ++done_;
            ran_.notify_all();
            if (request.last) return;
        }
    }

    std::mutex lock_;
    std::condition_variable more_, ran_;
    std::deque<Request> queue_;
    unsigned long given_ = 0, done_ = 0;
};

struct Client::Shared {
    jack_client_t* client = nullptr;
    std::vector<Port> ports;
    Receive receive;
    // The input queue (clients with inputs and no receive function), and the
    // events it had no room for.
    std::unique_ptr<ByteRing> in;
    std::atomic<std::size_t> dropped{0};
    std::atomic<std::size_t> missedPeriods{0};
    // The server hands the peers only what an output's buffer holds after
    // the last cycle of a period, and leaves a cycle's events in the buffer
    // for the next one: PipeWire's JACK, which runs a late cycle and the
    // next one back to back in the same period. Found when the client
    // opened.
    bool lateOutputStays = false;
    // The process thread's: for each port, the kind of loss mark that is the
    // queue's last word on it (no event of it has gone in since), or kNoMark.
    std::vector<unsigned char> lossMarked;
    // The gate: while it is shut the process thread only clears the outputs.
    // It opens once the owner has the running client.
    std::atomic<bool> open{false};
    // The process calls under way; the periods run, and those run with the
    // gate shut.
    std::atomic<int> inside{0};
    std::atomic<unsigned long> periods{0};
    std::atomic<unsigned long> shutPeriods{0};
    // Set by libjack's thread once the server has gone.
    std::atomic<bool> gone{false};
    // Written by the process thread, after its cycle, when events came in
    // (or the server has gone) and the owner has not been woken since it
    // last looked: readable for the owner's event loop.
    int wakeFd = -1;
    std::atomic<bool> wakePending{false};
    // The armed messages (arm()), one after the other in room made when the
    // client opened, with each one's size; and the place in their output's
    // queue they go at: once what was queued before the arming has been
    // read (the queue's bytes read so far reach armedAfter).
    std::atomic<int> armedState{kNotArmed};
    std::size_t armedPort = 0;
    Answer armedAnswer;
    std::size_t armedCount = 0;
    std::array<uint16_t, Client::kArmedBytes> armedSizes{};
    std::array<unsigned char, Client::kArmedBytes> armedBytes{};
    std::size_t armedAfter = 0;
    // Counts the arm() calls: a system exclusive answer that comes in pieces
    // releases only the message armed before its first piece came.
    std::atomic<unsigned> armings{0};
    // The process thread's own: each input's system exclusive message under
    // way in pieces (the bytes of it come so far; 0: none), and whether the
    // one on the answer's port agrees with the answer so far, for which arming.
    std::vector<std::size_t> sysexSoFar;
    // The process thread's own: the frame time and the frames of its last
    // cycle (none yet: 0 frames), and whether that cycle found the frame
    // time moved on by more than the frames of the one before (it ran late,
    // or the server moved its time on).
    jack_nframes_t lastCycleAt = 0;
    jack_nframes_t lastCycleFrames = 0;
    bool lastCycleLate = false;
    unsigned pieceArming = 0;
    bool piecesAgree = false;
    // Cleared once the owner has let the client go: an open left to the
    // client's thread then starts no client.
    std::atomic<bool> stillWanted{true};
    // The server's answers to the open so far (the client opened, each of
    // its ports registered), for the owner's wait: from the first on,
    // `client` is there to read.
    std::atomic<unsigned> openAnswers{0};
    // Each port's connections: the owner's changes and the server's word on
    // every change (libjack's notification thread).
    std::mutex linksLock;
    std::vector<Links> links;

    // The client's process thread: JACK's cycles, one a period, and after
    // each, outside the graph's time, the owner woken when events came in.
    static void* processThread(void* arg) {
        auto* self = static_cast<Shared*>(arg);
        for (;;) {
            const jack_nframes_t frames = jack_cycle_wait(self->client);
            const bool came = cycle(*self, frames);
            jack_cycle_signal(self->client, 0);
            if (came) self->wakeOwner();
        }
        return nullptr;
    }

    // Makes the wake-up readable, unless the owner has not looked since the
    // last one.
    //
    // The process thread writes the input queue and then looks at (and
    // sets) wakePending; the owner clears wakePending in woken() and then
    // looks at the queue. Each side stores and then loads, so a fence of
    // sequential consistency stands between the two on each side (here and
    // in woken()): without them both loads may see the old values (the
    // process thread the owner not yet woken-for, the owner the queue not
    // yet written), and the owner would wait for its next look, a second
    // later, for events that came in. With them, at least one of the two
    // sees the other's store: the owner takes the events, or is woken again.
    void wakeOwner() {
        if (wakeFd < 0) return;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (wakePending.exchange(true, std::memory_order_acq_rel)) return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // One period: the inputs' events taken (an armed message released by
    // its answer), then every output's buffer cleared, whatever the gate
    // says (the server hands a peer what the buffer holds, last period's
    // events included), and filled with what is queued and what was
    // released. Whether events came in.
    static bool cycle(Shared& self, jack_nframes_t frames) {
        struct Inside {
            std::atomic<int>& count;
            explicit Inside(std::atomic<int>& c) : count(c) {
                ++count;
                processCallBegins();
            }
            ~Inside() {
                processCallEnds();
                --count;
            }
        } inside(self.inside);
        const bool open = self.open.load(std::memory_order_acquire);
        // A server may go on without a client that is late for its period
        // (PipeWire's JACK, the JACK server run asynchronously) and run its
        // other clients' cycles without it: what the late client wrote then
        // reaches no peer, and a peer after it in the graph may be left out
        // of the period too, and hand none of its events on. A cycle of the
        // client sees that in the server's frame time: it moved on by more
        // than the last cycle's frames (cycles ran without it; or none did
        // and nothing was lost: the JACK server's dummy driver moves its time
        // on so now and then), or it is the same as the last cycle's (the
        // cycle runs right behind a late one in the same period, as
        // PipeWire's JACK runs them). Events may have been lost on every
        // input there, and in the cycle after one that found the frame time
        // moved on (it ran late, and read what came for an earlier period):
        // that is marked in its place. What the outputs wrote is never
        // written again: a peer would get it twice where it was not lost
        // (anywhere on the JACK server, which loses nothing when its time
        // jumps), and the owners' protocols ask again for what went
        // missing. Only where the server hands the peers just what the last
        // of two cycles in one period leaves in the buffer, and leaves the
        // first's events there (PipeWire's JACK), the second cycle adds to
        // them instead of clearing them: the peers get both cycles' events,
        // once, in order.
        const jack_nframes_t at = jack_last_frame_time(self.client);
        const bool begun = self.lastCycleFrames != 0;
        const bool jumped = begun && at - self.lastCycleAt > self.lastCycleFrames;
        const bool samePeriod = begun && at == self.lastCycleAt;
        const bool mayHaveLost = jumped || samePeriod || self.lastCycleLate;
        self.lastCycleAt = at;
        self.lastCycleFrames = frames;
        self.lastCycleLate = jumped;
        if (mayHaveLost) self.missedPeriods.fetch_add(1, std::memory_order_relaxed);
        bool came = false;
        for (std::size_t i = 0; i < self.ports.size(); ++i) {
            Port& p = self.ports[i];
            if (p.direction != Direction::Input || !open) continue;
            if (mayHaveLost) came |= markLoss(self, i, kMissedMark);
            else if (self.lossMarked[i] == kMissedMarked) self.lossMarked[i] = kNoMark;  // the run has ended
            if (void* buffer = jack_port_get_buffer(p.port, frames)) came |= takeEvents(self, i, buffer);
        }
        const bool addToLate = open && samePeriod && self.lateOutputStays;
        for (std::size_t i = 0; i < self.ports.size(); ++i) {
            Port& p = self.ports[i];
            if (p.direction != Direction::Output) continue;
            void* buffer = jack_port_get_buffer(p.port, frames);
            if (!buffer) continue;
            if (!addToLate) jack_midi_clear_buffer(buffer);
            if (open) {
                OutputWriter out(buffer);
                writeQueued(self, i, *p.queue, out);
            }
        }
        if (!open) self.shutPeriods.fetch_add(1, std::memory_order_release);
        self.periods.fetch_add(1, std::memory_order_release);
        return came;
    }

    // Writes the queued messages into an output's buffer for this period:
    // each whole, in order, as long as they fit; a message longer than an
    // event carries goes in pieces of that size, one after the other, as
    // many a period as fit; messages sent together go in one period when
    // they fit one period's share (else one after the other). The armed
    // messages, once released, go in their place: after the messages
    // queued before the arming (after the last piece of one going out in
    // pieces), ahead of the rest.
    static void writeQueued(Shared& self, std::size_t port, OutQueue& q, OutputWriter& out) {
        for (;;) {
            if (q.left == 0 && q.together == 0 && armedDue(self, port, q)) {
                if (!writeReleased(self, out)) return;  // ahead of what follows, in the next period
                continue;
            }
            if (q.left == 0) {
                uint32_t size = 0;
                if (q.ring.readable() < sizeof size) return;
                q.ring.peek(reinterpret_cast<unsigned char*>(&size), sizeof size);
                if (size & kTogether) {
                    if (!togetherGoes(q, size & ~kTogether, out)) return;  // whole in the next period
                    q.ring.read(reinterpret_cast<unsigned char*>(&size), sizeof size);
                    q.together = size & ~kTogether;
                    continue;
                }
                q.ring.read(reinterpret_cast<unsigned char*>(&size), sizeof size);
                q.left = size;
                if (q.together > 0) --q.together;
                if (size == 0) continue;
            }
            const std::size_t room = out.room();
            std::size_t n = std::min(q.left, kMostPerEvent);  // the message, or its next piece
            if (n > room) {
                if (out.wrote || room == 0) return;  // whole in the next period
                n = room;                             // a server whose buffer is smaller than a piece
            }
            jack_midi_data_t* to = out.reserve(n);
            if (!to) return;
            q.ring.read(to, n);
            q.left -= n;
        }
    }

    // Whether `count` messages sent together, next in the queue, go now:
    // all of them fit what is left of the period, or they could never go in
    // one period (then each goes as it fits), or nothing was written in this
    // period and they still do not fit (a server whose buffer is smaller).
    static bool togetherGoes(const OutQueue& q, std::size_t count, const OutputWriter& out) {
        std::size_t offset = sizeof(uint32_t), bytes = 0, cost = 0;
        for (std::size_t m = 0; m < count; ++m) {
            uint32_t size = 0;
            if (q.ring.readable() < offset + sizeof size) return true;
            q.ring.peek(reinterpret_cast<unsigned char*>(&size), sizeof size, offset);
            if (size > kMostPerEvent) return true;
            offset += sizeof size + size;
            bytes += size;
            cost += eventCost(size);
        }
        return cost > kMostPerPeriod || out.fits(count, bytes, cost) || !out.wrote;
    }

    // Whether the armed messages are to go on this output now: released by
    // their answer, and what was queued before the arming has gone.
    static bool armedDue(const Shared& self, std::size_t port, const OutQueue& q) {
        return self.armedState.load(std::memory_order_acquire) == kReleased && port == self.armedPort &&
               q.ring.readSoFar() >= self.armedAfter;
    }

    // The armed messages, all in this period, each as an event of its own in
    // order, when they all fit what is left of its share; false when they
    // wait for the next.
    static bool writeReleased(Shared& self, OutputWriter& out) {
        std::size_t bytes = 0, cost = 0;
        for (std::size_t m = 0; m < self.armedCount; ++m) {
            bytes += self.armedSizes[m];
            cost += eventCost(self.armedSizes[m]);
        }
        if (!out.fits(self.armedCount, bytes, cost)) return false;
        const unsigned char* from = self.armedBytes.data();
        for (std::size_t m = 0; m < self.armedCount; from += self.armedSizes[m++])
            if (!out.put(from, self.armedSizes[m])) break;
        self.armedState.store(kSent, std::memory_order_release);
        return true;
    }

    // Whether an input's event completes the answer the armed message waits
    // for. A system exclusive message may come in pieces (a server hands a
    // long one on over several events, some split every one): the first
    // begins with F0, the others with data bytes, the last ends with F7, and
    // real-time bytes may come between them. Such a message is the answer
    // once its last piece came, when all of it agrees with the answer and
    // its first piece came after the arming. Any other event is looked at
    // whole.
    static bool isAnswer(Shared& self, std::size_t port, const unsigned char* bytes, std::size_t size) {
        const unsigned char first = bytes[0];
        if (first >= 0xF8) return false;
        std::size_t& soFar = self.sysexSoFar[port];
        const bool sysex = first == 0xF0 || (first < 0x80 && soFar != 0);
        const std::size_t from = first == 0xF0 ? 0 : soFar;
        const bool last = bytes[size - 1] == 0xF7;
        soFar = sysex && !last ? from + size : 0;
        // Sequentially consistent, with the count of calls under way: the
        // owner that took the message back and then finds no call under way
        // knows that no call reads the armed message any more.
        if (self.armedState.load(std::memory_order_seq_cst) != kArmed || port != self.armedAnswer.port) return false;
        const Answer& answer = self.armedAnswer;
        if (!sysex) return answers(answer, bytes, size);
        const unsigned arming = self.armings.load(std::memory_order_relaxed);
        if (from == 0) {
            self.pieceArming = arming;
            self.piecesAgree = true;
        } else if (self.pieceArming != arming) {
            return false;
        }
        self.piecesAgree = self.piecesAgree && pieceAgrees(answer, from, bytes, size);
        return last && self.piecesAgree && fitsAnswer(answer, from + size);
    }

    // An input's events of this period, to the receive function or into the
    // input queue.
    // Whether any came.
    static bool takeEvents(Shared& self, std::size_t port, void* buffer) {
        const jack_nframes_t events = jack_midi_get_event_count(buffer);
        bool came = false;
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0) continue;
            came = true;
            if (isAnswer(self, port, event.buffer, event.size)) {
                int armed = kArmed;
                self.armedState.compare_exchange_strong(armed, kReleased, std::memory_order_acq_rel);
            }
            if (self.receive) {
                self.receive(port, event.buffer, event.size);
                continue;
            }
            if (!self.in) continue;
            unsigned char head[kEventHead];
            const auto size = static_cast<uint32_t>(event.size);
            std::memcpy(head, &size, sizeof size);
            head[4] = static_cast<unsigned char>(port);
            if (self.in->write(head, sizeof head, event.buffer, event.size,
                               kEventHead * kMarksKeptPerPort * self.ports.size())) {
                self.lossMarked[port] = kNoMark;
                continue;
            }
            self.dropped.fetch_add(1, std::memory_order_relaxed);
            markLoss(self, port, kDroppedMark);
        }
        return came;
    }

    // A loss of this kind (kDroppedMark, kMissedMark) on an input, marked
    // in the input queue where it happened (a client with a receive function
    // is told nothing); whether a mark went in. One mark for a run of losses:
    // events dropped with nothing of the port taken between them, or cycles
    // that each found periods missed, one right after the other. A mark of
    // the other kind follows one of periods missed; none follows one of
    // events dropped, which says more.
    static bool markLoss(Shared& self, std::size_t port, uint32_t kind) {
        const unsigned char marked = self.lossMarked[port];
        const unsigned char mark = kind == kDroppedMark ? kDroppedMarked : kMissedMarked;
        if (!self.in || marked == mark || marked == kDroppedMarked) return false;
        unsigned char head[kEventHead] = {};
        std::memcpy(head, &kind, sizeof kind);
        head[4] = static_cast<unsigned char>(port);
        if (!self.in->write(head, sizeof head, nullptr, 0)) return false;
        self.lossMarked[port] = mark;
        return true;
    }

    // libjack's thread, once the server has gone.
    static void serverShutDown(jack_status_t, const char*, void* arg) {
        auto* self = static_cast<Shared*>(arg);
        self->gone.store(true, std::memory_order_release);
        self->wakeOwner();
    }

    // libjack's notification thread: a connection of two ports was made
    // (connect) or dropped; for every port of the client's among them, the
    // server's word on the change.
    static void portsJoined(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto* self = static_cast<Shared*>(arg);
        const jack_port_t* from = jack_port_by_id(self->client, a);
        const jack_port_t* to = jack_port_by_id(self->client, b);
        for (std::size_t i = 0; i < self->ports.size(); ++i) {
            const jack_port_t* mine = self->ports[i].port;
            const jack_port_t* other = mine == from ? to : mine == to ? from : nullptr;
            const char* name = other ? jack_port_name(other) : nullptr;
            if (!name) continue;
            // The periods run are read first: the port shows at least what
            // it showed then.
            const unsigned long periods = self->periods.load(std::memory_order_acquire);
            const bool nowOn = jack_port_connected_to(mine, name) != 0;
            const std::lock_guard<std::mutex> hold(self->linksLock);
            self->links[i].told(name, connect != 0, nowOn, periods);
        }
    }

    // The client's thread: opens the client with these ports and starts it;
    // an empty text, or what failed.
    std::string start(const std::string& name, const std::vector<PortSpec>& specs) {
        StopsUnderWay::all().waitForNone(kLeftBehindWait);
        const std::string letGo = "the client was let go before the JACK server answered";
        if (!stillWanted) return letGo;
        jack_status_t status{};
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client)
            return (status & JackServerFailed) ? kNoServer : kRefused;
        openAnswers.fetch_add(1, std::memory_order_release);
        if (!stillWanted) return letGo;
        links.resize(specs.size());
        lossMarked.assign(specs.size(), kNoMark);
        sysexSoFar.assign(specs.size(), 0);
        for (const PortSpec& wanted : specs) {
            Port p;
            p.direction = wanted.direction;
            p.port = jack_port_register(client, wanted.name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                        wanted.direction == Direction::Input ? JackPortIsInput : JackPortIsOutput, 0);
            if (!p.port) return "the JACK server refused the port \"" + wanted.name + "\"";
            openAnswers.fetch_add(1, std::memory_order_release);
            if (wanted.direction == Direction::Output) p.queue = std::make_unique<OutQueue>();
            else if (!receive && !in) in = std::make_unique<ByteRing>(Client::kQueueBytes);
            ports.push_back(std::move(p));
        }
        if (!stillWanted) return letGo;
        const char* version = jack_get_version_string();
        lateOutputStays = version && std::strstr(version, "PipeWire");
        jack_on_info_shutdown(client, &serverShutDown, this);
        if (jack_set_process_thread(client, &processThread, this) != 0 ||
            jack_set_port_connect_callback(client, &portsJoined, this) != 0 || jack_activate(client) != 0)
            return "the JACK server did not start the client";
        return {};
    }

    // The client's thread, last: stops the client and frees what its threads
    // read. A process call still in our code is waited for first (JACK ends
    // the process thread with an asynchronous cancel), unless the server has
    // gone.
    static void stop(Shared* self) {
        const auto stillIn = Clock::now();
        while (self->inside.load() != 0 && !(self->gone && Clock::now() - stillIn > kStalled))
            std::this_thread::yield();
        if (self->client) {
            jack_deactivate(self->client);
            jack_client_close(self->client);
        }
        if (self->wakeFd >= 0) ::close(self->wakeFd);
        delete self;
    }
};

Client::Client() : shared_(new Shared), requests_(std::make_shared<Requests>()) {
    shared_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    requests_->start();
}

std::unique_ptr<Client> Client::open(const std::string& name, const std::vector<PortSpec>& ports, Receive receive,
                                     std::string& error) {
    // A server that did not answer the stop of a client of this process
    // would not answer the open either: the caller is told at once instead
    // of after a wait of its own.
    if (!StopsUnderWay::all().noneLeftUnanswered(kLeftBehindWait)) {
        error = kNotAnswered;
        return nullptr;
    }
    std::unique_ptr<Client> c(new Client);
    Shared* shared = c->shared_;
    shared->receive = std::move(receive);
    auto failed = std::make_shared<std::string>();
    const unsigned long opened =
        c->requests_->put([shared, name, ports, failed] {
            // Nothing may escape the client's thread: what it opened is
            // stopped with the client, as after any other failure.
            try {
                *failed = shared->start(name, ports);
            } catch (const std::bad_alloc&) {
                *failed = kShortOfMemory;
            }
        });
    // The open is a string of requests (the client, each port, the start),
    // each of which a server in step with its clients answers only once it
    // has heard from every other client, and the start only between two of
    // its periods: behind a client that runs late (a busy machine's) each
    // waits a period or more, and all of them together may take far longer
    // than a stall. So the open is waited for as long as the server keeps
    // at it: it answered a step, or (the client being there) ran a period,
    // since the owner last looked. The frame time of the server's last
    // period tells the latter without the client started; PipeWire's JACK
    // tells it only to a started client, and answers an open at once.
    unsigned answersSeen = 0;
    jack_nframes_t periodSeen = 0;
    const auto atWork = [shared, &answersSeen, &periodSeen] {
        const unsigned answers = shared->openAnswers.load(std::memory_order_acquire);
        bool moved = answers != answersSeen;
        answersSeen = answers;
        if (answers > 0) {
            const jack_nframes_t at = jack_last_frame_time(shared->client);
            moved = moved || at != periodSeen;
            periodSeen = at;
        }
        return moved;
    };
    if (!c->answered(opened, atWork)) {
        // Left to the client's thread, which stops what it opens (its gate
        // never opens, so its receive function is never called).
        error = kNotAnswered;
        return nullptr;
    }
    if (!failed->empty()) {
        error = *failed;
        return nullptr;
    }
    c->active_ = true;
    c->lookedAt_ = Clock::now();
    c->periodsSeen_ = shared->periods.load(std::memory_order_acquire);
    shared->open.store(true, std::memory_order_release);
    return c;
}

bool Client::answered(unsigned long number, const std::function<bool()>& atWork) {
    Clock::duration waited{0}, inAll{0};
    Clock::time_point last = Clock::now();
    while (!requests_->waitFor(number, std::chrono::milliseconds(20))) {
        const Clock::time_point now = Clock::now();
        const Clock::duration looked = std::min<Clock::duration>(now - last, kWaitLook);
        last = now;
        waited += looked;
        inAll += looked;
        if (atWork && atWork()) waited = Clock::duration{0};
        if (waited > kStalled || inAll > kOpenMost) {
            unanswered_ = true;
            return false;
        }
    }
    return true;
}

bool Client::lookForPeriods() {
    if (unanswered_) {
        // The server has answered again once the requests it left waiting
        // have all run; from then on periods tell, as before.
        if (!active_ || !requests_->caughtUp()) return true;
        unanswered_ = false;
        lookedAt_ = Clock::now();
    }
    if (!active_) return false;
    const Clock::time_point now = Clock::now();
    withoutPeriod_ += std::min<Clock::duration>(now - lookedAt_, kLook);
    lookedAt_ = now;
    const unsigned long periods = shared_->periods.load(std::memory_order_acquire);
    if (periods != periodsSeen_) {
        periodsSeen_ = periods;
        withoutPeriod_ = Clock::duration{0};
    }
    return withoutPeriod_ > kStalled;
}

bool Client::serverStalled() { return lookForPeriods(); }

bool Client::waitWhilePeriodsRun(const std::function<bool()>& done) {
    while (!done()) {
        if (serverGone() || lookForPeriods()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

Client::~Client() {
    if (active_) {
        // Where the server's cycles had got to: a stop that goes on without
        // its periods while they went on (the client left out of them) is
        // told apart from one on a server that ran none (a machine too busy
        // for it).
        const jack_nframes_t framesBefore = jack_last_frame_time(shared_->client);
        // What is queued goes out first: a write held back until the last
        // moment (at quit, at a Reset) reaches the unit.
        const bool running = waitWhilePeriodsRun([this] {
            return std::all_of(shared_->ports.begin(), shared_->ports.end(),
                               [](const Port& p) { return !p.queue || p.queue->ring.unread() == 0; });
        });
        // Then a period with the gate shut, which clears the outputs: no peer
        // reads the last message again (not waited for again where no
        // period came while the queues were waited for).
        const unsigned long shutBefore = shared_->shutPeriods.load(std::memory_order_acquire);
        shared_->open = false;
        const bool shut = running && waitWhilePeriodsRun([&] {
            return shared_->shutPeriods.load(std::memory_order_acquire) != shutBefore;
        });
        if (!shut && !serverGone() &&
            jack_last_frame_time(shared_->client) - framesBefore > kCyclesRanWithout * jack_get_buffer_size(shared_->client))
            g_stopsWithoutPeriods.fetch_add(1, std::memory_order_relaxed);
        // A call under way that may be in the receive function (what it
        // reaches is the owner's) is waited for whatever it takes, unless the
        // server has gone (its thread may never come back then); any other,
        // the client's thread waits for before it deactivates the client.
        const auto stillIn = Clock::now();
        while (shared_->receive && shared_->inside.load() != 0 &&
               !(shared_->gone && Clock::now() - stillIn > kStalled))
            std::this_thread::yield();
    }
    // The deactivation and the close on the client's thread, waited for
    // while the server serves the client; the name it frees is waited for by
    // a new client of this process a moment more.
    // Whether the server still serves the client is asked before the stop is
    // handed over: from then on what the process thread read is the client's
    // thread's, which frees it once the client has closed.
    shared_->stillWanted = false;
    const bool stalled = serverStalled();
    const unsigned long stop = StopsUnderWay::all().begin();
    const unsigned long stopped = requests_->put(
        [shared = std::exchange(shared_, nullptr), stop] {
            Shared::stop(shared);
            StopsUnderWay::all().end(stop);
        },
        true);
    if (stalled || !answered(stopped)) StopsUnderWay::all().leftUnanswered(stop);
}

std::string Client::name() const { return jack_get_client_name(shared_->client); }

std::string Client::portName(std::size_t port) const {
    return port < shared_->ports.size() ? jack_port_name(shared_->ports[port].port) : std::string();
}

std::vector<std::string> Client::peers(std::size_t port) const {
    std::vector<std::string> list;
    if (port >= shared_->ports.size()) return list;
    KeepComplaints complaints;
    const unsigned long flags =
        shared_->ports[port].direction == Direction::Output ? JackPortIsInput : JackPortIsOutput;
    const std::string own = name() + ":";
    if (const char** names = jack_get_ports(shared_->client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** n = names; *n; ++n)
            if (std::string_view(*n).substr(0, own.size()) != own) list.emplace_back(*n);
        jack_free(names);
    }
    return list;
}

std::vector<std::string> Client::connections(std::size_t port) const {
    std::vector<std::string> list;
    if (port >= shared_->ports.size()) return list;
    KeepComplaints complaints;
    if (const char** names = jack_port_get_connections(shared_->ports[port].port)) {
        for (const char** n = names; *n; ++n) list.emplace_back(*n);
        jack_free(names);
    }
    return list;
}

bool Client::connectOnly(std::size_t port, const std::string& peer) {
    if (port >= shared_->ports.size()) return false;
    Links& links = shared_->links[port];
    noticeHeldPeerGone(port);
    // The peer is chosen, and its connection taken for held, before the
    // server is asked: the server's word that the connection went (its
    // client leaving right then) may come before its answer, and must find
    // the connection it speaks of.
    const jack_uuid_t identity = peer.empty() ? 0 : portIdentity(peer);
    std::string before;
    bool heldBefore = false;
    {
        const std::lock_guard<std::mutex> hold(shared_->linksLock);
        before = std::exchange(links.chosen, peer);
        heldBefore = std::exchange(links.held, !peer.empty());
        links.heldIdentity = identity;
    }
    if (heldBefore && before != peer) disconnectKnown(port, before);
    if (peer.empty()) return true;
    // The server is asked for the connection whatever the port shows: it
    // shows a change only from its next period on, so a peer dropped a
    // moment ago may still show. The server, which knows what it is about to
    // run, says EEXIST when the connection is there: then it is another's,
    // or still this call's when the peer is chosen again.
    const int rc = connectKnown(port, peer);
    const std::lock_guard<std::mutex> hold(shared_->linksLock);
    if (rc != 0 && rc != EEXIST) {
        links.chosen.clear();
        links.held = false;
        return false;
    }
    if (rc == EEXIST && !(heldBefore && before == peer)) links.held = false;
    return true;
}

jack_uuid_t Client::portIdentity(const std::string& peer) const {
    KeepComplaints complaints;
    const jack_port_t* p = jack_port_by_name(shared_->client, peer.c_str());
    return p ? jack_port_uuid(p) : 0;
}

void Client::noticeHeldPeerGone(std::size_t port) const {
    Links& links = shared_->links[port];
    std::string chosen;
    jack_uuid_t identity = 0;
    {
        const std::lock_guard<std::mutex> hold(shared_->linksLock);
        if (!links.held || links.heldIdentity == 0) return;
        chosen = links.chosen;
        identity = links.heldIdentity;
    }
    // Looked up outside the lock: libjack may hold its own while it tells of
    // a change, which takes this one. Only a port there now of another
    // identity tells: one not found may be the server's going (its word
    // tells of a peer that left), and some servers give a port that came
    // back the identity of the one before (the JACK server does, and tells
    // of a connection a port took when it left).
    const jack_uuid_t now = portIdentity(chosen);
    if (now == 0 || now == identity) return;
    const std::lock_guard<std::mutex> hold(shared_->linksLock);
    if (links.held && links.chosen == chosen && links.heldIdentity == identity) links.heldPeerGone();
}

std::vector<std::string> Client::connectionsOfOthers(std::size_t port) const {
    std::vector<std::string> list;
    if (port >= shared_->links.size()) return list;
    noticeHeldPeerGone(port);
    // What the port shows now: a connection another made a moment ago
    // shows there before the server's word of it reaches the client.
    const std::vector<std::string> shown = connections(port);
    const std::lock_guard<std::mutex> hold(shared_->linksLock);
    const Links& links = shared_->links[port];
    const auto ours = [&](const std::string& peer) { return links.held && peer == links.chosen; };
    for (const std::string& peer : links.peers)
        if (!ours(peer)) list.push_back(peer);
    // One the client has not heard of is another's, unless the client
    // itself made it and is still to be told of that, or dropped it so
    // lately that the port may show it still (it shows a change from the
    // server's next period on).
    const bool droppedLately = !links.showsOwnChanges(shared_->periods.load(std::memory_order_acquire));
    for (const std::string& peer : shown) {
        if (links.has(peer) || ours(peer)) continue;
        const auto last =
            std::find_if(links.own.rbegin(), links.own.rend(), [&](const auto& c) { return c.first == peer; });
        if (last == links.own.rend() || (!last->second && !droppedLately)) list.push_back(peer);
    }
    return list;
}

bool Client::patch(std::size_t port, const std::string& peer) {
    if (port >= shared_->ports.size() || peer.empty()) return false;
    const int rc = connectKnown(port, peer);
    return rc == 0 || rc == EEXIST;
}

int Client::connectKnown(std::size_t port, const std::string& peer) {
    Links& links = shared_->links[port];
    bool listed = false;
    {
        const std::lock_guard<std::mutex> hold(shared_->linksLock);
        listed = links.has(peer);
        links.own.emplace_back(peer, true);
        links.add(peer);
        ++links.asking;
    }
    const int rc = join(port, peer, true);
    const std::lock_guard<std::mutex> hold(shared_->linksLock);
    --links.asking;
    links.answeredAt = shared_->periods.load(std::memory_order_acquire);
    if (rc != 0) {
        links.forget(peer, true);
        if (rc != EEXIST && !listed) links.remove(peer);
    }
    return rc;
}

void Client::disconnectKnown(std::size_t port, const std::string& peer) {
    Links& links = shared_->links[port];
    {
        const std::lock_guard<std::mutex> hold(shared_->linksLock);
        links.own.emplace_back(peer, false);
        links.remove(peer);
        ++links.asking;
    }
    const int rc = join(port, peer, false);
    const std::lock_guard<std::mutex> hold(shared_->linksLock);
    --links.asking;
    links.answeredAt = shared_->periods.load(std::memory_order_acquire);
    if (rc != 0) links.forget(peer, false);
}

int Client::join(std::size_t port, const std::string& other, bool on) {
    // A request behind one the server left unanswered would only wait too.
    if (unanswered_) return -1;
    const Port& p = shared_->ports[port];
    const std::string mine = jack_port_name(p.port);
    const bool output = p.direction == Direction::Output;
    auto rc = std::make_shared<int>(-1);
    const unsigned long request =
        requests_->put([client = shared_->client, from = output ? mine : other, to = output ? other : mine, on, rc] {
            *rc = on ? jack_connect(client, from.c_str(), to.c_str())
                     : jack_disconnect(client, from.c_str(), to.c_str());
        });
    return answered(request) ? *rc : -1;
}

bool Client::send(std::size_t port, const unsigned char* bytes, std::size_t size) {
    if (port >= shared_->ports.size() || size == 0 || size >= kTogether || serverGone()) return false;
    OutQueue* q = shared_->ports[port].queue.get();
    if (!q) return false;
    const auto n = static_cast<uint32_t>(size);
    return q->ring.write(reinterpret_cast<const unsigned char*>(&n), sizeof n, bytes, size);
}

bool Client::sendTogether(std::size_t port, const std::vector<std::string>& messages) {
    if (port >= shared_->ports.size() || messages.empty() || messages.size() >= kTogether || serverGone())
        return false;
    OutQueue* q = shared_->ports[port].queue.get();
    if (!q) return false;
    // The head that holds them together, then each message as send() queues
    // it, all written in one step.
    std::vector<unsigned char> body;
    for (const std::string& m : messages) {
        if (m.empty() || m.size() >= kTogether) return false;
        const auto n = static_cast<uint32_t>(m.size());
        const auto* size = reinterpret_cast<const unsigned char*>(&n);
        body.insert(body.end(), size, size + sizeof n);
        body.insert(body.end(), m.begin(), m.end());
    }
    const uint32_t head = kTogether | static_cast<uint32_t>(messages.size());
    return q->ring.write(reinterpret_cast<const unsigned char*>(&head), sizeof head, body.data(), body.size());
}

std::size_t Client::receive(const Receive& take, const Lost& lost) {
    if (!shared_->in) return 0;
    ByteRing& ring = *shared_->in;
    std::size_t taken = 0;
    while (ring.readable() >= kEventHead) {
        unsigned char head[kEventHead];
        ring.read(head, sizeof head);
        uint32_t size = 0;
        std::memcpy(&size, head, sizeof size);
        if (size == kDroppedMark || size == kMissedMark) {
            if (lost) lost(head[4], size == kDroppedMark ? Loss::Dropped : Loss::PeriodsMissed);
            continue;
        }
        event_.resize(size);
        ring.read(event_.data(), size);
        take(head[4], event_.data(), size);
        ++taken;
    }
    return taken;
}

int Client::wakeDescriptor() const { return shared_->wakeFd; }

// The descriptor is emptied before the process thread may write to it again:
// a write between the two would be emptied with the earlier ones while the
// process thread takes the owner for woken, and the owner would never be
// woken again. Events that come between them are the owner's next receive(),
// which looks at the queue only after the fence (see Shared::wakeOwner).
void Client::woken() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(shared_->wakeFd, &count, sizeof count);
    shared_->wakePending.store(false, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool Client::arm(std::size_t port, const std::vector<std::string>& messages, const Answer& answer) {
    std::size_t size = 0;
    for (const std::string& m : messages) {
        if (m.empty()) return false;
        size += m.size();
    }
    if (port >= shared_->ports.size() || shared_->ports[port].direction != Direction::Output || messages.empty() ||
        size > kArmedBytes || answer.port >= shared_->ports.size() ||
        shared_->ports[answer.port].direction != Direction::Input || answer.count > Answer::kMostBytes ||
        serverGone())
        return false;
    // A message released and not yet written keeps its room.
    const int state = shared_->armedState.load(std::memory_order_acquire);
    if (state == kArmed || state == kReleased) return false;
    // A message taken back may still be read by the process call that saw it
    // armed right before: its room is written again once no call is under
    // way (a call lasts a moment; one that lasts longer leaves this message
    // to the caller).
    if (armedMayBeRead_) {
        const auto since = Clock::now();
        while (shared_->inside.load(std::memory_order_seq_cst) != 0) {
            if (Clock::now() - since > kWaitLook) return false;
            std::this_thread::yield();
        }
        armedMayBeRead_ = false;
    }
    shared_->armedPort = port;
    shared_->armedAnswer = answer;
    shared_->armedCount = messages.size();
    unsigned char* to = shared_->armedBytes.data();
    for (std::size_t m = 0; m < messages.size(); ++m) {
        shared_->armedSizes[m] = static_cast<uint16_t>(messages[m].size());
        std::memcpy(to, messages[m].data(), messages[m].size());
        to += messages[m].size();
    }
    // After everything queued on the output so far (this thread queues).
    shared_->armedAfter = shared_->ports[port].queue->ring.written();
    shared_->armings.fetch_add(1, std::memory_order_relaxed);
    shared_->armedState.store(kArmed, std::memory_order_release);
    return true;
}

bool Client::disarm() {
    int state = kArmed;
    if (shared_->armedState.compare_exchange_strong(state, kNotArmed, std::memory_order_seq_cst)) {
        armedMayBeRead_ = true;
        return false;
    }
    if (state == kSent) shared_->armedState.compare_exchange_strong(state, kNotArmed, std::memory_order_acq_rel);
    return state == kReleased || state == kSent;
}

bool Client::queued(std::size_t port) const {
    return port < shared_->ports.size() && shared_->ports[port].queue && shared_->ports[port].queue->ring.unread() != 0;
}

std::size_t Client::droppedEvents() const { return shared_->dropped.load(std::memory_order_relaxed); }

std::size_t Client::periodsMissed() const { return shared_->missedPeriods.load(std::memory_order_relaxed); }

std::size_t Client::stopsWithoutPeriods() { return g_stopsWithoutPeriods.load(std::memory_order_relaxed); }

bool Client::serverGone() const { return shared_->gone.load(std::memory_order_acquire); }

long Client::periodMicroseconds() const {
    const jack_nframes_t rate = jack_get_sample_rate(shared_->client);
    return rate ? static_cast<long>(jack_get_buffer_size(shared_->client) * 1000000LL / rate) : 0;
}

}  // namespace JackMidi
