// The program's JACK client (midi/JackMidi.h) on a running server, without
// Qt, so that the ThreadSanitizer tree runs it too: clients opened and
// stopped one after the other, its input queue filled to the last byte (and
// to the room it keeps for the marks of losses), a message cut by cycles the
// server ran without the client, its looks at a server that runs on, a
// message armed again right after one was taken back or released between
// the pieces of a long message, its own connections kept when the server's
// word of a change comes late or not at all, or while the port still shows
// what was before, and what it sends counted by a peer while its cycles run
// late (each message once, in order, a loss marked where a client can
// tell). Skipped without a JACK server.
#include "JackServerCarries.h"
#include "JackTestMessages.h"
#include "midi/JackMidi.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

// Stand-ins of libjack's calls for the clients of this program that a test
// names (g_lateClient, "" for none): the frame time they read at each cycle
// is libjack's moved on by the frames of cycles that the test has the server
// run without them (as a server that goes on without a late client does);
// and a cycle's output may be dropped after the client wrote it (as a peer
// misses what a late cycle wrote). For every client of the program, each
// cycle's output is weighed against the period's share (the most counted in
// one cycle), and the frame time of its thread's last cycle is kept.
// The name is set and cleared by the test's thread while process threads of
// other clients read it: it is handed over whole, through an atomic pointer
// to one of names that are never freed.
std::atomic<const char*> g_lateClient{""};
// Keeps a name set as g_lateClient for the rest of the program (the test's
// thread alone calls it).
const char* keptName(const std::string& name) {
    static std::deque<std::string> names;  // never moves what it holds
    return names.emplace_back(name).c_str();
}
std::atomic<jack_nframes_t> g_framesRunWithout{0};
// What happens to the next cycle of the named client that writes events:
// kNoDrop, or its output is dropped, and it is seen as a late cycle
// (kDropLate: until then, each of its cycles finds the frame time moved on by
// a period more than its frames) or the cycle after it runs in the same
// period (kDropThenSamePeriod: the frame time stays).
enum Drop { kNoDrop, kDropLate, kDropThenSamePeriod };
std::atomic<int> g_drop{kNoDrop};
std::atomic<int> g_dropped{0};
// The next cycle of the named client that writes events may be followed by
// one in the same period (it finds the frame time of that one: kStays), and
// its output handed to no peer but left in its port's buffer for the next
// cycle as well (kStaysWithheld), as PipeWire's JACK does with a late cycle
// whose next one runs in the same period. g_samePeriods counts them.
enum SamePeriod { kNoSamePeriod, kStays, kStaysWithheld };
std::atomic<int> g_samePeriod{kNoSamePeriod};
std::atomic<int> g_samePeriods{0};
std::atomic<void*> g_withheldFrom{nullptr};  // the buffer they are written back into
std::vector<std::string> g_withheldEvents;   // the named client's process thread's alone
// Late cycles and jumps of the frame time the test has the named client
// meet: each of its next g_heldCycles cycles hands the period back only
// after g_holdMicros (a process thread the machine ran late), and each of
// its next g_jumps cycles finds the frame time moved on by a period more
// than the last cycle's frames (as the JACK server's dummy driver moves it
// now and then with nothing lost). Whether the server's own frame time had
// moved on by more than a period at the cycle after a held one (the server
// went on without the named client: it does not wait for a late one).
std::atomic<int> g_heldCycles{0};
std::atomic<long> g_holdMicros{0};
std::atomic<bool> g_justHeld{false};
std::atomic<bool> g_wentOnWithoutHeld{false};
std::atomic<jack_nframes_t> g_lastRealFrameTime{0};
std::atomic<int> g_jumps{0};
std::atomic<unsigned long> g_namedCycles{0};  // the cycles of the named client begun so far
std::atomic<std::size_t> g_mostCountedInACycle{0};
thread_local jack_nframes_t t_cycleFrameTime = 0;
thread_local void* t_outputs[8];
thread_local int t_outputCount = 0;

namespace {
bool named(const jack_client_t* client) {
    const char* late = g_lateClient.load();
    const char* name = late[0] ? jack_get_client_name(const_cast<jack_client_t*>(client)) : nullptr;
    return name && std::strncmp(name, late, std::strlen(late)) == 0;
}
template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// Events a test puts into the named client's first input as if the server
// had brought them, after those it did bring, all in one cycle: the
// client's next cycle, or the one after a cycle in which the client wrote an
// event of at least `afterAnEventOf` bytes. That cycle may also find that
// the server ran periods without the client (`missed`). Handed over whole
// through g_inject (what it points to is never freed); g_injected counts the
// cycles that took theirs, once they have ended.
struct Injected {
    std::vector<std::string> events;
    bool missed = false;
    std::size_t afterAnEventOf = 0;
};
std::atomic<const Injected*> g_inject{nullptr};
std::atomic<int> g_injected{0};
thread_local const Injected* t_injecting = nullptr;
thread_local void* t_injectedInput = nullptr;
thread_local bool t_wroteTheEvent = false;

// An event the test watches for on the named client's inputs (g_watched,
// nullptr for none; one of the names keptName() keeps): once a cycle of the
// named client that read it has ended, and so had handed on or dropped
// every event that came before it, it is g_watchedRead.
std::atomic<const char*> g_watched{nullptr};
std::atomic<const char*> g_watchedRead{nullptr};
thread_local bool t_namedCycle = false;
thread_local const char* t_readWatched = nullptr;

// What the named client writes on its outputs, each event as written (what
// then reaches a peer aside), while g_keepWrites is set.
std::atomic<bool> g_keepWrites{false};
std::mutex g_writesLock;  // over the one below
std::vector<std::string> g_writes;

// The named client's process thread may be held before its next cycle
// begins (kBetweenCycles), or in the cycle it has begun, before any of the
// client's work in it (kInCycle), until the test lets it go on; and held in
// its next cycle by the answer to its next disconnection
// (g_holdAfterDisconnect), as a client is that runs late for a period the
// server began before it answered.
enum Hold { kGoOn, kBetweenCycles, kInCycle };
std::mutex g_holdLock;  // over the two below
std::condition_variable g_holdMoved;
Hold g_hold = kGoOn, g_heldAt = kGoOn;
std::atomic<bool> g_holdAfterDisconnect{false};

namespace {
// Where the named client's process thread is: held there while the test
// holds it there.
void holdIfAsked(Hold here) {
    std::unique_lock<std::mutex> hold(g_holdLock);
    while (g_hold == here) {
        g_heldAt = here;
        g_holdMoved.notify_all();
        g_holdMoved.wait(hold);
    }
    g_heldAt = kGoOn;
}

// The named client's cycle has begun: it takes what is to be put in now.
void injectionCycleBegins() {
    const Injected* batch = g_inject.load(std::memory_order_acquire);
    if (batch && (batch->afterAnEventOf == 0 || t_wroteTheEvent) &&
        g_inject.compare_exchange_strong(batch, nullptr, std::memory_order_acq_rel)) {
        t_injecting = batch;
        if (batch->missed) g_framesRunWithout += jack_nframes_t(1) << 16;  // more than any cycle's frames
    }
    t_wroteTheEvent = false;
}

// A client's cycle ends (its outputs written, t_outputs): what the named
// client wrote is kept, where the test asks for it; the cycle that took
// events to put in tells so; another, whether it wrote the event those
// waiting come after.
void standInCycleEnds(const jack_client_t* client) {
    if (g_keepWrites && named(client)) {
        const std::lock_guard<std::mutex> hold(g_writesLock);
        for (int i = 0; i < t_outputCount; ++i)
            for (jack_nframes_t e = 0, n = jack_midi_get_event_count(t_outputs[i]); e < n; ++e) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, t_outputs[i], e) == 0)
                    g_writes.emplace_back(reinterpret_cast<const char*>(event.buffer), event.size);
            }
    }
    if (t_injecting) {
        t_injecting = nullptr;
        t_injectedInput = nullptr;
        g_injected.fetch_add(1, std::memory_order_release);
        return;
    }
    const Injected* batch = g_inject.load(std::memory_order_acquire);
    if (!batch || batch->afterAnEventOf == 0 || !named(client)) return;
    for (int i = 0; i < t_outputCount; ++i)
        for (jack_nframes_t e = 0, n = jack_midi_get_event_count(t_outputs[i]); e < n; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, t_outputs[i], e) == 0 && event.size >= batch->afterAnEventOf)
                t_wroteTheEvent = true;
        }
}
}  // namespace

extern "C" uint32_t jack_midi_get_event_count(void* buffer) {
    static const auto real = next<uint32_t (*)(void*)>("jack_midi_get_event_count");
    const uint32_t brought = real(buffer);
    return t_injecting && buffer == t_injectedInput ? brought + uint32_t(t_injecting->events.size()) : brought;
}

extern "C" int jack_midi_event_get(jack_midi_event_t* event, void* buffer, uint32_t index) {
    static const auto real = next<int (*)(jack_midi_event_t*, void*, uint32_t)>("jack_midi_event_get");
    static const auto count = next<uint32_t (*)(void*)>("jack_midi_get_event_count");
    if (t_injecting && buffer == t_injectedInput) {
        const uint32_t brought = count(buffer);
        if (index >= brought && index - brought < t_injecting->events.size()) {
            const std::string& e = t_injecting->events[index - brought];
            event->time = 0;
            event->size = e.size();
            event->buffer = reinterpret_cast<jack_midi_data_t*>(const_cast<char*>(e.data()));
            return 0;
        }
    }
    const int rc = real(event, buffer, index);
    const char* watched = g_watched.load();
    if (rc == 0 && t_namedCycle && watched && event->size == std::strlen(watched) &&
        std::memcmp(event->buffer, watched, event->size) == 0)
        t_readWatched = watched;
    return rc;
}

extern "C" jack_nframes_t jack_last_frame_time(const jack_client_t* client) {
    static const auto real = next<jack_nframes_t (*)(const jack_client_t*)>("jack_last_frame_time");
    jack_nframes_t at = real(client);
    if (named(client)) {
        const jack_nframes_t period = jack_get_buffer_size(const_cast<jack_client_t*>(client));
        if (g_justHeld.exchange(false) && at - g_lastRealFrameTime > period) g_wentOnWithoutHeld = true;
        g_lastRealFrameTime = at;
        if (g_drop == kDropLate) g_framesRunWithout += period;
        if (const int jumps = g_jumps; jumps > 0) {
            g_framesRunWithout += period;
            g_jumps = jumps - 1;
        }
        at += g_framesRunWithout;
    }
    t_cycleFrameTime = at;
    return at;
}

