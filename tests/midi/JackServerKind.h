#pragma once
// Which JACK the tests run on. PipeWire's JACK library serves every client
// from the one PipeWire daemon of the session: it has no servers by name
// (JACK_DEFAULT_SERVER is not read) and no jackd a test could start, stop or
// pause itself. Tests that need those skip there at once, saying why, rather
// than wait out their deadlines.
//
// PipeWire's libjack says so in its version string ("... (using PipeWire
// x.y.z)"); scripts/with-pipewire-jack also exports KCUBE_JACK_SERVER=pipewire
// for the command it runs.

#include <QStandardPaths>
#include <jack/jack.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace jackkind {

inline bool onPipeWire() {
    if (const char* server = std::getenv("KCUBE_JACK_SERVER"); server && std::strcmp(server, "pipewire") == 0)
        return true;
    const char* version = jack_get_version_string();
    return version && std::strstr(version, "PipeWire");
}

// Why a test cannot start a JACK server of its own (jackd, under a name of its
// own) and reach it, or an empty string where it can.
inline std::string whyNoServerOfItsOwn() {
    if (onPipeWire())
        return "PipeWire's JACK serves clients from its own daemon alone: it reaches no server by name "
               "(JACK_DEFAULT_SERVER), so no jackd a test starts, stops or pauses itself";
    if (QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
        return "no jackd to start a server with";
    return {};
}

}  // namespace jackkind
