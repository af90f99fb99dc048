// kcube-repaint-floor: what a program must at least spend to show a running
// MIDI clock the way KuvoCubeSE shows it, measured beside the program by
// bench/clock_cpu.sh and bench/idle_cpu.sh; what the program costs above
// this is its own.
//
// It is a JACK client as the program is: named "KuvoCubeSE", with the MIDI
// ports "outport", "inport" and "InportKBD", woken by the server every
// period. Its process callback reads what comes into "inport", counts the
// clocks (F8; start, FA, begins the count again) and wakes the window thread
// once a step (six clocks), with a write to an event descriptor, as the
// program's clock hold wakes its thread about once a step. The window thread
// then lights the step's dot and puts out the one before it on each step
// strip, the same way the program's step pointers do: each dot an opaque
// child widget that paints a small picture, shown when it is first drawn and
// repainted alone.
//
// usage: kcube-repaint-floor WINDOW... [connect=FRAGMENT]
//   WINDOW is NAME=WIDTHxHEIGHT+X+Y: main (a plain window), filter or drum
//   (each with its sequencer window's step strip), shown at that place and
//   size. The scripts give it the places and sizes of the program's own
//   windows. FRAGMENT: a text in the name of the unit's ports, which its
//   ports are then connected to as the program's are.
// Prints "ready" once its windows are shown and its client runs; ends on
// SIGTERM or SIGINT.
#include "repaint_floor.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QApplication>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <string>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- the JACK side (process thread) ----

jack_port_t* g_out = nullptr;
jack_port_t* g_in = nullptr;
jack_port_t* g_keys = nullptr;
int g_wake = -1;              // the event descriptor the window thread watches
std::atomic<int> g_clocks{0};  // clocks since the last start

void readPort(jack_port_t* port, jack_nframes_t frames, bool count) {
    void* buffer = jack_port_get_buffer(port, frames);
    const jack_nframes_t events = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < events; ++i) {
        jack_midi_event_t e;
        if (jack_midi_event_get(&e, buffer, i) != 0 || e.size == 0 || !count) continue;
        if (e.buffer[0] == 0xFA) {
            g_clocks = 0;
        } else if (e.buffer[0] == 0xF8 && ++g_clocks % 6 == 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(g_wake, &one, sizeof one);
        }
    }
}

int process(jack_nframes_t frames, void*) {
    jack_midi_clear_buffer(jack_port_get_buffer(g_out, frames));
    readPort(g_in, frames, true);
    readPort(g_keys, frames, false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using RepaintFloor::Window;
    std::vector<std::unique_ptr<Window>> windows;
    const QRegularExpression windowPlace("^(main|filter|drum)=(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)$");
    QString unit;  // connect=FRAGMENT
    for (int a = 1; a < argc; ++a) {
        const QString arg = QString::fromLocal8Bit(argv[a]);
        if (arg.startsWith("connect=")) {
            unit = arg.mid(8);
            continue;
        }
        const QRegularExpressionMatch m = windowPlace.match(arg);
        if (!m.hasMatch()) {
            std::fprintf(stderr,
                         "usage: kcube-repaint-floor NAME=WIDTHxHEIGHT+X+Y... [connect=FRAGMENT]  (NAME: main, filter, "
                         "drum)\n");
            return 2;
        }
        const QRect place(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QString name = m.captured(1);
        // The step strips where the sequencer windows hold theirs, with
        // their dot sizes.
        if (name == "filter")
            windows.push_back(std::make_unique<Window>(place, RepaintFloor::kFilterStrip, RepaintFloor::kFilterDot));
        else if (name == "drum")
            windows.push_back(std::make_unique<Window>(place, RepaintFloor::kDrumStrip, RepaintFloor::kDrumDot));
        else
            windows.push_back(std::make_unique<Window>(place, QRect(), QSize()));
    }
    for (auto& w : windows) w->window.show();

    g_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (g_wake < 0) {
        std::perror("kcube-repaint-floor: eventfd");
        return 1;
    }
    int step = -1;
    QSocketNotifier woken(g_wake, QSocketNotifier::Read);
    QObject::connect(&woken, &QSocketNotifier::activated, [&] {
        uint64_t n = 0;
        if (read(g_wake, &n, sizeof n) != sizeof n) return;
        const int now = (g_clocks.load() / 6 - 1 + 32) % 32;
        if (now == step) return;
        for (auto& w : windows)
            if (!w->dots.empty()) w->moveStep(step, now);
        step = now;
    });

    jack_client_t* client = jack_client_open("KuvoCubeSE", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "kcube-repaint-floor: no JACK server\n");
        return 1;
    }
    g_out = jack_port_register(client, "outport", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    g_in = jack_port_register(client, "inport", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    g_keys = jack_port_register(client, "InportKBD", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, process, nullptr);
    if (!g_out || !g_in || !g_keys || jack_activate(client) != 0) {
        std::fprintf(stderr, "kcube-repaint-floor: cannot register the ports\n");
        jack_client_close(client);
        return 1;
    }

    // Connected as the program connects to the unit: "outport" to its
    // input, its output to "inport".
    if (!unit.isEmpty()) {
        const std::string fragment = unit.toStdString();
        bool joined[2] = {false, false};
        for (const unsigned long flags : {JackPortIsInput, JackPortIsOutput}) {
            const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
            for (const char** n = names; n && *n; ++n) {
                if (std::string(*n).find(fragment) == std::string::npos) continue;
                joined[flags == JackPortIsOutput] = flags == JackPortIsInput
                                                        ? jack_connect(client, jack_port_name(g_out), *n) == 0
                                                        : jack_connect(client, *n, jack_port_name(g_in)) == 0;
                break;
            }
            if (names) jack_free(names);
        }
        if (!joined[0] || !joined[1]) {
            std::fprintf(stderr, "kcube-repaint-floor: no ports named with \"%s\"\n", fragment.c_str());
            return 1;
        }
    }

    // TERM and INT end the event loop through a descriptor of their own.
    static int stopPipe[2];
    if (pipe(stopPipe) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = [](int) { [[maybe_unused]] const ssize_t w = write(stopPipe[1], "x", 1); };
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QApplication::quit);

    std::printf("ready %s\n", jack_get_client_name(client));
    std::fflush(stdout);
    const int rc = app.exec();
    jack_deactivate(client);
    jack_client_close(client);
    return rc;
}