extern "C" void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames) {
    static const auto real = next<void* (*)(jack_port_t*, jack_nframes_t)>("jack_port_get_buffer");
    void* buffer = real(port, frames);
    if (buffer && t_injecting && !t_injectedInput && (jack_port_flags(port) & JackPortIsInput)) t_injectedInput = buffer;
    if (buffer && (jack_port_flags(port) & JackPortIsOutput) && t_outputCount < 8) {
        t_outputs[t_outputCount++] = buffer;
        // What the last cycle withheld is back in its buffer.
        if (buffer == g_withheldFrom.load()) {
            g_withheldFrom = nullptr;
            jack_midi_clear_buffer(buffer);
            for (const std::string& e : g_withheldEvents)
                jack_midi_event_write(buffer, 0, reinterpret_cast<const jack_midi_data_t*>(e.data()), e.size());
            g_withheldEvents.clear();
        }
    }
    return buffer;
}

extern "C" void jack_cycle_signal(jack_client_t* client, int status) {
    static const auto real = next<void (*)(jack_client_t*, int)>("jack_cycle_signal");
    standInCycleEnds(client);
    bool wrote = false;
    for (int i = 0; i < t_outputCount; ++i) {
        std::size_t counted = 0;
        const jack_nframes_t events = jack_midi_get_event_count(t_outputs[i]);
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, t_outputs[i], e) == 0) counted += (event.size + 5) / 6 * 24;
        }
        wrote = wrote || events > 0;
        for (std::size_t most = g_mostCountedInACycle; counted > most;)
            if (g_mostCountedInACycle.compare_exchange_weak(most, counted)) break;
    }
    if (wrote && g_samePeriod == kStaysWithheld && named(client)) {
        // Handed to no peer: the buffer is cleared for this period and its
        // events written back at the next cycle.
        for (int i = 0; i < t_outputCount; ++i) {
            const jack_nframes_t events = jack_midi_get_event_count(t_outputs[i]);
            for (jack_nframes_t e = 0; e < events; ++e) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, t_outputs[i], e) == 0)
                    g_withheldEvents.emplace_back(reinterpret_cast<const char*>(event.buffer), event.size);
            }
            jack_midi_clear_buffer(t_outputs[i]);
            if (events > 0) g_withheldFrom = t_outputs[i];
        }
    }
    if (wrote && g_samePeriod != kNoSamePeriod && named(client)) {
        g_framesRunWithout -= jack_get_buffer_size(client);
        g_samePeriod = kNoSamePeriod;
        ++g_samePeriods;
    }
    if (named(client) && g_heldCycles > 0) {
        g_heldCycles = g_heldCycles - 1;
        std::this_thread::sleep_for(std::chrono::microseconds(g_holdMicros.load()));
        g_justHeld = true;
    }
    if (wrote && g_drop != kNoDrop && named(client)) {
        for (int i = 0; i < t_outputCount; ++i) jack_midi_clear_buffer(t_outputs[i]);
        if (g_drop == kDropThenSamePeriod) g_framesRunWithout -= jack_get_buffer_size(client);
        g_drop = kNoDrop;
        ++g_dropped;
    }
    t_outputCount = 0;
    if (const char* read = std::exchange(t_readWatched, nullptr)) g_watchedRead = read;
    real(client, status);
}

// The server's word on connections of the named client's ports may be held
// back (g_holdWords), as a busy machine runs the client's notification thread
// late, and let go by the test, in order (letWordsGo()). Those let go while
// held, or told while none are, are counted (g_wordsTold). And what the
// named client's ports show of a connection to one peer may be held as it
// was (holdView()) until the client's first cycle that begins after its next
// jack_connect has returned: a server shows a change of its graph from its
// next period on.
struct WordsOf {
    jack_client_t* client;
    JackPortConnectCallback told;
    void* arg;
};
struct HeldWord {
    const WordsOf* of;
    jack_port_id_t a, b;
    int connect;
};
std::mutex g_wordsLock;  // over the two below
bool g_holdWords = false;
std::vector<HeldWord> g_heldWords;
std::atomic<int> g_wordsTold{0};
std::atomic<bool> g_viewHeld{false}, g_viewShows{false}, g_connectReturned{false};
std::atomic<const char*> g_viewedPeer{""};

namespace {
void tellOrHold(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
    const auto* of = static_cast<const WordsOf*>(arg);
    if (!named(of->client)) {
        of->told(a, b, connect, of->arg);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(g_wordsLock);
        if (g_holdWords) {
            g_heldWords.push_back({of, a, b, connect});
            return;
        }
    }
    of->told(a, b, connect, of->arg);
    ++g_wordsTold;
}
}  // namespace

extern "C" int jack_set_port_connect_callback(jack_client_t* client, JackPortConnectCallback told, void* arg) {
    static const auto real =
        next<int (*)(jack_client_t*, JackPortConnectCallback, void*)>("jack_set_port_connect_callback");
    static std::mutex lock;
    static std::deque<WordsOf> all;  // never freed: libjack may tell until the client has closed
    const std::lock_guard<std::mutex> hold(lock);
    return real(client, &tellOrHold, &all.emplace_back(WordsOf{client, told, arg}));
}

extern "C" int jack_port_connected_to(const jack_port_t* port, const char* peer) {
    static const auto real = next<int (*)(const jack_port_t*, const char*)>("jack_port_connected_to");
    if (g_viewHeld && std::strcmp(peer, g_viewedPeer.load()) == 0) return g_viewShows ? 1 : 0;
    return real(port, peer);
}

extern "C" int jack_connect(jack_client_t* client, const char* from, const char* to) {
    static const auto real = next<int (*)(jack_client_t*, const char*, const char*)>("jack_connect");
    const int rc = real(client, from, to);
    if (named(client)) g_connectReturned = true;
    return rc;
}

extern "C" jack_nframes_t jack_cycle_wait(jack_client_t* client) {
    static const auto real = next<jack_nframes_t (*)(jack_client_t*)>("jack_cycle_wait");
    if (named(client)) holdIfAsked(kBetweenCycles);
    const jack_nframes_t frames = real(client);
    t_namedCycle = named(client);
    if (named(client)) {
        holdIfAsked(kInCycle);
        injectionCycleBegins();
    }
    if (g_connectReturned && named(client)) g_viewHeld = false;
    if (named(client)) ++g_namedCycles;
    return frames;
}

extern "C" int jack_disconnect(jack_client_t* client, const char* from, const char* to) {
    static const auto real = next<int (*)(jack_client_t*, const char*, const char*)>("jack_disconnect");
    const int rc = real(client, from, to);
    if (named(client) && g_holdAfterDisconnect.exchange(false)) {
        std::unique_lock<std::mutex> hold(g_holdLock);
        g_hold = kInCycle;
        g_holdMoved.notify_all();
        // Bounded only against a hang: the test then finds the thread not held.
        g_holdMoved.wait_for(hold, std::chrono::seconds(120), [] { return g_heldAt == kInCycle; });
    }
    return rc;
}

// What the named client's ports show of their connections keeps to what
// holdView() holds, as jack_port_connected_to() does.
extern "C" const char** jack_port_get_connections(const jack_port_t* port) {
    static const auto real = next<const char** (*)(const jack_port_t*)>("jack_port_get_connections");
    const char** names = real(port);
    const char* late = g_lateClient.load();
    if (!g_viewHeld || !late[0] || std::strncmp(jack_port_name(port), late, std::strlen(late)) != 0) return names;
    const char* peer = g_viewedPeer.load();
    std::vector<std::string> shown;
    for (const char** n = names; n && *n; ++n)
        if (std::strcmp(*n, peer) != 0) shown.emplace_back(*n);
    if (g_viewShows) shown.emplace_back(peer);
    jack_free(names);
    if (shown.empty()) return nullptr;
    // One block, as jack_free() frees it: the pointers, then the names.
    std::size_t size = (shown.size() + 1) * sizeof(char*);
    for (const std::string& n : shown) size += n.size() + 1;
    auto** list = static_cast<const char**>(std::malloc(size));
    char* text = reinterpret_cast<char*>(list + shown.size() + 1);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::memcpy(text, shown[i].c_str(), shown[i].size() + 1);
        list[i] = text;
        text += shown[i].size() + 1;
    }
    list[shown.size()] = nullptr;
    return list;
}

