// kcube-quit-floor: the least a program must do to quit as KuvoCubeSE quits,
// measured beside it by bench_quit_saves: a Qt program with a window shown
// (and, given "jack", a JACK client with one MIDI port, as the program's
// MIDI client is where it runs on JACK) that holds the bytes of some files
// and, on SIGTERM, saves each of them the least atomic way (a temporary in
// the same folder streamed, synced, closed and renamed over the file, then
// the folder synced), closes its JACK client as the program closes its MIDI
// client, and ends as the program ends once its files are written: at once
// (_exit, standard output flushed), without taking its window and Qt down
// piece by piece, which the process's end lets go of anyway.
//
// Given "compare", each save first reads the file that stands at its place
// and compares it with the bytes the floor read at its start, as the
// program compares a file whose times changed since it read it: in pieces
// of 1 MiB through one piece of memory, a file of 1 MiB or more on a thread
// of its own while the new file is written, a smaller one before. A file
// found changed makes it end with 1.
//
// usage: kcube-quit-floor [jack] [compare] FILE...
// Prints "ready" once its window is shown (and its client runs).
#include "least_read.h"
#include "least_save.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#ifdef KCUBE_QUIT_FLOOR_JACK
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_pair[2] = {-1, -1};

void onTerm(int) {
    const char byte = 1;
    const ssize_t n = ::write(g_pair[0], &byte, 1);
    static_cast<void>(n);
}


struct HeldFile {
    std::string path;
    std::string bytes;
};

// From this size on, a file is compared on a thread of its own while its
// replacement is written, as the program does.
constexpr std::size_t kCompareAside = std::size_t{1} << 20;

// Whether the file at path holds exactly bytes: read in pieces of 1 MiB
// through one piece of memory, each compared as it comes.
bool holds(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string piece(kCompareAside, '\0');
    std::size_t at = 0;
    bool same = true;
    for (ssize_t n; same && (n = ::read(fd, piece.data(), piece.size())) > 0; at += static_cast<std::size_t>(n))
        same = at + static_cast<std::size_t>(n) <= bytes.size() &&
               std::memcmp(piece.data(), bytes.data() + at, static_cast<std::size_t>(n)) == 0;
    ::close(fd);
    return same && at == bytes.size();
}

// Saves f the least atomic way; with compare, what stands at its place is
// read and compared with f's bytes first. False when either failed or the
// file had changed.
bool saveComparing(const HeldFile& f, bool compare) {
    if (!compare) return leastsave::save(f.path, f.bytes);
    if (f.bytes.size() < kCompareAside) return holds(f.path, f.bytes) && leastsave::save(f.path, f.bytes);
    bool same = false;
    std::thread reading([&] { same = holds(f.path, f.bytes); });
    const bool saved = leastsave::save(f.path, f.bytes, [&] {
        reading.join();
        return same;
    });
    if (reading.joinable()) reading.join();
    return saved && same;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool jack = false, compare = false;
    std::vector<HeldFile> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "jack") == 0) jack = true;
        else if (std::strcmp(argv[i], "compare") == 0) compare = true;
        else files.push_back({argv[i], leastread::readWhole(argv[i])});
    }
#ifdef KCUBE_QUIT_FLOOR_JACK
    jack_client_t* client = nullptr;
    if (jack) {
        client = jack_client_open("KuvoCubeSE-floor", JackNoStartServer, nullptr);
        if (!client || !jack_port_register(client, "inport", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) ||
            jack_activate(client) != 0) {
            std::fprintf(stderr, "kcube-quit-floor: no JACK client\n");
            return 1;
        }
    }
#else
    if (jack) {
        std::fprintf(stderr, "kcube-quit-floor: built without JACK\n");
        return 1;
    }
#endif
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    QSocketNotifier notifier(g_pair[1], QSocketNotifier::Read);
    int rc = 0;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        notifier.setEnabled(false);
        for (const HeldFile& f : files)
            if (!saveComparing(f, compare)) rc = 1;
#ifdef KCUBE_QUIT_FLOOR_JACK
        if (client) jack_client_close(client);
        client = nullptr;
#endif
        QApplication::quit();
    });
    QWidget window;
    window.setWindowTitle("kcube-quit-floor");
    window.resize(400, 300);
    window.show();
    QMetaObject::invokeMethod(
        &app,
        [] {
            std::printf("ready\n");
            std::fflush(stdout);
        },
        Qt::QueuedConnection);
    const int exitCode = QApplication::exec();
    std::fflush(nullptr);
    ::_exit(rc ? rc : exitCode);
}
