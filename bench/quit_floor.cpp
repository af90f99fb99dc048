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
// usage: kcube-quit-floor [jack] FILE...
// Prints "ready" once its window is shown (and its client runs).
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

std::string readAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buf[1 << 16];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

struct HeldFile {
    std::string path;
    std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool jack = false;
    std::vector<HeldFile> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "jack") == 0) jack = true;
        else files.push_back({argv[i], readAll(argv[i])});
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
            if (!leastsave::save(f.path, f.bytes)) rc = 1;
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