namespace {

// What the named client's ports show of a connection to `peer` stays `shows`
// until the client's first cycle after its next jack_connect.
void holdView(const std::string& peer, bool shows) {
    g_viewedPeer = keptName(peer);
    g_viewShows = shows;
    g_connectReturned = false;
    g_viewHeld = true;
}

std::size_t wordsHeld() {
    const std::lock_guard<std::mutex> hold(g_wordsLock);
    return g_heldWords.size();
}

// The words held are told, in order, and no more are held. They are told
// without the lock (libjack may hold its own while it tells of a change, and
// the client looks at the server as it is told); those that come meanwhile
// are held behind them.
void letWordsGo() {
    for (;;) {
        std::vector<HeldWord> words;
        {
            const std::lock_guard<std::mutex> hold(g_wordsLock);
            if (g_heldWords.empty()) {
                g_holdWords = false;
                return;
            }
            words.swap(g_heldWords);
        }
        for (const HeldWord& w : words) {
            w.of->told(w.a, w.b, w.connect, w.of->arg);
            ++g_wordsTold;
        }
    }
}

// The words held are dropped, never told (the client they are for may have
// closed), and no more are held.
void dropWords() {
    const std::lock_guard<std::mutex> hold(g_wordsLock);
    g_heldWords.clear();
    g_holdWords = false;
}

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

// Says which attempts of a case were made again, and why (`seen`: a line
// for each), in the test's output.
void toldAgain(const std::string& seen) {
    if (!seen.empty()) std::printf("[  again   ] attempts made again:%s\n", seen.c_str());
}

// The named client's process thread is held `where` from now on (kGoOn:
// nowhere); one held elsewhere goes on.
void holdCycles(Hold where) {
    const std::lock_guard<std::mutex> hold(g_holdLock);
    g_hold = where;
    g_holdMoved.notify_all();
}

// Waits until the named client's process thread is held `where`; false at
// the deadline.
bool heldAt(Hold where) {
    std::unique_lock<std::mutex> hold(g_holdLock);
    return g_holdMoved.wait_for(hold, kDeadline, [&] { return g_heldAt == where; });
}

// Hands the named client events to put in (see Injected); the count of
// cycles that took theirs before, for injected().
int inject(Injected batch) {
    static std::deque<Injected> kept;  // never moves what it holds
    const int before = g_injected.load(std::memory_order_acquire);
    g_inject.store(&kept.emplace_back(std::move(batch)), std::memory_order_release);
    return before;
}

// Waits until a cycle has taken what inject() handed over after `before`
// cycles had taken theirs.
bool injected(int before) {
    return waitFor([&] { return g_injected.load(std::memory_order_acquire) > before; });
}

// Queues a message, waiting while the output's queue is full.
bool send(JackMidi::Client& client, const std::string& m) {
    return waitFor([&] { return client.send(0, reinterpret_cast<const unsigned char*>(m.data()), m.size()); });
}

// Sends a marker from the source's first output, another each time, until a
// cycle of the named client has read one (a new connection may carry
// nothing in its first periods, and a server that goes on without a late
// source loses what it wrote): the client has then handed on or dropped
// every event the source sent before it. False at the deadline.
bool readByTheNamed(JackMidi::Client& source) {
    static int markers = 0;
    for (const auto until = std::chrono::steady_clock::now() + kDeadline; std::chrono::steady_clock::now() < until;) {
        const char* marker = keptName("\xF0\x7D\x03" + std::to_string(++markers) + "\xF7");
        g_watched = marker;
        if (!send(source, marker)) return false;
        if (waitFor([&] { return g_watchedRead.load() == marker; }, 2s)) return true;
    }
    return false;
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
                periods_.push_back(t_cycleFrameTime);
            },
            error);
    }
    JackMidi::Client* client() const { return client_.get(); }
    // What it heard so far, in order, each with the frame time of the
    // period it came in.
    std::vector<std::pair<std::string, jack_nframes_t>> heard() {
        const std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::pair<std::string, jack_nframes_t>> all;
        for (std::size_t i = 0; i < heard_.size(); ++i) all.emplace_back(heard_[i], periods_[i]);
        return all;
    }
    // How many times it heard m.
    long count(const std::string& m) {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::count(heard_.begin(), heard_.end(), m);
    }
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
    std::vector<jack_nframes_t> periods_;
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
        const auto open = [&] {
            return JackMidi::Client::open(named("Loop"),
                                          {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}},
                                          {}, error);
        };
        auto client = open();
        // A jackd on a very busy machine now and then refuses a client it is
        // asked for: it is asked again a second later, until the deadline.
        for (const auto until = std::chrono::steady_clock::now() + kDeadline;
             !client && error == JackMidi::Client::kRefused && std::chrono::steady_clock::now() < until;) {
            std::fprintf(stderr, "round %d: %s; asked again\n", round, error.c_str());
            std::this_thread::sleep_for(std::chrono::seconds(1));
            client = open();
        }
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

// A source, and a client named for the test's stand-ins (g_lateClient) with
// one input connected to it, that keeps its events in its input queue.
struct Filled {
    std::unique_ptr<JackMidi::Client> source, client;

    explicit Filled(const std::string& what) {
        std::string error;
        source = JackMidi::Client::open(named(what + " source"), {{"out", JackMidi::Direction::Output}}, {}, error);
        const std::string name = named(what);
        g_lateClient = keptName(name);
        client = JackMidi::Client::open(name, {{"in", JackMidi::Direction::Input}}, {}, error);
    }
    ~Filled() {
        client.reset();
        g_lateClient = "";
        g_watched = nullptr;
    }
    bool connected() { return source && client && connectOnceListed(*client, 0, source->portName(0)); }
};

// The input queue filled to its last byte: events of 1,019 bytes take 1,024
// each in it (with their head), so that 256 of them would take all its room.
// Room for the mark of a loss is kept free: the events that did not fit are
// marked, right after the last one that did.
TEST(JackClientInput, AQueueFilledToItsLastByteStillMarksTheLoss) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kEventSize = 1019;
    static_assert(JackMidi::Client::kQueueBytes % (kEventSize + 5) == 0);
    constexpr long kFill = long(JackMidi::Client::kQueueBytes / (kEventSize + 5));
    Filled f("Fill");
    ASSERT_TRUE(f.connected());
    const auto event = [&](long n) {
        std::string e(kEventSize, '\x22');
        e[0] = static_cast<char>(n & 0x7F);
        e[1] = static_cast<char>((n >> 7) & 0x7F);
        return e;
    };
    // Each event's number, -1 for a mark of events dropped, -2 for a marker.
    // A mark of periods missed (a busy machine's server running periods
    // without the client) says nothing of the queue's room and is left out.
    std::vector<long> taken;
    const auto take = [&] {
        f.client->receive(
            [&](std::size_t, const unsigned char* bytes, std::size_t size) {
                taken.push_back(size == kEventSize ? long(bytes[0]) | long(bytes[1]) << 7 : -2);
            },
            [&](std::size_t port, JackMidi::Loss kind) {
                EXPECT_EQ(port, 0u);
                if (kind == JackMidi::Loss::Dropped) taken.push_back(-1);
            });
    };
    // Every event reaches the client, taken or dropped, on a server that
    // loses nothing. Where the server may lose events on their way (the
    // source ran late), an attempt of which fewer reached the client may not
    // have filled the queue: it is made again, until the deadline.
    const bool mayLose = jackkind::losesEventsUnseen();
    std::string seen;  // what the attempts made again found, for a failure's message
    bool judged = false;
    for (const auto until = std::chrono::steady_clock::now() + kDeadline;
         !judged && std::chrono::steady_clock::now() < until;) {
        // The connection carries events, and what came before is taken.
        ASSERT_TRUE(readByTheNamed(*f.source)) << "no marker reached the client" << seen;
        take();
        taken.clear();
        const std::size_t droppedBefore = f.client->droppedEvents();
        for (long n = 0; n < kFill + 40; ++n) ASSERT_TRUE(send(*f.source, event(n))) << n;
        ASSERT_TRUE(readByTheNamed(*f.source)) << "no marker reached the client" << seen;
        take();
        const std::size_t dropped = f.client->droppedEvents() - droppedBefore;
        const long came = long(std::count_if(taken.begin(), taken.end(), [](long n) { return n >= 0; }) + dropped);
        if (came != kFill + 40) {
            ASSERT_TRUE(mayLose) << came << " of " << kFill + 40 << " events reached the client, on a server that "
                                 << "loses nothing";
            seen += "\n  " + std::to_string(came) + " of " + std::to_string(kFill + 40) +
                    " events reached the client, " + std::to_string(dropped) + " dropped";
            continue;
        }
        judged = true;
        EXPECT_GT(dropped, 0u);
        // The numbered events that fitted, then the mark, then what came
        // after the queue had room again (markers, which fit).
        const auto mark = std::find(taken.begin(), taken.end(), -1);
        ASSERT_NE(mark, taken.end()) << "no mark of the loss (" << taken.size() << " taken)";
        EXPECT_EQ(std::count(taken.begin(), taken.end(), -1), 1);
        EXPECT_TRUE(std::all_of(taken.begin(), mark, [](long n) { return n >= 0; }));
        EXPECT_LT(mark - taken.begin(), kFill);
        EXPECT_TRUE(std::none_of(mark + 1, taken.end(), [](long n) { return n >= 0; })) << "an event after the loss";
    }
    toldAgain(seen);
    EXPECT_TRUE(judged) << "no attempt within the deadline in which every event reached the client:" << seen;
}

// Events dropped twice, the owner taking what the queue held between the two
// runs of losses: each run is marked in its place, after the events of its
// round that fitted.
TEST(JackClientInput, EachRunOfDroppedEventsIsMarked) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kEventSize = 1019;
    constexpr long kFill = long(JackMidi::Client::kQueueBytes / (kEventSize + 5));
    Filled f("Twice");
    ASSERT_TRUE(f.connected());
    // Each event's round, -1 for a mark of events dropped, -2 for a marker (a
    // mark of periods missed, which a busy machine's server may bring about,
    // says nothing of the queue's room and is left out).
    std::vector<long> taken;
    const auto take = [&] {
        f.client->receive([&](std::size_t, const unsigned char* bytes,
                              std::size_t size) { taken.push_back(size == kEventSize ? long(bytes[0]) : -2); },
                          [&](std::size_t, JackMidi::Loss kind) {
                              if (kind == JackMidi::Loss::Dropped) taken.push_back(-1);
                          });
    };
    // Every event of a round reaches the client, taken or dropped, on a
    // server that loses nothing. Where the server may lose events on their
    // way (the source ran late), a round of which fewer reached the client
    // may not have filled the queue: the attempt is made again, until the
    // deadline.
    const bool mayLose = jackkind::losesEventsUnseen();
    std::string seen;  // what the attempts made again found, for a failure's message
    bool judged = false;
    for (const auto until = std::chrono::steady_clock::now() + kDeadline;
         !judged && std::chrono::steady_clock::now() < until;) {
        taken.clear();
        // The connection carries events, and what came before is taken.
        ASSERT_TRUE(readByTheNamed(*f.source)) << "no marker reached the client" << seen;
        take();
        std::string lost;  // how many of a round's events reached the client, where some did not
        for (long round = 0; round < 2 && lost.empty(); ++round) {
            const std::string event(kEventSize, static_cast<char>(round));
            const std::size_t droppedBefore = f.client->droppedEvents();
            const std::size_t from = taken.size();
            for (long n = 0; n < kFill + 40; ++n) ASSERT_TRUE(send(*f.source, event)) << n;
            // Taken once the client has handed on or dropped all of them, so
            // that none comes in once the take makes room.
            ASSERT_TRUE(readByTheNamed(*f.source)) << "no marker reached the client, round " << round << seen;
            take();
            const long came = std::count(taken.begin() + long(from), taken.end(), round) +
                              long(f.client->droppedEvents() - droppedBefore);
            if (came != kFill + 40) {
                lost = "round " + std::to_string(round) + ": " + std::to_string(came) + " of " +
                       std::to_string(kFill + 40) + " events reached the client";
            }
        }
        // Round 0's events, a mark, the marker; round 1's, a mark, the marker.
        std::vector<long> runs;
        for (const long t : taken)
            if (runs.empty() || runs.back() != t) runs.push_back(t);
        if (lost.empty()) {
            EXPECT_EQ(runs, (std::vector<long>{-2, 0, -1, -2, 1, -1, -2}));
            judged = true;
            continue;
        }
        ASSERT_TRUE(mayLose) << lost << " on a server that loses nothing";
        seen += "\n  " + lost + "; taken (runs):";
        for (const long r : runs) seen += " " + std::to_string(r);
    }
    toldAgain(seen);
    EXPECT_TRUE(judged) << "no attempt within the deadline in which every event reached the client:" << seen;
}

