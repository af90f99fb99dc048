// kcube-jack-probe [SECONDS]
//
// Exits 0 once a JACK server answers (the one JACK_DEFAULT_SERVER names, or
// the default), asking again every tenth of a second for up to SECONDS
// (default 0: asks once); exits 1, saying so on standard error, when none
// answered by then. It never starts a server. The scripts use it to wait for
// the dummy server they start.
#include "JackProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    double seconds = 0;
    if (argc > 2 || (argc == 2 && (seconds = std::strtod(argv[1], nullptr)) < 0)) {
        std::fprintf(stderr, "usage: kcube-jack-probe [SECONDS]\n");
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
