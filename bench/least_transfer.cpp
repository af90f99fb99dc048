// kcube-least-transfer: the least a JACK client must spend on a bank
// transfer with the unit, made the way KuvoCubeSE makes it, measured beside
// the program by bench/transfers_din_pace.sh; what the program takes above
// it is its own.
//
// One JACK client with a MIDI output and input connected to the unit
// emulator's ports. Everything happens in its process callback: for each
// preset it sends the identity request (behind the item's select, when it
// writes) and, in the period the reply comes in, the item's request; in the
// period the item's answer comes in, the next item's identity request.
// - receive: the request is 05 01 n (user preset n), answered by its 85-byte
//   dump;
// - transmit: the select 09 01 n goes right before the identity request, in
//   the same period; the request is the dump written into the slot, 400 ms
//   after the reply came, answered by the write acknowledgement (11); once
//   all are written, each is read back as a receive asks for it.
//
// usage: kcube-least-transfer receive|transmit UNIT_FRAGMENT [SEED]
//   UNIT_FRAGMENT: a text in the name of the emulator's ports; SEED: the
//   emulator's seed, whose factory bank the transmit writes (as the
//   benchmark has the program write it).
// Prints the seconds the transfer took, from the first identity request
// queued to the last answer taken, and exits 0; 1 when it did not end
// within 10 minutes.
#include "Unit.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPresets = 100;
constexpr double kWriteGapSeconds = 0.4;

enum class Stage { Start, Identity, Gap, Answer, Done };

struct Transfer {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    bool transmit = false;
    // Every message, made before the client runs.
    std::string identity;
    std::array<std::string, kPresets> requests, selects, dumps;

    // The process thread's.
    Stage stage = Stage::Start;
    bool readingBack = false;
    int n = 0;
    jack_nframes_t gapEnds = 0;
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::atomic<jack_time_t> endedAt{0};
};

bool isIdentityReply(const jack_midi_event_t& e) {
    return e.size > 10 && e.buffer[0] == 0xF0 && e.buffer[1] == 0x7E && e.buffer[3] == 0x06 && e.buffer[4] == 0x02 &&
           e.buffer[10] == 0x02;
}
bool isCommand(const jack_midi_event_t& e, unsigned char command) {
    return e.size > 8 && e.buffer[0] == 0xF0 && e.buffer[8] == command;
}

void put(void* buffer, const std::string& m) {
    if (jack_midi_data_t* to = jack_midi_event_reserve(buffer, 0, m.size())) std::memcpy(to, m.data(), m.size());
}

int process(jack_nframes_t frames, void* arg) {
    auto& t = *static_cast<Transfer*>(arg);
    void* out = jack_port_get_buffer(t.out, frames);
    void* in = jack_port_get_buffer(t.in, frames);
    jack_midi_clear_buffer(out);
    if (!t.go.load(std::memory_order_acquire) || t.stage == Stage::Done) return 0;
    const auto beginItem = [&] {
        if (t.transmit && !t.readingBack) put(out, t.selects[std::size_t(t.n)]);
        put(out, t.identity);
        t.stage = Stage::Identity;
    };
    const auto finishItem = [&] {
        if (++t.n < kPresets) {
            beginItem();
            return;
        }
        if (t.transmit && !t.readingBack) {
            t.readingBack = true;
            t.n = 0;
            put(out, t.identity);
            t.stage = Stage::Identity;
            return;
        }
        t.stage = Stage::Done;
        t.endedAt.store(jack_get_time(), std::memory_order_relaxed);
        t.done.store(true, std::memory_order_release);
    };
    if (t.stage == Stage::Start) beginItem();
    const bool writing = t.transmit && !t.readingBack;
    const jack_nframes_t events = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < events; ++i) {
        jack_midi_event_t e;
        if (jack_midi_event_get(&e, in, i) != 0) continue;
        if (t.stage == Stage::Identity && isIdentityReply(e)) {
            if (writing) {
                t.gapEnds = jack_last_frame_time(t.client) +
                            static_cast<jack_nframes_t>(kWriteGapSeconds * jack_get_sample_rate(t.client));
                t.stage = Stage::Gap;
            } else {
                put(out, t.requests[std::size_t(t.n)]);
                t.stage = Stage::Answer;
            }
        } else if (t.stage == Stage::Answer && !writing && e.size == 85 && isCommand(e, 0x02)) {
            finishItem();
        } else if (t.stage == Stage::Answer && writing && isCommand(e, 0x11)) {
            finishItem();
        }
    }
    if (t.stage == Stage::Gap && static_cast<int32_t>(jack_last_frame_time(t.client) - t.gapEnds) >= 0) {
        put(out, t.dumps[std::size_t(t.n)]);
        t.stage = Stage::Answer;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::string(argv[1]) != "receive" && std::string(argv[1]) != "transmit")) {
        std::fprintf(stderr, "usage: kcube-least-transfer receive|transmit UNIT_FRAGMENT [SEED]\n");
        return 2;
    }
    static Transfer t;
    t.transmit = std::string(argv[1]) == "transmit";
    const std::string fragment = argv[2];
    const unitsim::Unit unit(argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 1);
    t.identity = unitsim::msg::identityRequest();
    for (int i = 0; i < kPresets; ++i) {
        t.requests[std::size_t(i)] = unitsim::msg::requestStoredPreset(unitsim::User, i);
        t.selects[std::size_t(i)] = unitsim::msg::selectPreset(unitsim::User, i);
        t.dumps[std::size_t(i)] = unitsim::msg::presetDump(0x02, unit.preset(unitsim::Factory, i));
    }

    jack_status_t status{};
    t.client = jack_client_open("kcube-least-transfer", JackNoStartServer, &status);
    if (!t.client) {
        std::fprintf(stderr, "kcube-least-transfer: no JACK server\n");
        return 1;
    }
    t.out = jack_port_register(t.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    t.in = jack_port_register(t.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!t.out || !t.in || jack_set_process_callback(t.client, &process, &t) != 0 || jack_activate(t.client) != 0) {
        std::fprintf(stderr, "kcube-least-transfer: the JACK server refused the client\n");
        return 1;
    }
    bool joined[2] = {false, false};
    for (const unsigned long flags : {JackPortIsInput, JackPortIsOutput}) {
        const char** names = jack_get_ports(t.client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        for (const char** p = names; p && *p; ++p) {
            if (std::string(*p).find(fragment) == std::string::npos) continue;
            if (flags == JackPortIsInput) joined[0] = jack_connect(t.client, jack_port_name(t.out), *p) == 0;
            else joined[1] = jack_connect(t.client, *p, jack_port_name(t.in)) == 0;
            break;
        }
        if (names) jack_free(names);
    }
    if (!joined[0] || !joined[1]) {
        std::fprintf(stderr, "kcube-least-transfer: no ports named with \"%s\"\n", fragment.c_str());
        return 1;
    }
    // The connections carry events from the next periods on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const jack_time_t began = jack_get_time();
    t.go.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!t.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool ended = t.done.load(std::memory_order_acquire);
    if (ended) std::printf("%.3f\n", double(t.endedAt.load() - began) / 1e6);
    else std::fprintf(stderr, "kcube-least-transfer: the transfer did not end (item %d)\n", t.n);
    std::fflush(stdout);
    jack_deactivate(t.client);
    jack_client_close(t.client);
    return ended ? 0 : 1;
}