// The input queue filled to the room it keeps free for marks, and then a
// cycle that finds periods missed brings an event that does not fit: both
// losses of the port are marked, in order. A short event right after the
// fill, which only that room could take, is dropped and marked there; the
// periods missed after it are not marked again (the drop says more). The
// test's stand-ins put the events in, in the cycles it chooses, so that the
// queue is filled to the byte.
TEST(JackClientInput, PeriodsMissedAndAnEventDroppedOnAFullQueueAreBothMarked) {
    // Left free after the fill: room for the two marks (5 bytes each) the
    // queue keeps for the port, not for a short event (8) beside them.
    constexpr std::size_t kLeft = 14;
    static_assert(JackMidi::Client::kQueueBytes == 256 * 1024);
    std::vector<std::string> fill(255, jacktestmsg::dump(1019, 1));  // 1,024 bytes each in the queue
    fill.push_back(jacktestmsg::dump(1024 - kLeft - 5, 2));
    const std::string noteOn("\x90\x3C\x64", 3), noteOff("\x80\x3C\x00", 3);
    const std::string name = named("Marks");
    g_lateClient = keptName(name);
    struct Restore {
        ~Restore() {
            g_inject = nullptr;
            g_lateClient = "";
        }
    } restore;
    std::string error;
    const auto client = JackMidi::Client::open(name, {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    // What the owner takes, each run of like things with its length.
    std::vector<std::pair<std::string, int>> runs;
    const auto note = [&](const std::string& what) {
        if (!runs.empty() && runs.back().first == what) ++runs.back().second;
        else runs.emplace_back(what, 1);
    };
    const auto take = [&] {
        client->receive(
            [&](std::size_t, const unsigned char* bytes, std::size_t size) {
                note(size != 3 ? "fill" : bytes[0] == 0x90 ? "note on" : "note off");
            },
            [&](std::size_t, JackMidi::Loss kind) { note(kind == JackMidi::Loss::Dropped ? "dropped" : "missed"); });
    };
    const struct {
        const char* what;
        bool noteOnWithTheFill;
        std::vector<std::pair<std::string, int>> taken;
        std::size_t dropped;
    } cases[] = {
        {"the fill alone", false, {{"fill", 256}, {"missed", 1}, {"dropped", 1}}, 1},
        {"a short event after the fill", true, {{"fill", 256}, {"dropped", 1}}, 2},
    };
    constexpr int kAttempts = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int attempt = 1;; ++attempt) {
            // Once a cycle has passed, what came before it is taken: the
            // queue is empty.
            ASSERT_TRUE(injected(inject({})));
            client->receive([](std::size_t, const unsigned char*, std::size_t) {});
            const std::size_t missedBefore = client->periodsMissed(), droppedBefore = client->droppedEvents();
            std::vector<std::string> first = fill;
            if (c.noteOnWithTheFill) first.push_back(noteOn);
            ASSERT_TRUE(injected(inject({first})));
            ASSERT_TRUE(injected(inject({{noteOff}, true})));
            runs.clear();
            take();
            // A busy machine's server may run periods without the client
            // meanwhile, marked where they were: the attempt is made again.
            if (client->periodsMissed() - missedBefore != 1 || runs.empty() || runs.front().first != "fill") {
                if (attempt < kAttempts) continue;
                GTEST_SKIP() << "the server ran periods without the client in each of " << kAttempts << " attempts";
            }
            EXPECT_EQ(runs, c.taken);
            EXPECT_EQ(client->droppedEvents() - droppedBefore, c.dropped);
            break;
        }
    }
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
        if (client->arm(0, {first}, pattern(0x02))) {
            std::this_thread::sleep_for(moment);
            if (client->disarm()) {
                // Released: it goes out whole before anything is armed again.
                waitFor([&] { return !client->disarm(); });
                ++releases;
            }
        }
        if (client->arm(0, {second}, pattern(0x03))) {
            std::this_thread::sleep_for(moment);
            EXPECT_FALSE(client->disarm()) << "the second released by the first's answer, round " << round;
        }
    }
    pouring = false;
    pour.join();
    EXPECT_EQ(releases, 200) << "the first was not released by its answers";
    // What was sent has reached the listener (a last message, sent again
    // where a server that goes on without a late client lost it on its way);
    // the second never did.
    const std::string last = "\xF0\x33\xF7";
    bool heard = false;
    for (const auto until = std::chrono::steady_clock::now() + kDeadline;
         !heard && std::chrono::steady_clock::now() < until;)
        heard = send(*client, last) && listener.hears(last, 2s);
    EXPECT_TRUE(heard) << "the last message never reached the listener";
    EXPECT_FALSE(listener.hears(second, 0ms));
}

