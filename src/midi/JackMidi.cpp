#include "midi/JackMidi.h"

#include "midi/ByteRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace JackMidi {

namespace {

// An output's queue: each message as its size (4 bytes) and its bytes.
struct OutQueue {
    ByteRing ring{Client::kQueueBytes};
    // The process thread's: bytes of the message begun that are still to go.
    std::size_t left = 0;
};

// The input queue: each event as its size (4 bytes), its port (1 byte) and
// its bytes. A head of size 0 with no bytes marks a loss: events of that
// port were dropped there, as the queue had no room for them. Room for one
// such mark per port is kept free whenever an event goes in, so the mark
// always goes in at the very place of the loss.
constexpr std::size_t kEventHead = 5;

// How long the stop waits for a period that does not come (a stalled server)
// before it goes on without it: a little longer than a JACK server itself
// waits for a period before it gives up on a client (ten times the client
// timeout, 5 s by default), so that a period that is only late (a busy
// machine, a server waiting for another client) is not given up on.
constexpr auto kStalled = std::chrono::seconds(6);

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

// Writes the queued messages into an output's buffer for this period: each
// whole, in order, as long as they fit; a message larger than a whole
// period's buffer goes in pieces, one a period.
void writeQueued(OutQueue& q, void* buffer) {
    bool wrote = false;
    for (;;) {
        if (q.left == 0) {
            uint32_t size = 0;
            if (q.ring.readable() < sizeof size) return;
            q.ring.read(reinterpret_cast<unsigned char*>(&size), sizeof size);
            q.left = size;
            if (size == 0) continue;
        }
        const std::size_t room = jack_midi_max_event_size(buffer);
        std::size_t n = q.left;
        if (n > room) {
            if (wrote || room == 0) return;  // whole in the next period
            n = room;                         // larger than a whole period's buffer
        }
        jack_midi_data_t* to = jack_midi_event_reserve(buffer, 0, n);
        if (!to) return;
        q.ring.read(to, n);
        q.left -= n;
        wrote = true;
    }
}

}  // namespace

struct Client::Shared {
    std::vector<Port> ports;
    Receive receive;
    // The input queue (clients with inputs and no receive function), and the
    // events it had no room for.
    std::unique_ptr<ByteRing> in;
    std::atomic<std::size_t> dropped{0};
    // The process thread's: for each port, whether the queue's last word on
    // it is a loss mark (no event of it has gone in since).
    std::vector<unsigned char> lossMarked;
    // The gate: while it is shut the process thread only clears the outputs.
    std::atomic<bool> open{true};
    // The process calls under way; the periods run, and those run with the
    // gate shut.
    std::atomic<int> inside{0};
    std::atomic<unsigned long> periods{0};
    std::atomic<unsigned long> shutPeriods{0};
    // Set by libjack's thread once the server has gone.
    std::atomic<bool> gone{false};

    // The client's process thread, once a period. Every output's buffer is
    // cleared, whatever the gate says: the server hands a peer what the
    // buffer holds, last period's events included.
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Shared*>(arg);
        struct Inside {
            std::atomic<int>& count;
            explicit Inside(std::atomic<int>& c) : count(c) { ++count; }
            ~Inside() { --count; }
        } inside(self->inside);
        const bool open = self->open.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < self->ports.size(); ++i) {
            Port& p = self->ports[i];
            void* buffer = jack_port_get_buffer(p.port, frames);
            if (!buffer) continue;
            if (p.direction == Direction::Output) {
                jack_midi_clear_buffer(buffer);
                if (open) writeQueued(*p.queue, buffer);
                continue;
            }
            if (open) takeEvents(*self, i, buffer);
        }
        if (!open) self->shutPeriods.fetch_add(1, std::memory_order_release);
        self->periods.fetch_add(1, std::memory_order_release);
        return 0;
    }

    // An input's events of this period, to the receive function or into the
    // input queue.
    static void takeEvents(Shared& self, std::size_t port, void* buffer) {
        const jack_nframes_t events = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, e) != 0 || event.size == 0) continue;
            if (self.receive) {
                self.receive(port, event.buffer, event.size);
                continue;
            }
            if (!self.in) continue;
            unsigned char head[kEventHead];
            const auto size = static_cast<uint32_t>(event.size);
            std::memcpy(head, &size, sizeof size);
            head[4] = static_cast<unsigned char>(port);
            if (self.in->write(head, sizeof head, event.buffer, event.size, kEventHead * self.ports.size())) {
                self.lossMarked[port] = 0;
                continue;
            }
            self.dropped.fetch_add(1, std::memory_order_relaxed);
            // One mark for a run of lost events: nothing of the port came
            // between them.
            if (self.lossMarked[port]) continue;
            std::memset(head, 0, sizeof(uint32_t));
            if (self.in->write(head, sizeof head, nullptr, 0)) self.lossMarked[port] = 1;
        }
    }

    // libjack's thread, once the server has gone.
    static void serverShutDown(jack_status_t, const char*, void* arg) {
        static_cast<Shared*>(arg)->gone.store(true, std::memory_order_release);
    }
};

