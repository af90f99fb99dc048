// kcube-unitsim: a software Kuvo Cube on a MIDI input and output (JACK or ALSA,
// KCUBE_MIDI_API=jack|alsa). Logs every message it receives and sends, and can
// write its memory to a file when it stops (on SIGINT/SIGTERM or --timeout).
// Log lines: seconds since start, a mark, then the bytes in hex. The marks:
// "<" a message received, ">" a chunk sent, "lost-in" a message of the
// editor that the link lost (the lose settings of --fault: the unit never
// had it), "lost-out" a reply that the link lost (the drop settings: it
// never goes out; logged when the unit made it). Once its ports are open it
// prints the MIDI system it uses ("kcube-unitsim: MIDI over JACK") and then
// "kcube-unitsim ready: <name>" on standard output. Replies held until
// released (--fault hold=release:N) go out when a line "release" comes on
// standard input (logged "SECONDS released").
#include "MidiPort.h"
#include "Unit.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

const char* usage =
    "usage: kcube-unitsim [options]\n"
    "  --seed N          state made from this seed (default 1)\n"
    "  --name TEXT       client and port name (default \"Kuvo Cube\")\n"
    "  --log FILE        log messages here instead of standard error, a line each:\n"
    "                    SECONDS < HEX (received), SECONDS > HEX (sent),\n"
    "                    SECONDS lost-in HEX (a message of the editor the link lost),\n"
    "                    SECONDS lost-out HEX (a reply the link lost)\n"
    "  --state-out FILE  write the unit's memory here when stopping\n"
    "  --timeout SEC     stop after this many seconds (default: run until a signal)\n"
    "  --delay SEC       reply delay (default 0.002)\n"
    "  --din-pace        replies paced as a 5-pin DIN cable carries them (3,125\n"
    "                    bytes a second, after the reply delay)\n"
    "  --fault F         switch on a fault mode (repeatable):\n"
    "                    wrong-length=N (N may be negative), missing-f7, split=N[:GAP],\n"
    "                    silence, duplicate-acks, stray, slow=SEC,\n"
    "                    drop=N[:COUNT] (replies N to N+COUNT-1, counted from 1, are lost),\n"
    "                    repeat[=N[:COUNT]] (every reply, or replies N to N+COUNT-1, goes\n"
    "                    out twice, the copy right after it),\n"
    "                    repeat-gap=SEC (a repeated reply's copy comes SEC seconds after it),\n"
    "                    repeat-overtaken (a repeated reply's copy holds back no later reply:\n"
    "                    newer replies may come before it),\n"
    "                    hold=SEC:N[:COUNT] (replies N to N+COUNT-1 go out SEC seconds late\n"
    "                    and every later reply waits behind them, in order; SEC \"release\":\n"
    "                    they wait until a line \"release\" comes on standard input),\n"
    "                    only=HH[,HH...] (wrong-length, missing-f7, split, drop, drop-random,\n"
    "                    repeat and hold touch and count only replies with these command\n"
    "                    bytes; 7E: the identity reply),\n"
    "                    lose=N[:COUNT] (the editor's messages N to N+COUNT-1, counted from 1,\n"
    "                    never reach the unit, as if the link lost them),\n"
    "                    lose-only=HH[,HH...] (lose and lose-random count and lose only the\n"
    "                    editor's messages with these command bytes: byte 9 of the unit's\n"
    "                    own messages, 7E the identity request, else the first byte, as FA\n"
    "                    and FC for the drum machine's start and stop),\n"
    "                    lose-random=PERCENT (each of the editor's messages, as lose counts\n"
    "                    them, is lost with this chance), drop-random=PERCENT (each reply,\n"
    "                    as drop counts them, is lost with this chance),\n"
    "                    loss-seed=N (the seed of both random losses, default 1: the same\n"
    "                    seed loses the same messages of the same exchange)\n";

// Whether a line "release" has come on standard input (read without
// waiting; what else comes is skipped).
bool releaseAsked() {
    static std::string line;
    bool asked = false;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) != 1 || !(in.revents & POLLIN)) break;
        char c;
        if (::read(STDIN_FILENO, &c, 1) != 1) break;
        if (c != '\n') {
            if (line.size() < 64) line += c;
            continue;
        }
        asked = asked || line == "release";
        line.clear();
    }
    return asked;
}