// The server runs cycles without the client (it was late for them) and
// hands it none of their events, or moves its time on with nothing lost (the
// JACK server's dummy driver): the client marks on every input that periods
// were missed, in their place among the events, once for each run of them; a
// system exclusive message under way there is handed on whole, its owner to
// judge. The client counts the cycles that found them (periodsMissed).
TEST(JackClientInput, CyclesRunWithoutTheClientAreMarkedOnEveryInputInTheirPlace) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    auto unit = JackMidi::Client::open(named("Cut unit"), {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(unit) << error;
    const std::string cut = named("Cut");
    g_lateClient = keptName(cut);
    struct Restore {
        ~Restore() { g_lateClient = ""; }
    } restore;
    auto client = JackMidi::Client::open(
        cut, {{"in", JackMidi::Direction::Input}, {"other", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*unit, 0, client->portName(0)));
    std::vector<std::string> taken;
    const auto take = [&] {
        client->receive(
            [&](std::size_t, const unsigned char* bytes, std::size_t size) {
                taken.emplace_back(reinterpret_cast<const char*>(bytes), size);
            },
            [&](std::size_t port, JackMidi::Loss kind) {
                taken.push_back((kind == JackMidi::Loss::PeriodsMissed ? "missed " : "dropped ") + std::to_string(port));
            });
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
    // More frames than any cycle of the server's has.
    constexpr jack_nframes_t kCyclesRunWithout = jack_nframes_t(1) << 16;
    // Waits until the client has begun two more cycles: the one under way
    // has ended.
    const auto twoCycles = [&] {
        const unsigned long cycles = g_namedCycles;
        return waitFor([&] { return g_namedCycles >= cycles + 2; });
    };

    // Each case: runs of events, the server running cycles without the
    // client between two runs; what the owner takes.
    struct Case {
        std::vector<std::vector<std::string>> runs;
        std::vector<std::string> taken;
    };
    const Case cases[] = {
        {{{"\xF0\x10\x11"}, {"\x12\xF7"}}, {"\xF0\x10\x11", "missed 0", "missed 1", "\x12\xF7"}},
        {{{"\xF0\x20\xF7"}, {"\xF0\x21\xF7"}}, {"\xF0\x20\xF7", "missed 0", "missed 1", "\xF0\x21\xF7"}},
        {{{"\xF0\x30\x31", "\x32\xF7"}, {"\xF0\x33\xF7"}, {"\xF0\x34\xF7"}},
         {"\xF0\x30\x31", "\x32\xF7", "missed 0", "missed 1", "\xF0\x33\xF7", "missed 0", "missed 1", "\xF0\x34\xF7"}},
    };
    // Each time cycles run without the client is found by two of its cycles:
    // the one that finds the time moved on, and the next (it may have read
    // what came for an earlier period). Where its cycles found more (a busy
    // machine's server ran it late, or the JACK server's dummy driver moved
    // its time on: marked too, in places no case foresees), or a message
    // never came on a server that may lose one on its way (the unit ran
    // late), the case is made again, until the deadline.
    const bool mayLose = jackkind::losesEventsUnseen();
    int probe = 0;
    for (const Case& c : cases) {
        const std::size_t jumps = c.runs.size() - 1;
        std::string seen;  // what the attempts made again found, for a failure's message
        bool judged = false;
        for (const auto until = std::chrono::steady_clock::now() + kDeadline;
             !judged && std::chrono::steady_clock::now() < until;) {
            // What came before the attempt, a probe sent until taken among
            // it, and the marks of the cycle under way are taken first.
            ASSERT_TRUE(arrives("\xF0\x7D\x02" + std::to_string(++probe) + "\xF7"));
            const std::size_t missedBefore = client->periodsMissed();
            ASSERT_TRUE(twoCycles());
            take();
            taken.clear();
            bool allCame = true;
            for (const std::vector<std::string>& run : c.runs) {
                if (&run != &c.runs.front()) {
                    // The cycle after the one that found the last jump may
                    // be marked with it: this jump comes after it.
                    ASSERT_TRUE(twoCycles());
                    const std::size_t jumpBefore = client->periodsMissed();
                    g_framesRunWithout += kCyclesRunWithout;
                    ASSERT_TRUE(waitFor([&] { return client->periodsMissed() > jumpBefore; }))
                        << "the cycles run without the client were not counted";
                }
                for (const std::string& m : run) ASSERT_TRUE(send(*unit, m));
                allCame = waitFor(
                    [&] {
                        take();
                        return std::find(taken.begin(), taken.end(), run.back()) != taken.end();
                    },
                    mayLose ? 2s : kDeadline);
                if (!allCame) break;
            }
            const std::size_t missed = client->periodsMissed() - missedBefore;
            if (missed == 2 * jumps && allCame) {
                EXPECT_EQ(taken, c.taken);
                judged = true;
                continue;
            }
            ASSERT_TRUE(allCame || mayLose) << "a message never came:" << seen;
            seen += "\n  " + std::to_string(missed) + " cycles found periods missed (" + std::to_string(2 * jumps) +
                    " made by the test)" + (allCame ? "" : ", a message lost") + "; taken:";
            for (const std::string& t : taken)
                seen += " " + (t.rfind("missed", 0) == 0 || t.rfind("dropped", 0) == 0 ? t : std::to_string(t.size()) + "B");
        }
        toldAgain(seen);
        EXPECT_TRUE(judged) << "no attempt within the deadline without periods missed the test did not make:" << seen;
    }
}

// The server's word that the client dropped its connection to a peer comes
// late: after the client has connected that peer again, while its port still
// shows the connection dropped (a server shows a change from its next period
// on). The connection made again is the client's own all the same: it is
// none of another's, and goes when the client chooses no peer.
TEST(JackClientConnections, ALateWordOfItsOwnDropLeavesTheConnectionMadeAgainItsOwn) {
    Listener peer(named("Dropping peer"));
    ASSERT_TRUE(peer.client());
    const std::string peerPort = peer.client()->portName(0);
    const std::string name = named("Dropping");
    g_wordsTold = 0;
    g_lateClient = keptName(name);
    struct Restore {
        ~Restore() {
            dropWords();
            g_viewHeld = false;
            g_lateClient = "";
        }
    } restore;
    std::string error;
    const auto client = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*client, 0, peerPort));
    ASSERT_TRUE(waitFor([] { return g_wordsTold > 0; })) << "the server never told of the connection";

    {
        const std::lock_guard<std::mutex> hold(g_wordsLock);
        g_holdWords = true;
    }
    ASSERT_TRUE(client->connectOnly(0, ""));
    ASSERT_TRUE(waitFor([] { return wordsHeld() > 0; })) << "the server never told of the drop";
    holdView(peerPort, false);
    ASSERT_TRUE(client->connectOnly(0, peerPort));
    letWordsGo();
    EXPECT_TRUE(client->connectionsOfOthers(0).empty()) << "the client took its own connection for another's";

    ASSERT_TRUE(client->connectOnly(0, ""));
    EXPECT_TRUE(waitFor([&] { return client->connections(0).empty(); })) << "the connection was left";
}

// The peer the client chose goes away and comes back, and another connects
// it again, and the server tells the client nothing of it (PipeWire's JACK at
// times does not): the connection there now is the other's, and stays when
// the client chooses another peer.
TEST(JackClientConnections, APeerThatCameBackUntoldAndWasPatchedStaysWhenItIsLeft) {
    if (const std::string why = jackkind::whyAPortThatCameBackIsNoNewOne(); !why.empty()) GTEST_SKIP() << why;
    Listener other(named("Untold other"));
    auto returning = std::make_unique<Listener>(named("Untold returning"));
    ASSERT_TRUE(other.client() && returning->client());
    const std::string otherPort = other.client()->portName(0), returningPort = returning->client()->portName(0);
    const std::string name = named("Untold");
    g_lateClient = keptName(name);
    struct Restore {
        ~Restore() {
            dropWords();
            g_lateClient = "";
        }
    } restore;
    std::string error;
    const auto client = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(client) << error;
    const std::string out = client->portName(0);
    const auto shows = [&](std::vector<std::string> wanted) {
        std::sort(wanted.begin(), wanted.end());
        return waitFor([&] {
            std::vector<std::string> now = client->connections(0);
            std::sort(now.begin(), now.end());
            return now == wanted;
        });
    };
    ASSERT_TRUE(connectOnceListed(*client, 0, returningPort));
    ASSERT_TRUE(shows({returningPort}));

    {
        const std::lock_guard<std::mutex> hold(g_wordsLock);
        g_holdWords = true;
    }
    returning.reset();
    ASSERT_TRUE(shows({}));
    returning = std::make_unique<Listener>(named("Untold returning"));
    ASSERT_TRUE(returning->client());
    ASSERT_TRUE(waitFor([&] {
        const std::vector<std::string> peers = returning->client()->peers(0);
        return std::find(peers.begin(), peers.end(), out) != peers.end() && returning->client()->patch(0, out);
    }));
    ASSERT_TRUE(shows({returningPort}));
    ASSERT_TRUE(client->connectOnly(0, otherPort));
    EXPECT_TRUE(shows({returningPort, otherPort})) << "the other's connection was dropped";
    EXPECT_EQ(client->connectionsOfOthers(0), std::vector<std::string>{returningPort});
}

// The client drops its connection to a peer, and the server answers while
// the client runs late for a period the server began before that: the port
// shows the connection through that period, and until the next begins. Till
// then, two periods after its change was answered, the client takes the
// connection shown for its own drop not shown yet, none of another's.
TEST(JackClientConnections, AConnectionItDroppedThatStillShowsAPeriodLaterIsNoneOfAnothers) {
    Listener peer(named("Shown peer"));
    ASSERT_TRUE(peer.client());
    const std::string peerPort = peer.client()->portName(0);
    const std::string name = named("Shown");
    g_wordsTold = 0;
    g_lateClient = keptName(name);
    struct Restore {
        ~Restore() {
            dropWords();
            g_viewHeld = false;
            g_holdAfterDisconnect = false;
            g_lateClient = "";
        }
    } restore;
    std::string error;
    const auto client = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(client) << error;
    // Before the client stops: it waits for its periods.
    struct LetCyclesGo {
        ~LetCyclesGo() { holdCycles(kGoOn); }
    } letCyclesGo;
    ASSERT_TRUE(connectOnceListed(*client, 0, peerPort));
    ASSERT_TRUE(waitFor([] { return g_wordsTold > 0; })) << "the server never told of the connection";

    {
        const std::lock_guard<std::mutex> hold(g_wordsLock);
        g_holdWords = true;
    }
    holdView(peerPort, true);
    g_holdAfterDisconnect = true;
    ASSERT_TRUE(client->connectOnly(0, ""));
    ASSERT_TRUE(heldAt(kInCycle)) << "the client's cycle was not held as the server answered";
    // The late period ends; the next has not begun.
    holdCycles(kBetweenCycles);
    ASSERT_TRUE(heldAt(kBetweenCycles));
    ASSERT_EQ(client->connections(0), std::vector<std::string>{peerPort});
    EXPECT_TRUE(client->connectionsOfOthers(0).empty()) << "the connection it dropped was taken for another's";

    holdCycles(kGoOn);
    g_viewHeld = false;
    letWordsGo();
    EXPECT_TRUE(waitFor([&] { return client->connections(0).empty(); })) << "the connection was left";
    EXPECT_TRUE(client->connectionsOfOthers(0).empty());
}

// A client with an output, its listener, and a unit that answers on its
// input, connected; the test's stand-ins watch the client (g_lateClient).
struct Sender {
    std::unique_ptr<JackMidi::Client> unit, client;
    std::unique_ptr<Listener> listener;
    int markers = 0;

    explicit Sender(const std::string& what) {
        listener = std::make_unique<Listener>(named(what + " listener"));
        std::string error;
        unit = JackMidi::Client::open(named(what + " unit"), {{"out", JackMidi::Direction::Output}}, {}, error);
        const std::string name = named(what);
        g_lateClient = keptName(name);
        client = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}},
                                        {}, error);
    }
    ~Sender() { g_lateClient = ""; }
    // A marker of its own, each time another.
    std::string marker() { return "\xF0\x7D\x03" + std::to_string(++markers) + "\xF7"; }
    // Connected, and the connection carries events: a marker sent again
    // until heard (a new connection may carry nothing in its first periods).
    bool ready() {
        if (!listener->client() || !unit || !client || !connectOnceListed(*client, 0, listener->client()->portName(0)) ||
            !connectOnceListed(*unit, 0, client->portName(1)))
            return false;
        for (const auto until = std::chrono::steady_clock::now() + kDeadline; std::chrono::steady_clock::now() < until;)
            if (const std::string m = marker(); send(*client, m) && listener->hears(m, 2s)) return true;
        return false;
    }
    // A new marker sent and heard: what was queued before it has gone.
    // A marker lost on its way (a server that goes on without a client late
    // for its period hands on nothing of what it wrote) is sent again,
    // another one.
    bool settled() {
        for (const auto until = std::chrono::steady_clock::now() + kDeadline; std::chrono::steady_clock::now() < until;)
            if (const std::string m = marker(); !send(*client, m) || listener->hears(m, 2s)) return listener->hears(m, 0ms);
        return false;
    }
    // How many cycles of the listener's, of the client's and of the unit's
    // found that the server had run periods without them or run them late:
    // events may have been lost there on their way to the listener or to the
    // client (the unit's answer, which releases an armed message).
    std::size_t periodsMissed() const {
        return listener->client()->periodsMissed() + client->periodsMissed() + unit->periodsMissed();
    }
    // What the listener heard after the last marker, joined (back = 1:
    // between the last two markers).
    std::string wire(int back = 0) {
        std::vector<std::string> windows(1);
        for (const auto& [event, at] : listener->heard()) {
            if (event.rfind("\xF0\x7D\x03", 0) == 0) windows.emplace_back();
            else windows.back() += event;
        }
        return back < int(windows.size()) ? windows[windows.size() - 1 - std::size_t(back)] : std::string();
    }
    // How many events the listener has heard so far, markers among them.
    std::size_t heardSoFar() { return listener->heard().size(); }
    // The events the listener heard from the `from`th on, markers left out,
    // each with the frame time of the period it came in.
    std::vector<std::pair<std::string, jack_nframes_t>> since(std::size_t from) {
        const std::vector<std::pair<std::string, jack_nframes_t>> all = listener->heard();
        std::vector<std::pair<std::string, jack_nframes_t>> window;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].first.rfind("\xF0\x7D\x03", 0) != 0) window.push_back(all[i]);
        return window;
    }
    // The events after the last marker (back = 1: between the last two),
    // each as its size, first byte and period (a new period: "|"), for a
    // failure's message.
    std::string events(int back = 0) {
        std::vector<std::string> windows(1);
        jack_nframes_t period = 0;
        for (const auto& [event, at] : listener->heard()) {
            if (event.rfind("\xF0\x7D\x03", 0) == 0) {
                windows.emplace_back();
                period = at;
                continue;
            }
            windows.back() += (at != period ? " | " : " ") + std::to_string(event.size()) + "@" +
                              std::to_string(static_cast<unsigned char>(event[event.size() > 1 ? 1 : 0]));
            period = at;
        }
        return back < int(windows.size()) ? windows[windows.size() - 1 - std::size_t(back)] : std::string();
    }
};

// A system exclusive message of `size` bytes.
std::string dump(std::size_t size, char fill) {
    std::string m(size, fill);
    m.front() = '\xF0';
    m.back() = '\xF7';
    return m;
}

const std::string kIdentity("\xF0\x7E\x00\x06\x02\xF7", 6);