std::unique_ptr<Client> Client::open(const std::string& name, const std::vector<PortSpec>& ports, Receive receive,
                                     std::string& error) {
    KeepComplaints complaints;
    std::unique_ptr<Client> c(new Client);
    jack_status_t status{};
    c->client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!c->client_) {
        error = (status & JackServerFailed) ? "no JACK server is running" : "the JACK server refused the client";
        return nullptr;
    }
    c->shared_ = new Shared;
    c->shared_->receive = std::move(receive);
    c->chosen_.resize(ports.size());
    c->dropped_.resize(ports.size());
    for (const PortSpec& wanted : ports) {
        Port p;
        p.direction = wanted.direction;
        p.port = jack_port_register(c->client_, wanted.name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                    wanted.direction == Direction::Input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!p.port) {
            error = "the JACK server refused the port \"" + wanted.name + "\"";
            return nullptr;
        }
        if (wanted.direction == Direction::Output) p.queue = std::make_unique<OutQueue>();
        else if (!c->shared_->receive && !c->shared_->in) c->shared_->in = std::make_unique<ByteRing>(kQueueBytes);
        c->shared_->ports.push_back(std::move(p));
    }
    c->shared_->lossMarked.assign(ports.size(), 0);
    jack_on_info_shutdown(c->client_, &Shared::serverShutDown, c->shared_);
    if (jack_set_process_callback(c->client_, &Shared::process, c->shared_) != 0 || jack_activate(c->client_) != 0) {
        error = "the JACK server did not start the client";
        return nullptr;
    }
    c->active_ = true;
    return c;
}

bool Client::waitWhilePeriodsRun(const std::function<bool()>& done) const {
    using Clock = std::chrono::steady_clock;
    // Only the time this thread was there to look counts towards a stall: a
    // machine too busy to run it for a while (nor, then, the process thread)
    // has no stalled server.
    constexpr auto kLook = std::chrono::milliseconds(20);
    unsigned long seen = shared_->periods.load(std::memory_order_acquire);
    Clock::duration waited{0};
    Clock::time_point last = Clock::now();
    while (!done()) {
        if (shared_->gone.load(std::memory_order_acquire)) return false;
        const Clock::time_point now = Clock::now();
        waited += std::min<Clock::duration>(now - last, kLook);
        last = now;
        const unsigned long periods = shared_->periods.load(std::memory_order_acquire);
        if (periods != seen) {
            seen = periods;
            waited = Clock::duration{0};
        } else if (waited > kStalled) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

Client::~Client() {
    KeepComplaints complaints;
    if (active_) {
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
        if (running)
            waitWhilePeriodsRun([&] { return shared_->shutPeriods.load(std::memory_order_acquire) != shutBefore; });
        // A call under way is waited for whatever it takes, unless the
        // server has gone (its thread may never come back then).
        const auto stillIn = std::chrono::steady_clock::now();
        while (shared_->inside.load() != 0 &&
               !(shared_->gone && std::chrono::steady_clock::now() - stillIn > kStalled))
            std::this_thread::yield();
    }
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    delete shared_;
}

std::string Client::name() const { return jack_get_client_name(client_); }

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
    if (const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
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
    KeepComplaints complaints;
    std::string& chosen = chosen_[port];
    std::vector<std::string>& dropped = dropped_[port];
    if (!chosen.empty() && chosen != peer) {
        join(port, chosen, false);
        dropped.push_back(chosen);
    }
    chosen.clear();
    if (peer.empty()) return true;
    // The server is asked for the connection whatever the port shows: it
    // shows a change only from its next period on, so a peer dropped a
    // moment ago may still show. The server, which knows what it is about to
    // run, says EEXIST when the connection is there.
    const int rc = join(port, peer, true);
    if (rc != 0 && rc != EEXIST) return false;
    chosen = peer;
    dropped.erase(std::remove(dropped.begin(), dropped.end(), peer), dropped.end());
    return true;
}

std::vector<std::string> Client::connectionsOfOthers(std::size_t port) const {
    std::vector<std::string> list = connections(port);
    if (port >= chosen_.size()) return list;
    const auto ours = [&](const std::string& other) {
        return other == chosen_[port] ||
               std::find(dropped_[port].begin(), dropped_[port].end(), other) != dropped_[port].end();
    };
    list.erase(std::remove_if(list.begin(), list.end(), ours), list.end());
    return list;
}

bool Client::patch(std::size_t port, const std::string& peer) {
    if (port >= shared_->ports.size() || peer.empty()) return false;
    KeepComplaints complaints;
    const int rc = join(port, peer, true);
    return rc == 0 || rc == EEXIST;
}

int Client::join(std::size_t port, const std::string& other, bool on) {
    const Port& p = shared_->ports[port];
    const std::string mine = jack_port_name(p.port);
    const bool output = p.direction == Direction::Output;
    const char* from = output ? mine.c_str() : other.c_str();
    const char* to = output ? other.c_str() : mine.c_str();
    return on ? jack_connect(client_, from, to) : jack_disconnect(client_, from, to);
}

bool Client::send(std::size_t port, const unsigned char* bytes, std::size_t size) {
    if (port >= shared_->ports.size() || size == 0 || size > UINT32_MAX || serverGone()) return false;
    OutQueue* q = shared_->ports[port].queue.get();
    if (!q) return false;
    const auto n = static_cast<uint32_t>(size);
    return q->ring.write(reinterpret_cast<const unsigned char*>(&n), sizeof n, bytes, size);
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
        if (size == 0) {  // a loss mark
            if (lost) lost(head[4]);
            continue;
        }
        event_.resize(size);
        ring.read(event_.data(), size);
        take(head[4], event_.data(), size);
        ++taken;
    }
    return taken;
}

std::size_t Client::droppedEvents() const { return shared_->dropped.load(std::memory_order_relaxed); }

bool Client::serverGone() const { return shared_->gone.load(std::memory_order_acquire); }

long Client::periodMicroseconds() const {
    const jack_nframes_t rate = jack_get_sample_rate(client_);
    return rate ? static_cast<long>(jack_get_buffer_size(client_) * 1000000LL / rate) : 0;
}

}  // namespace JackMidi
