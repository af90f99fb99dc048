// Whether a JACK server answers, asked through libjack itself: the same
// question on every Debian release, whichever of JACK's own command-line
// tools it ships. Used by kcube-jack-probe (the scripts) and by the test
// programs that need a server (tests/support/JackServer.h).
#pragma once
#include <jack/jack.h>

#include <string>

#include <unistd.h>

namespace jackprobe {

// Keeps libjack quiet: a server that does not answer is an answer here, not
// an error to print.
inline void quiet(const char*) {}

// Opens a client of this name on the server that the environment names
// (JACK_DEFAULT_SERVER), never starting one; nullptr when none answers. The
// name should be the process's own: libjack keeps a client's socket under
// its name alone, so a client of the same name opening at the same time on
// another server would take it away.
inline jack_client_t* openQuietly(const std::string& name) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
    jack_set_error_function(nullptr);
    jack_set_info_function(nullptr);
    return client;
}

// A client name of this process: `what` and the process id.
inline std::string ownName(const std::string& what) { return what + " " + std::to_string(getpid()); }

inline bool serverAnswers(const std::string& name) {
    jack_client_t* client = openQuietly(name);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

}  // namespace jackprobe