// What a cycle writes reaches the peer once, whatever the frame time says of
// the cycles around it: it moved on by a period more than the last cycle's
// frames with nothing lost (the JACK server's dummy driver does that now and
// then; the next two cycles find it so, the one the message goes in among
// them), or the next cycle ran in the same period (the frame time stayed).
// PipeWire's JACK runs a late cycle and its next one back to back in the
// same period, hands the peers only what is in the buffer after the second,
// and leaves the first's events in it: there the stand-ins withhold the
// first's output so, and the second must add to it. Each case's message is
// short enough for one event on every server.
TEST(JackClientOutput, WhatACycleWroteGoesOnceWhateverTheFrameTimeSaysOfTheNext) {
    const bool pipeWire = jackkind::pipeWireMajor() >= 0;
    const struct {
        const char* what;
        int jumps;
        SamePeriod samePeriod;
    } cases[] = {
        {"the frame time jumped", 2, kNoSamePeriod},
        {"the next cycle ran in the same period", 0, pipeWire ? kStaysWithheld : kStays},
    };
    constexpr int kAttempts = 3;
    Sender s("Once");
    ASSERT_TRUE(s.ready());
    char id = 'a';
    for (const auto& c : cases) {
        for (int attempt = 1;; ++attempt) {
            const std::string m = std::string("\xF0\x7D\x04") + id++ + "\xF7";
            const int samePeriodsBefore = g_samePeriods;
            const std::size_t missedBefore = s.listener->client()->periodsMissed();
            g_samePeriod = c.samePeriod;
            g_jumps = c.jumps;
            ASSERT_TRUE(send(*s.client, m));
            ASSERT_TRUE(waitFor([&] {
                return g_jumps == 0 && (c.samePeriod == kNoSamePeriod || g_samePeriods > samePeriodsBefore);
            })) << c.what;
            ASSERT_TRUE(s.settled());
            // Lost on its way where the server went on without a client late
            // for its period (on a busy machine): the listener, left out of
            // that period too, marks it; or lost unseen on a server that may.
            if (s.listener->count(m) == 0 &&
                (s.listener->client()->periodsMissed() != missedBefore || jackkind::losesEventsUnseen())) {
                if (attempt < kAttempts) continue;
                GTEST_SKIP() << c.what << ": the message was lost on its way in each of " << kAttempts << " attempts";
            }
            EXPECT_EQ(s.listener->count(m), 1) << c.what << ":" << s.events(1);
            break;
        }
    }
}

// Leaves the stand-ins as they were: no client named, none of its cycles to
// be held, nor to find the frame time jumped or staying.
struct Disturbed {
    ~Disturbed() {
        g_lateClient = "";
        g_heldCycles = 0;
        g_jumps = 0;
        g_samePeriod = kNoSamePeriod;
    }
};

// A numbered message: 12 bytes, or 9,000 (three pieces of at most 4,092
// bytes), its data counting up from its number, so that a message joined
// from two, cut, or holding a piece twice shows.
std::string numbered(int n, bool longOne) {
    std::string m(longOne ? 9000 : 12, '\0');
    m[0] = '\xF0';
    m[1] = '\x7D';
    m[2] = static_cast<char>((n >> 7) & 0x7F);
    m[3] = static_cast<char>(n & 0x7F);
    for (std::size_t i = 4; i + 1 < m.size(); ++i) m[i] = static_cast<char>((n + i) % 0x80);
    m.back() = '\xF7';
    return m;
}

// What an input queue handed over, in order: an event, or a mark where
// events were lost or may have been.
struct Taken {
    bool mark = false;
    std::string bytes;
};

// The system exclusive messages among what was taken, each put together
// from its pieces (a client sends a long one in pieces; PipeWire's JACK 1.x
// hands on every one in pieces of 6 bytes). A mark, or a piece with no head,
// leaves what was under way out.
std::vector<std::string> wholeMessages(const std::vector<Taken>& taken) {
    std::vector<std::string> whole;
    std::string part;
    for (const Taken& t : taken) {
        if (t.mark || t.bytes.empty()) {
            part.clear();
            continue;
        }
        if (static_cast<unsigned char>(t.bytes.front()) == 0xF0) part.clear();
        else if (part.empty()) continue;
        part += t.bytes;
        if (static_cast<unsigned char>(part.back()) == 0xF7) whole.push_back(std::exchange(part, {}));
    }
    return whole;
}

// What a counting peer found among the numbered messages it took (those
// numbered `sent.size()` or more are only markers, not counted as lost):
// the numbers of the whole messages in the order they came, copies of one
// message, messages that came after a newer one, messages lost (and those
// lost with no mark between the messages that came around them), what came
// short of a message sent with no mark where it broke (cut, a piece without
// its head, or one missing a piece), and what came that holds more than a
// message sent (a piece twice, or two messages joined).
struct Count {
    std::vector<int> order;
    int copies = 0, outOfOrder = 0, lost = 0, lostUnmarked = 0, marks = 0;
    std::vector<std::string> unmarkedBreaks, wrong;
};

Count counted(const std::vector<Taken>& taken, const std::vector<std::string>& sent) {
    Count c;
    std::string part;          // the message being put together from its pieces
    bool markedSince = false;  // a mark came since the last whole message
    std::vector<bool> markedBefore;
    std::vector<int> seen;
    for (const Taken& t : taken) {
        if (t.mark) {
            ++c.marks;
            markedSince = true;
            part.clear();  // a message under way there is cut, and was marked
            continue;
        }
        const auto first = static_cast<unsigned char>(t.bytes.front());
        if (first == 0xF0) {
            if (!part.empty())
                c.unmarkedBreaks.push_back("a message cut after " + std::to_string(part.size()) + " bytes by the next");
            part = t.bytes;
        } else if (part.empty()) {
            if (!markedSince)
                c.unmarkedBreaks.push_back("a piece of " + std::to_string(t.bytes.size()) + " bytes with no head");
            continue;
        } else {
            part += t.bytes;
        }
        if (part.back() != '\xF7') continue;
        const std::string whole = std::exchange(part, std::string());
        if (whole.compare(0, 2, "\xF0\x7C") == 0) continue;  // a probe of the connection, not counted
        const int n = whole.size() >= 4 ? (static_cast<unsigned char>(whole[2]) << 7) | whole[3] : -1;
        const std::string* was = n >= 0 && std::size_t(n) < sent.size() ? &sent[std::size_t(n)] : nullptr;
        if (was ? whole != *was : whole.size() != 12) {
            const std::string what = "a message of " + std::to_string(whole.size()) + " bytes, number " +
                                     std::to_string(n) + ", that was never sent";
            if (was && whole.size() < was->size()) c.unmarkedBreaks.push_back(what);
            else c.wrong.push_back(what);
            continue;
        }
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) ++c.copies;
        if (!seen.empty() && n < *std::max_element(seen.begin(), seen.end())) ++c.outOfOrder;
        seen.push_back(n);
        c.order.push_back(n);
        markedBefore.push_back(std::exchange(markedSince, false));
    }
    // Each message not seen was lost between the two that came around it.
    int before = -1;
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        const int n = c.order[i];
        if (n <= before) continue;
        for (int gone = before + 1; gone < n && std::size_t(gone) < sent.size(); ++gone) {
            ++c.lost;
            if (!markedBefore[i]) ++c.lostUnmarked;
        }
        before = n;
    }
    return c;
}