bool writeFileAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    if (FILE* f = std::fopen(tmp.c_str(), "rb")) {
        fsync(fileno(f));
        std::fclose(f);
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t seed = 1;
    std::string name = "Kuvo Cube", logPath, statePath;
    double timeout = 0, delay = 0.002;
    bool dinPace = false;
    unitsim::Faults faults;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value for " << a << "\n" << usage;
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--seed") seed = static_cast<uint32_t>(std::stoul(value()));
            else if (a == "--name") name = value();
            else if (a == "--log") logPath = value();
            else if (a == "--state-out") statePath = value();
            else if (a == "--timeout") timeout = std::stod(value());
            else if (a == "--delay") delay = std::stod(value());
            else if (a == "--din-pace") dinPace = true;
            else if (a == "--fault") {
                std::string setting = value();
                if (!unitsim::applyFaultSetting(faults, setting)) {
                    std::cerr << "unknown fault " << setting << "\n" << usage;
                    return 2;
                }
            } else if (a == "--help" || a == "-h") {
                std::cout << usage;
                return 0;
            } else {
                std::cerr << "unknown option " << a << "\n" << usage;
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "bad value for " << a << "\n" << usage;
            return 2;
        }
    }

    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "cannot open log " << logPath << "\n";
            return 1;
        }
    }
    std::ostream& log = logPath.empty() ? std::cerr : logFile;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    auto& port = *new unitsim::MidiPort;  // closed by closeAndExit at the end
    std::string error;
    if (!port.openVirtual(name, name, error)) {
        std::cerr << "kcube-unitsim: cannot open MIDI ports: " << error << "\n";
        unitsim::closeAndExit(&port, 1, 3.0);
    }

    unitsim::Unit unit(seed);
    unit.replyDelay = delay;
    unit.dinPace = dinPace;
    unit.faults = faults;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    auto stamp = [&] {
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", elapsed());
        return std::string(t);
    };
    unit.setOutput([&](const std::string& chunk) {
        port.send(chunk);
        log << stamp() << " > " << unitsim::hex(chunk) << "\n";
        log.flush();
    });

    std::cout << "kcube-unitsim: MIDI over " << port.api() << "\n";
    std::cout << "kcube-unitsim ready: " << name << std::endl;

    while (!stopRequested && (timeout <= 0 || elapsed() < timeout)) {
        double wait = std::min(0.05, std::max(0.0, unit.nextDue() - elapsed()));
        std::string m;
        if (port.next(m, wait)) {
            unit.pump(elapsed());  // the reply is due from now, not from the last look
            // The message, unless the link lost it, and the replies to it
            // the link lost.
            const std::size_t lostBefore = unit.lost().size();
            unit.receive(m);
            const auto& lost = unit.lost();
            const std::string at = stamp();
            if (lostBefore == lost.size() || lost[lostBefore].way != unitsim::LostMessage::Way::ToUnit)
                log << at << " < " << unitsim::hex(m) << "\n";
            for (std::size_t i = lostBefore; i < lost.size(); ++i)
                log << at << (lost[i].way == unitsim::LostMessage::Way::ToUnit ? " lost-in " : " lost-out ")
                    << unitsim::hex(lost[i].bytes) << "\n";
            log.flush();
        }
        if (std::isinf(faults.holdSeconds) && releaseAsked()) {
            unit.pump(elapsed());
            unit.release();
            log << stamp() << " released\n";
            log.flush();
        }
        unit.pump(elapsed());
    }

    int rc = 0;
    if (!statePath.empty() && !writeFileAtomically(statePath, unit.stateText())) {
        std::cerr << "kcube-unitsim: cannot write " << statePath << "\n";
        rc = 1;
    }
    log.flush();
    std::cout.flush();
    // A client that ends without closing stays in the JACK server's graph
    // until the server notices, and the graph stalls meanwhile.
    unitsim::closeAndExit(&port, rc, 3.0);
}
