// kcube-clocksend BPM SECONDS [PORT_PATTERN]
//
// A JACK client that sends MIDI start (FA), then the MIDI clock (F8, 24 a
// beat) at exact sample times, and MIDI stop (FC) at the end, to every MIDI
// input port whose name matches PORT_PATTERN (default "KuvoCubeSE"). SECONDS
// of 0 sends until SIGINT or SIGTERM.
//
// With --wait (before the other arguments) it connects at once and stays
// silent until it receives SIGUSR1, so the program's CPU can be measured with
// the sender already connected and then with the clock running.
//
// Prints "connected PORT" for each port, "started" when the clock begins and
// "sent N clocks" at the end; exits 1 when no JACK server or no port is found.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace {

enum State : int { Waiting, StartDue, Running, StopDue, Done };

jack_port_t* out = nullptr;
double framesPerClock = 0;
double nextClock = 0;  // frames from the start of the current period
std::atomic<int> state{Waiting};
std::atomic<long> sent{0};

void put(void* buffer, jack_nframes_t at, unsigned char byte) { jack_midi_event_write(buffer, at, &byte, 1); }

int process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(out, frames);
    jack_midi_clear_buffer(buffer);
    switch (state.load()) {
    case StartDue: {
        put(buffer, 0, 0xFA);
        nextClock = 1;
        int due = StartDue;
        state.compare_exchange_strong(due, Running);  // a stop asked for meanwhile stays due
        [[fallthrough]];
    }
    case Running:
        while (nextClock < frames) {
            put(buffer, jack_nframes_t(nextClock), 0xF8);
            ++sent;
            nextClock += framesPerClock;
        }
        nextClock -= frames;
        break;
    case StopDue:
        put(buffer, 0, 0xFC);
        state = Done;
        break;
    default: break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int a = 1;
    const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
    if (wait) ++a;
    if (argc - a < 2) {
        std::fprintf(stderr, "usage: kcube-clocksend [--wait] BPM SECONDS [PORT_PATTERN]\n");
        return 2;
    }
    const double bpm = std::atof(argv[a]);
    const double seconds = std::atof(argv[a + 1]);
    const char* pattern = argc - a > 2 ? argv[a + 2] : "KuvoCubeSE";
    if (bpm <= 0) {
        std::fprintf(stderr, "kcube-clocksend: BPM must be above 0\n");
        return 2;
    }

    // The signals are taken by sigwait and sigtimedwait below; the threads
    // JACK starts inherit the mask, so none of them is ended by one.
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGUSR1, SIGINT, SIGTERM}) sigaddset(&signals, sig);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    jack_client_t* client = jack_client_open("kcube-clocksend", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "kcube-clocksend: no JACK server\n");
        return 1;
    }
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    framesPerClock = jack_get_sample_rate(client) * 60.0 / (bpm * 24.0);
    jack_set_process_callback(client, process, nullptr);
    if (!out || jack_activate(client) != 0) {
        std::fprintf(stderr, "kcube-clocksend: cannot open the output port\n");
        jack_client_close(client);
        return 1;
    }
    int connected = 0;
    if (const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
        for (int i = 0; ports[i]; ++i)
            if (jack_connect(client, jack_port_name(out), ports[i]) == 0) {
                std::printf("connected %s\n", ports[i]);
                ++connected;
            }
        jack_free(ports);
    }
    if (!connected) {
        std::fprintf(stderr, "kcube-clocksend: no MIDI input port matches %s\n", pattern);
        jack_client_close(client);
        return 1;
    }
    std::fflush(stdout);
    bool quit = false;
    if (wait) {
        int sig = 0;
        sigwait(&signals, &sig);
        quit = sig != SIGUSR1;
    }
    if (!quit) {
        state = StartDue;
        std::printf("started\n");
        std::fflush(stdout);
    }
    const auto t0 = std::chrono::steady_clock::now();
    while (!quit && (seconds <= 0 || std::chrono::steady_clock::now() - t0 < std::chrono::duration<double>(seconds))) {
        const timespec tick{0, 20'000'000};
        const int sig = sigtimedwait(&signals, nullptr, &tick);
        quit = sig == SIGINT || sig == SIGTERM;
    }
    if (state.exchange(StopDue) == Waiting) state = Done;
    for (int i = 0; i < 100 && state != Done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("sent %ld clocks\n", sent.load());
    jack_client_close(client);
    return 0;
}