// A peer counts every copy of each message a client sends, and each message
// that comes after a newer one, while the client's cycles now run late (held
// for one to three periods, a few in a row: the server may go on without
// it), now find the frame time jumped with nothing lost (the JACK server's
// dummy driver moves it on so now and then), now are followed by one in the
// same period (the stand-ins withhold the first's output on PipeWire's JACK,
// as that server does). Every message comes once and in order, none joined
// or cut; where the server goes on without a late client (PipeWire's JACK,
// the JACK server run asynchronously), a message may be lost, but only with
// a mark on the peer's input between the messages that came around it
// (PipeWire's JACK 0.3 may also lose one with no sign to either client:
// jackkind::losesEventsUnseen). The JACK server run in step with its
// clients loses nothing.
TEST(JackClientOutput, EveryMessageArrivesOnceAndInOrderWhileItsCyclesRunLate) {
    const bool pipeWire = jackkind::pipeWireMajor() >= 0;
    const bool pieces = jackkind::whyOnlyWholeMessages().empty();
    std::string error;
    const auto peer = JackMidi::Client::open(named("Count peer"), {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(peer) << error;
    const std::string name = named("Count");
    g_wentOnWithoutHeld = false;
    g_lateClient = keptName(name);
    const Disturbed disturbed;
    const auto client = JackMidi::Client::open(name, {{"out", JackMidi::Direction::Output}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*peer, 0, client->portName(0)));
    std::vector<Taken> taken;
    const auto take = [&] {
        peer->receive(
            [&](std::size_t, const unsigned char* bytes, std::size_t size) {
                taken.push_back({false, std::string(reinterpret_cast<const char*>(bytes), size)});
            },
            [&](std::size_t, JackMidi::Loss) { taken.push_back({true, {}}); });
    };
    const auto queue = [&](const std::string& m) {
        return waitFor([&] {
            take();
            return client->send(0, reinterpret_cast<const unsigned char*>(m.data()), m.size());
        });
    };
    // A marker numbered from `from` on, or a probe of the connection (from
    // < 0), sent again until one is taken.
    const auto markerTaken = [&](int from) {
        for (int n = std::max(from, 0); n < std::max(from, 0) + 100; ++n) {
            std::string m = numbered(n, false);
            if (from < 0) m[1] = '\x7C';
            if (!queue(m)) return false;
            if (waitFor(
                    [&] {
                        take();
                        const std::vector<std::string> whole = wholeMessages(taken);
                        return std::any_of(whole.begin(), whole.end(), [&](const std::string& w) {
                            return w.size() == 12 && w[1] == m[1] &&
                                   ((static_cast<unsigned char>(w[2]) << 7) | w[3]) >= std::max(from, 0);
                        });
                    },
                    2s))
                return true;
        }
        return false;
    };
    constexpr int kMessages = 600;
    ASSERT_TRUE(markerTaken(-1)) << "the connection never carried a message";
    taken.clear();

    std::vector<std::string> sent;
    const long period = client->periodMicroseconds();
    int held = 0, jumped = 0, samePeriods = 0;
    for (int n = 0; n < kMessages; ++n) {
        sent.push_back(numbered(n, pieces && n % 10 == 5));
        ASSERT_TRUE(queue(sent.back())) << n;
        if (sent.back().size() > 12) {
            ASSERT_TRUE(waitFor([&] {
                take();
                return !client->queued(0);
            })) << n;
        }
        if (n % 7 != 3 || g_heldCycles != 0 || g_jumps != 0 || g_samePeriod != kNoSamePeriod) continue;
        switch (n / 7 % 3) {
            case 0:
                g_holdMicros = period * (3 + n % 4) / 2;
                g_heldCycles = 1 + n % 3;
                held += 1 + n % 3;
                break;
            case 1:
                g_jumps = 1 + n % 2;
                jumped += 1 + n % 2;
                break;
            default:
                g_samePeriod = pipeWire ? kStaysWithheld : kStays;
                ++samePeriods;
        }
    }
    ASSERT_TRUE(markerTaken(kMessages)) << "no marker came after the messages";

    const Count c = counted(taken, sent);
    std::printf("[  count   ] %d messages sent (%d cycles held, %d jumps, %d in the same period): %d copies, %d out of "
                "order, %d lost (%d with no mark), %d loss marks, %zu cut with no mark, %zu holding more than "
                "was sent\n",
                kMessages, held, jumped, samePeriods, c.copies, c.outOfOrder, c.lost, c.lostUnmarked, c.marks,
                c.unmarkedBreaks.size(), c.wrong.size());
    EXPECT_EQ(c.copies, 0);
    EXPECT_EQ(c.outOfOrder, 0);
    EXPECT_TRUE(c.wrong.empty()) << c.wrong.front();
    if (!jackkind::losesEventsUnseen()) {
        EXPECT_TRUE(c.unmarkedBreaks.empty()) << c.unmarkedBreaks.front();
        EXPECT_EQ(c.lostUnmarked, 0);
    }
    if (!pipeWire && !g_wentOnWithoutHeld) {
        EXPECT_EQ(c.lost, 0) << "the server waits for a late client";
    }
}

// The unit has a select for at least as long as its sender waits between the
// unit's answer to the identity request sent together with the select and
// the dump that follows (0.4 s, as the program waits before a preset's
// dump): the select comes once, before the request, and not again behind
// it. The sender's cycles meanwhile find the frame time jumped at every
// cycle, and in every other attempt run late too (two held, each for one
// and a half periods, as the request goes). A round whose request, answer
// or dump a server that goes on without a late client lost is made again,
// as the program does: PipeWire's JACK 1.x drops what a held cycle wrote
// every time, so there the attempts that hold none bring the dump.
TEST(JackClientOutput, TheUnitHasEachSelectTheSendersWaitBeforeItsDump) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kWait = 400ms;
    struct Heard {
        std::string bytes;
        Clock::time_point at;
    };
    std::mutex lock;
    std::vector<Heard> heard;  // what the unit heard, as it came, each message whole
    std::vector<Taken> piecesHeard;  // the pieces of a message under way
    std::string error;
    const auto unit = JackMidi::Client::open(
        named("Select unit"), {{"in", JackMidi::Direction::Input}, {"out", JackMidi::Direction::Output}},
        [&](std::size_t, const unsigned char* bytes, std::size_t size) {
            const Clock::time_point at = Clock::now();
            const std::lock_guard<std::mutex> hold(lock);
            piecesHeard.push_back({false, std::string(reinterpret_cast<const char*>(bytes), size)});
            std::vector<std::string> whole = wholeMessages(piecesHeard);
            if (whole.empty()) return;
            for (std::string& m : whole) heard.push_back({std::move(m), at});
            piecesHeard.clear();
        },
        error);
    ASSERT_TRUE(unit) << error;
    const std::string name = named("Select");
    g_lateClient = keptName(name);
    const Disturbed disturbed;
    const auto client = JackMidi::Client::open(
        name, {{"out", JackMidi::Direction::Output}, {"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(connectOnceListed(*unit, 0, client->portName(0)));
    ASSERT_TRUE(connectOnceListed(*client, 1, unit->portName(1)));
    const auto heardAny = [&](const std::string& m) {
        const std::lock_guard<std::mutex> hold(lock);
        return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.bytes == m; });
    };
    std::vector<Taken> answers;  // what the client took in
    const auto answered = [&](const std::string& m) {
        client->receive([&](std::size_t, const unsigned char* b, std::size_t n) {
            answers.push_back({false, std::string(reinterpret_cast<const char*>(b), n)});
        });
        const std::vector<std::string> whole = wholeMessages(answers);
        return std::find(whole.begin(), whole.end(), m) != whole.end();
    };
    const long period = client->periodMicroseconds();
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        const std::string select = {'\xF0', '\x7D', '\x10', char(round), '\xF7'};
        const std::string dump = jacktestmsg::dump(85, round);
        bool dumped = false;
        for (int attempt = 0; attempt < 30 && !dumped; ++attempt) {
            const std::string ask = {'\xF0', '\x7E', char(round), char(attempt), '\x06', '\x01', '\xF7'};
            std::string answer = ask;
            answer[5] = '\x02';
            g_jumps = 1 << 30;
            g_holdMicros = period * 3 / 2;
            g_heldCycles = attempt % 2 == 0 ? 2 : 0;
            ASSERT_TRUE(waitFor([&] { return client->sendTogether(0, {select, ask}); }));
            if (!waitFor([&] { return heardAny(ask); }, 2s)) continue;
            const std::string reply(answer);
            ASSERT_TRUE(unit->send(1, reinterpret_cast<const unsigned char*>(reply.data()), reply.size()));
            if (!waitFor([&] { return answered(answer); }, 2s)) continue;
            std::this_thread::sleep_for(kWait);
            ASSERT_TRUE(send(*client, dump));
            dumped = waitFor([&] { return heardAny(dump); }, 2s);
        }
        ASSERT_TRUE(dumped) << "round " << round << ": the dump never came";
        g_jumps = 0;
    }
    // Each dump as the unit heard it, against the last select of its round
    // that came before it.
    const std::lock_guard<std::mutex> hold(lock);
    auto shortest = Clock::duration::max();
    for (auto d = heard.begin(); d != heard.end(); ++d) {
        if (d->bytes.size() != 85) continue;
        const int round = d->bytes[1] - 1;
        const std::string select = {'\xF0', '\x7D', '\x10', char(round), '\xF7'};
        const auto last = std::find_if(std::make_reverse_iterator(d), heard.rend(),
                                       [&](const Heard& h) { return h.bytes == select; });
        ASSERT_NE(last, heard.rend()) << "round " << round << ": a dump with no select before it";
        const auto gap = d->at - last->at;
        shortest = std::min(shortest, gap);
        EXPECT_GE(gap, kWait) << "round " << round << ": the select came "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(gap).count()
                              << " ms before its dump";
    }
    std::printf("[  select  ] the shortest time from a select to its dump: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shortest).count()));
}

// An armed message released while a long message queued before it goes out
// in pieces follows the last piece, ahead of what the owner queued after
// the arming, and the period it goes in holds no more than the period's
// share (16 KiB counted): the last piece fills a period, or leaves room for
// the message queued after the arming. Where the listener or the client
// found that the server ran periods without it or ran it late, a piece or
// the answer may have been lost on its way, as they may where the server
// loses events unseen and fewer bytes came: the attempt is made again, up
// to five times.
TEST(JackClientArmed, ReleasedWhileALongMessageGoesItFollowsTheLastPieceAheadOfWhatCameAfter) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kPiece = 4092, kShare = 16384;
    constexpr int kAttempts = 5;
    const std::size_t lastPieces[] = {kPiece, 100};
    Sender s("Order");
    ASSERT_TRUE(s.ready());
    const std::string armed = dump(1000, '\x22'), after = dump(500, '\x33');
    for (const std::size_t lastPiece : lastPieces) {
        for (int attempt = 1;; ++attempt) {
            g_mostCountedInACycle = 0;
            const std::size_t missedBefore = s.periodsMissed();
            // About a second of periods: the answer comes while it goes.
            const std::string longDump = dump(49 * kPiece + lastPiece, '\x11');
            ASSERT_TRUE(send(*s.client, longDump));
            ASSERT_TRUE(s.client->arm(0, {armed}, jacktestmsg::identityLikeAnswer()));
            ASSERT_TRUE(send(*s.unit, kIdentity));
            ASSERT_TRUE(send(*s.client, after));
            // Everything came, or events may have been lost on their way
            // (the answer to the client, or what it sent to the listener):
            // then a marker after them shows what came.
            ASSERT_TRUE(waitFor([&] {
                return s.wire().size() >= longDump.size() + armed.size() + after.size() ||
                       s.periodsMissed() != missedBefore;
            })) << lastPiece << ": " << s.wire().size() << " bytes came";
            ASSERT_TRUE(s.settled());
            const bool disarmed = s.client->disarm();
            const std::string wire = s.wire(1), events = s.events(1);
            const bool fewer = wire.size() < longDump.size() + armed.size() + after.size() &&
                               jackkind::losesEventsUnseen();
            if (wire != longDump + armed + after && (s.periodsMissed() != missedBefore || fewer)) {
                if (attempt < kAttempts) continue;
                GTEST_SKIP() << "events were lost on their way in each of " << kAttempts << " attempts";
            }
            EXPECT_TRUE(wire == longDump + armed + after)
                << lastPiece << ": the armed message came " << wire.find(armed) << " bytes in, the one after it "
                << wire.find(after) << ";" << events;
            EXPECT_LE(g_mostCountedInACycle, kShare) << lastPiece << ":" << events;
            EXPECT_TRUE(disarmed);
            break;
        }
    }
}

// The events a message of `size` bytes goes in, one after the other: pieces
// of 4,092 bytes (what an event carries), the last one shorter.
std::vector<std::string> piecesOf(const std::string& m) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < m.size(); at += 4092) pieces.push_back(m.substr(at, 4092));
    return pieces;
}

// How a window of events that should have been `wanted` (whole events, in
// order) came: whether each event that came is one of them, in order, once
// (a server may lose whole events on their way, never more); whether all
// came; and whether the last two came in one period. `described` lists what came (the
// size and second byte of each event, "|" where a new period began), for a
// failure's message.
struct Window {
    bool inOrder = true, whole = false, lastTwoInOnePeriod = false;
    std::string described;

