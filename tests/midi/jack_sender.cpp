// kcube-test-jack-sender NAME [--steady]
//
// A JACK client of a test's own, in a process of its own: the client library
// keeps what it knows of a process's clients (their wake-up words among it)
// once for the whole process, so a client of the test that sends to the
// program's client must not live in the test's process while the program's
// client closes and opens there (Reset), as a real device never does.
//
// It opens the client NAME on the running JACK server with two MIDI outputs,
// "pedal" and "clock", prints "ports<TAB>PEDAL<TAB>CLOCK" with their full
// names and then "ready", and runs until SIGTERM or SIGINT. With --steady it
// sends on every period a burst of 32 control changes (B3 07 i) from "pedal"
// and 32 clocks from "clock". A line on its standard input, "pedal HEX..." or
// "clock HEX...", is sent once, in the next period, from that port.
//
// Exits 1, saying why on standard error, when there is no server or the
// client does not start in five attempts, and 1 when the server goes away.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int kBurst = 32;
constexpr int kPorts = 2;  // pedal, clock

jack_port_t* ports[kPorts] = {};
bool steady = false;
// Messages to send, each as its port, its length and its bytes; the reader
// of standard input writes whole records, the process callback reads them.
jack_ringbuffer_t* queued = nullptr;

int process(jack_nframes_t frames, void*) {
    void* buffers[kPorts];
    for (int p = 0; p < kPorts; ++p) {
        buffers[p] = jack_port_get_buffer(ports[p], frames);
        jack_midi_clear_buffer(buffers[p]);
    }
    if (steady) {
        for (int i = 0; i < kBurst; ++i) {
            const auto at = static_cast<jack_nframes_t>(i * frames / kBurst);
            const unsigned char controlChange[3] = {0xB3, 7, static_cast<unsigned char>(i)};
            const unsigned char clockByte = 0xF8;
            jack_midi_event_write(buffers[0], at, controlChange, sizeof controlChange);
            jack_midi_event_write(buffers[1], at, &clockByte, 1);
        }
    }
    unsigned char head[2];
    unsigned char bytes[256];
    while (jack_ringbuffer_peek(queued, reinterpret_cast<char*>(head), 2) == 2 &&
           jack_ringbuffer_read_space(queued) >= 2u + head[1]) {
        jack_ringbuffer_read_advance(queued, 2);
        jack_ringbuffer_read(queued, reinterpret_cast<char*>(bytes), head[1]);
        jack_midi_event_write(buffers[head[0]], frames - 1, bytes, head[1]);
    }
    return 0;
}

std::atomic<bool> gone{false};

void serverGone(void*) {
    gone = true;
    ::kill(::getpid(), SIGTERM);
}

// Reads "PORT HEX..." lines until standard input ends; a line it cannot
// read is reported and passed over.
void readCommands() {
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string port;
        words >> port;
        const int p = port == "pedal" ? 0 : port == "clock" ? 1 : -1;
        std::vector<unsigned char> record{static_cast<unsigned char>(p), 0};
        bool read = true;
        for (std::string hex; words >> hex;) {
            char* end = nullptr;
            const unsigned long byte = std::strtoul(hex.c_str(), &end, 16);
            read = read && *end == '\0' && byte <= 0xFF;
            record.push_back(static_cast<unsigned char>(byte));
        }
        const std::size_t size = record.size() - 2;
        if (!read || p < 0 || size == 0 || size > 255) {
            std::fprintf(stderr, "kcube-test-jack-sender: cannot send \"%s\"\n", line.c_str());
            continue;
        }
        record[1] = static_cast<unsigned char>(size);
        while (jack_ringbuffer_write_space(queued) < record.size()) ::usleep(1000);
        jack_ringbuffer_write(queued, reinterpret_cast<const char*>(record.data()), record.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    steady = argc == 3 && std::strcmp(argv[2], "--steady") == 0;
    if (argc != 2 && !steady) {
        std::fprintf(stderr, "usage: kcube-test-jack-sender NAME [--steady]\n");
        return 2;
    }
    // SIGTERM and SIGINT are taken by sigwait below; the threads JACK starts
    // inherit the mask, so none of them is ended by one.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    queued = jack_ringbuffer_create(1 << 16);
    // libjack waits about a second for the client's thread to start; on a
    // busy machine that may not be enough, and the client is opened again.
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < 5 && !client; ++attempt) {
        client = jack_client_open(argv[1], JackNoStartServer, nullptr);
        if (!client) {
            std::fprintf(stderr, "kcube-test-jack-sender: no JACK server\n");
            return 1;
        }
        ports[0] = jack_port_register(client, "pedal", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ports[1] = jack_port_register(client, "clock", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, process, nullptr);
        jack_on_shutdown(client, serverGone, nullptr);
        if (!ports[0] || !ports[1] || jack_activate(client) != 0) {
            std::fprintf(stderr, "kcube-test-jack-sender: the client did not start\n");
            jack_client_close(client);
            client = nullptr;
        }
    }
    if (!client) return 1;
    std::printf("ports\t%s\t%s\nready\n", jack_port_name(ports[0]), jack_port_name(ports[1]));
    std::fflush(stdout);
    std::thread(readCommands).detach();

    int sig = 0;
    sigwait(&signals, &sig);
    if (!gone) jack_client_close(client);
    // The reader of standard input may still wait for a line: the process
    // ends without waiting for it.
    std::_Exit(gone ? 1 : 0);
}
