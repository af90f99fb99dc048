// kcube-jack-probe [SECONDS]
// kcube-jack-probe --watch
//
// Exits 0 once a JACK server answers (the one JACK_DEFAULT_SERVER names, or
// the default), asking again every tenth of a second for up to SECONDS
// (default 0: asks once); exits 1, saying so on standard error, when none
// answered by then. It never starts a server. The scripts use it to wait for
// the dummy server they start.
//
// With --watch it asks once and, when the server answers, keeps its client
// open, prints "open" and watches the server: once the server has gone it
// prints "gone<TAB>REASON" and exits with kGoneExit. It ends quietly (0) when
// its standard input ends, which happens when the program that started it
// ends in any way, a crash included. Without a server it exits 1 at once,
// printing nothing. The test programs that need a server watch it this way
// (tests/support/JackServer.h), from a process of its own: libjack keeps
// what it knows of a process's clients once for the whole process, and a
// watching client there would handle the notices of the program's own
// client closing and opening again (Reset) beside it.
#include "JackProbe.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

// What --watch exits with once the server has gone.
constexpr int kGoneExit = 3;

// On libjack's thread: one write, then the process ends; the client is not
// closed (its server is gone).
void serverGone(jack_status_t, const char* reason, void*) {
    static char line[1024];
    int n = std::snprintf(line, sizeof line, "gone\t%s\n", reason && *reason ? reason : "no reason given");
    if (n < 0) n = 0;
    if (n >= int(sizeof line)) {
        n = int(sizeof line) - 1;
        line[n - 1] = '\n';
    }
    for (char* c = line; c < line + n - 1; ++c)
        if (*c == '\n') *c = ' ';
    const ssize_t written = write(STDOUT_FILENO, line, std::size_t(n));
    (void)written;
    _exit(kGoneExit);
}

int watch() {
    jack_client_t* client = jackprobe::openQuietly(jackprobe::ownName("kcube-test-watch"));
    if (!client) return 1;
    jack_on_info_shutdown(client, serverGone, nullptr);
    static const char open[] = "open\n";
    if (write(STDOUT_FILENO, open, sizeof open - 1) != ssize_t(sizeof open - 1)) return 1;
    // Waits for the end of standard input; what comes on it is passed over.
    char buffer[256];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    // The program that watched has ended: the client is left to the end of
    // the process (a close could wait on a server that is itself going).
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--watch") == 0) return watch();
    double seconds = 0;
    if (argc > 2 || (argc == 2 && (seconds = std::strtod(argv[1], nullptr)) < 0)) {
        std::fprintf(stderr, "usage: kcube-jack-probe [SECONDS] | --watch\n");
        return 2;
    }
    const std::string name = jackprobe::ownName("kcube-jack-probe");
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!jackprobe::serverAnswers(name)) {
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "kcube-jack-probe: no JACK server answers\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