    Window(const std::vector<std::pair<std::string, jack_nframes_t>>& came, const std::vector<std::string>& wanted) {
        std::size_t next = 0;
        for (const auto& [event, at] : came) {
            while (next < wanted.size() && wanted[next] != event) ++next;
            if (next == wanted.size()) inOrder = false;
            else ++next;
        }
        whole = inOrder && came.size() == wanted.size();
        if (whole && wanted.size() >= 2) lastTwoInOnePeriod = came[came.size() - 2].second == came.back().second;
        jack_nframes_t period = 0;
        for (const auto& [event, at] : came) {
            described += (&event != &came.front().first && at != period ? " | " : " ") + std::to_string(event.size()) +
                         "@" + std::to_string(static_cast<unsigned char>(event[event.size() > 1 ? 1 : 0]));
            period = at;
        }
    }

    // Why the attempt that came so is made again, for a failure's message:
    // where the server may lose events on their way (PipeWire's JACK) and
    // fewer came, or where that server handed them on in two periods and the
    // client or the listener found that it ran periods without them
    // (`marked`: a late cycle's events handed on with the next's). Empty
    // where the attempt is judged as it came.
    std::string madeAgainBecause(bool marked) const {
        if (whole && lastTwoInOnePeriod) return {};
        const bool lost = !whole && jackkind::losesEventsUnseen();
        const bool split = whole && marked && jackkind::pipeWireMajor() >= 0;
        if (!lost && !split) return {};
        return "\n  " + std::string(whole ? "in two periods" : "events lost") + (marked ? ", periods missed" : "") + ":" +
               described;
    }
};

// Several armed messages go as events of their own, in order, in one period:
// right away, or, where the last piece of a long message queued before them
// leaves room in its period for the first alone, both in the next.
TEST(JackClientArmed, SeveralArmedMessagesGoInOrderInOnePeriod) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kPiece = 4092;
    const std::string select = dump(100, '\x44'), request = dump(200, '\x55');
    // The long message before the arming (0: none); its last piece counts
    // 15,200 of the period's 16,384, which leaves room for the select's 408
    // but not for the request's 816 more.
    const std::size_t before[] = {0, 49 * kPiece + 3800};
    // Where the server may lose events on their way (PipeWire's JACK: the
    // answer to the client, or what it sent), or hand them on in two periods
    // (Window::madeAgainBecause), the attempt is made again, until the
    // deadline.
    const bool mayLose = jackkind::losesEventsUnseen();
    Sender s("Several");
    ASSERT_TRUE(s.ready());
    for (const std::size_t size : before) {
        const std::string longDump = size ? dump(size, '\x11') : std::string();
        std::vector<std::string> wanted = piecesOf(longDump);
        wanted.push_back(select);
        wanted.push_back(request);
        std::string seen;  // what the attempts made again found, for a failure's message
        bool judged = false;
        for (const auto until = std::chrono::steady_clock::now() + kDeadline;
             !judged && std::chrono::steady_clock::now() < until;) {
            const std::size_t from = s.heardSoFar(), missedBefore = s.periodsMissed();
            if (size) {
                ASSERT_TRUE(send(*s.client, longDump));
            }
            // (Armed again once the process call that may still read the ones
            // taken back unreleased has ended.)
            ASSERT_TRUE(waitFor([&] { return s.client->arm(0, {select, request}, jacktestmsg::identityLikeAnswer()); }));
            ASSERT_TRUE(send(*s.unit, kIdentity));
            // Released by the answer, they follow the long message within a
            // period or two; where the server may have lost the answer, they
            // are waited for a while after the long message has gone.
            ASSERT_TRUE(waitFor([&] { return !s.client->queued(0); })) << size;
            const bool left = waitFor(
                [&] {
                    const auto heard = s.since(from);
                    return std::any_of(heard.begin(), heard.end(), [&](const auto& e) { return e.first == request; });
                },
                mayLose ? 2s : kDeadline);
            const bool released = s.client->disarm();
            ASSERT_TRUE(s.settled()) << size;
            const Window w(s.since(from), wanted);
            const bool marked = s.periodsMissed() != missedBefore;
            ASSERT_TRUE(w.inOrder) << size << ": not the events sent, in order, once:" << w.described;
            if (const std::string again = w.madeAgainBecause(marked); !again.empty()) {
                seen += again;
                continue;
            }
            if (w.whole && w.lastTwoInOnePeriod) {
                EXPECT_TRUE(released) << size;
                judged = true;
                continue;
            }
            EXPECT_TRUE(left) << size << ": the armed messages never left" << seen;
            EXPECT_TRUE(w.whole) << size << ":" << w.described << seen;
            EXPECT_TRUE(w.lastTwoInOnePeriod) << size << ": in two periods:" << w.described << seen;
            judged = true;
        }
        toldAgain(seen);
        EXPECT_TRUE(judged) << size << ": no attempt within the deadline in which nothing was lost:" << seen;
    }
}

// A system exclusive answer in pieces across cycles the server ran without
// the client (or a jump of the frame time with nothing lost) still releases
// the armed message once its last piece came.
TEST(JackClientArmed, AnAnswerInPiecesAcrossMissedCyclesStillReleasesIt) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    Sender s("Across");
    ASSERT_TRUE(s.ready());
    const std::string armed = "\xF0\x66\xF7";
    ASSERT_TRUE(s.client->arm(0, {armed}, jacktestmsg::identityLikeAnswer()));
    const std::string head("\xF0\x7E\x00\x06", 4), tail("\x02\x01\xF7", 3);
    ASSERT_TRUE(send(*s.unit, head));
    std::string taken;
    ASSERT_TRUE(waitFor([&] {
        s.client->receive([&](std::size_t, const unsigned char* b, std::size_t n) { taken.append(reinterpret_cast<const char*>(b), n); });
        return taken == head;
    }));
    const std::size_t missedBefore = s.client->periodsMissed();
    g_framesRunWithout += jack_nframes_t(1) << 16;
    ASSERT_TRUE(waitFor([&] { return s.client->periodsMissed() > missedBefore; }));
    ASSERT_TRUE(send(*s.unit, tail));
    EXPECT_TRUE(s.listener->hears(armed)) << "the armed message never left";
    EXPECT_TRUE(s.client->disarm());
}

// The answer comes while a long message queued after the arming goes out in
// pieces: the armed message waits for the last piece, and never goes
// between two. The test's stand-ins put the answer in in the cycle right
// after the one that wrote the first piece, and keep what the client writes.
TEST(JackClientArmed, ReleasedWhileAMessageQueuedAfterTheArmingGoesItFollowsTheLastPiece) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    constexpr std::size_t kPiece = 4092;
    Sender s("Between");
    struct Restore {
        ~Restore() {
            g_inject = nullptr;
            g_keepWrites = false;
        }
    } restore;
    ASSERT_TRUE(s.ready());
    const std::string armed = dump(1000, '\x22'), longDump = dump(2 * kPiece + 100, '\x11');
    const std::string lastPiece = longDump.substr(2 * kPiece);
    {
        const std::lock_guard<std::mutex> hold(g_writesLock);
        g_writes.clear();
    }
    g_keepWrites = true;
    ASSERT_TRUE(s.client->arm(0, {armed}, jacktestmsg::identityLikeAnswer()));
    const int before = inject({{kIdentity}, false, kPiece});
    ASSERT_TRUE(send(*s.client, longDump));
    ASSERT_TRUE(injected(before)) << "the answer was never put in";
    // What the client wrote, as it wrote it (a late cycle's events may be
    // written twice).
    std::vector<std::string> written;
    const auto wrote = [&](const std::string& m) { return std::find(written.begin(), written.end(), m) - written.begin(); };
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard<std::mutex> hold(g_writesLock);
        written = g_writes;
        return wrote(armed) < long(written.size()) && wrote(lastPiece) < long(written.size());
    })) << "the armed message or the long message's last piece was never written";
    std::string order;
    for (const std::string& e : written) order += " " + std::to_string(e.size());
    EXPECT_GT(wrote(armed), wrote(lastPiece)) << "the armed message was written between two pieces; the sizes written:"
                                              << order;
    EXPECT_TRUE(s.client->disarm());
}

// Messages sent together go in one period: where the last piece of a long
// message before them leaves room for the first alone, both go in the next.
// An empty list, or an empty message in it, is refused. Where the server may
// lose events on their way or hand them on in two periods
// (Window::madeAgainBecause), the attempt is made again, until the deadline.
TEST(JackClientOutput, MessagesSentTogetherGoInOnePeriod) {
    if (const std::string why = jackkind::whyOnlyWholeMessages(); !why.empty()) GTEST_SKIP() << why;
    Sender s("Together");
    ASSERT_TRUE(s.ready());
    EXPECT_FALSE(s.client->sendTogether(0, {}));
    EXPECT_FALSE(s.client->sendTogether(0, {"\xF0\x01\xF7", ""}));
    // Its second piece counts 12,000 of the period's 16,384: room for 600
    // bytes (2,400), not for 1,200.
    const std::string longDump = dump(4092 + 3000, '\x11'), first = dump(600, '\x44'), second = dump(600, '\x55');
    std::vector<std::string> wanted = piecesOf(longDump);
    wanted.push_back(first);
    wanted.push_back(second);
    std::string seen;  // what the attempts made again found, for a failure's message
    bool judged = false;
    for (const auto until = std::chrono::steady_clock::now() + kDeadline;
         !judged && std::chrono::steady_clock::now() < until;) {
        const std::size_t from = s.heardSoFar(), missedBefore = s.periodsMissed();
        ASSERT_TRUE(send(*s.client, longDump));
        ASSERT_TRUE(waitFor([&] { return s.client->sendTogether(0, {first, second}); }));
        // A marker queued behind them: they have gone once it is heard.
        ASSERT_TRUE(s.settled());
        const Window w(s.since(from), wanted);
        const bool marked = s.periodsMissed() != missedBefore;
        ASSERT_TRUE(w.inOrder) << "not the events sent, in order, once:" << w.described;
        if (const std::string again = w.madeAgainBecause(marked); !again.empty()) {
            seen += again;
            continue;
        }
        judged = true;
        if (w.whole && w.lastTwoInOnePeriod) continue;
        EXPECT_TRUE(w.whole) << w.described << seen;
        EXPECT_TRUE(w.lastTwoInOnePeriod) << "sent together, they went in two periods:" << w.described << seen;
    }
    toldAgain(seen);
    EXPECT_TRUE(judged) << "no attempt within the deadline in which nothing was lost:" << seen;
}

}  // namespace
