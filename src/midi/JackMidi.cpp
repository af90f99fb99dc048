#include "midi/JackMidi.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace JackMidi {

namespace {

// A queue of bytes between one writer thread and one reader thread, without
// a lock: each side moves only its own count, and the other reads it.
class ByteRing {
public:
    explicit ByteRing(std::size_t capacity) : bytes_(capacity) {}

    // Writer: the head and the body, both or neither.
    bool write(const unsigned char* head, std::size_t headSize, const unsigned char* body, std::size_t bodySize) {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t used = w - read_.load(std::memory_order_acquire);
        if (bytes_.size() - used < headSize + bodySize) return false;
        copyIn(w, head, headSize);
        copyIn(w + headSize, body, bodySize);
        written_.store(w + headSize + bodySize, std::memory_order_release);
        return true;
    }

    // Reader.
    std::size_t readable() const {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    void read(unsigned char* to, std::size_t n) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t at = r % bytes_.size();
        const std::size_t first = std::min(n, bytes_.size() - at);
        std::memcpy(to, bytes_.data() + at, first);
        std::memcpy(to + first, bytes_.data(), n - first);
        read_.store(r + n, std::memory_order_release);
    }

private:
    void copyIn(std::size_t position, const unsigned char* from, std::size_t n) {
        const std::size_t at = position % bytes_.size();
        const std::size_t first = std::min(n, bytes_.size() - at);
        std::memcpy(bytes_.data() + at, from, first);
        std::memcpy(bytes_.data(), from + first, n - first);
    }

    std::vector<unsigned char> bytes_;
    std::atomic<std::size_t> written_{0};  // bytes written so far (the writer's)
    std::atomic<std::size_t> read_{0};     // bytes read so far (the reader's)
};

// An output's queue: each message as its size (4 bytes) and its bytes.
struct OutQueue {
    ByteRing ring{Client::kQueueBytes};
    // The process thread's: bytes of the message begun that are still to go.
    std::size_t left = 0;
};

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
    // The receive function's gate, and the process cycles past its counter.
    std::atomic<bool> open{true};
    std::atomic<int> inside{0};

    // The client's process thread, once a period.
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Shared*>(arg);
        struct Inside {
            std::atomic<int>& count;
            explicit Inside(std::atomic<int>& c) : count(c) { ++count; }
            ~Inside() { --count; }
        } inside(self->inside);
        if (!self->open) return 0;
        for (std::size_t i = 0; i < self->ports.size(); ++i) {
            Port& p = self->ports[i];
            void* buffer = jack_port_get_buffer(p.port, frames);
            if (!buffer) continue;
            if (p.direction == Direction::Output) {
                jack_midi_clear_buffer(buffer);
                writeQueued(*p.queue, buffer);
                continue;
            }
            const jack_nframes_t events = jack_midi_get_event_count(buffer);
            for (jack_nframes_t e = 0; e < events; ++e) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, e) == 0 && event.size > 0 && self->receive)
                    self->receive(i, event.buffer, event.size);
            }
        }
        return 0;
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
    c->joined_.resize(ports.size());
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
        c->shared_->ports.push_back(std::move(p));
    }
    if (jack_set_process_callback(c->client_, &Shared::process, c->shared_) != 0 || jack_activate(c->client_) != 0) {
        error = "the JACK server did not start the client";
        return nullptr;
    }
    return c;
}

Client::~Client() {
    KeepComplaints complaints;
    if (shared_) {
        shared_->open = false;
        while (shared_->inside.load() != 0) std::this_thread::yield();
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
    const Port& p = shared_->ports[port];
    const std::string mine = jack_port_name(p.port);
    const bool output = p.direction == Direction::Output;
    const auto join = [&](const std::string& other, bool on) {
        const char* from = output ? mine.c_str() : other.c_str();
        const char* to = output ? other.c_str() : mine.c_str();
        return on ? jack_connect(client_, from, to) : jack_disconnect(client_, from, to);
    };
    // What the server shows may lag behind a change made a moment ago (it
    // takes effect in a later cycle): the connections made here count too.
    // So may a connection shown that was dropped a moment ago: the server,
    // which knows what it is about to run, is asked for the connection
    // whatever is shown, and says EEXIST when it is there.
    std::set<std::string> now(joined_[port].begin(), joined_[port].end());
    for (std::string& other : connections(port)) now.insert(std::move(other));
    for (const std::string& other : now)
        if (other != peer) join(other, false);
    joined_[port].clear();
    if (peer.empty()) return true;
    const int rc = join(peer, true);
    if (rc != 0 && rc != EEXIST) return false;
    joined_[port].push_back(peer);
    return true;
}

bool Client::send(std::size_t port, const unsigned char* bytes, std::size_t size) {
    if (port >= shared_->ports.size() || size == 0 || size > UINT32_MAX) return false;
    OutQueue* q = shared_->ports[port].queue.get();
    if (!q) return false;
    const auto n = static_cast<uint32_t>(size);
    return q->ring.write(reinterpret_cast<const unsigned char*>(&n), sizeof n, bytes, size);
}

}  // namespace JackMidi
