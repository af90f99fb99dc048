/*
 * Decides which MIDI back end the program uses, opens a client on it, and limits error reports to
 * one per kind. The environment variable goes before the settings file; the result steers
 * makeWithSequencerAt(), which tries ALSA before JACK and hands JACK a note of what was already
 * found missing. The mask of reported kinds is shared by all threads and lasts for the whole run.
 */
#include "midi/MidiSystem.h"

#include "midi/JackMidiClient.h"
#include "midi/MidiLoopback.h"
#include "midi/RtMidiClient.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace MidiSystem {

namespace {

// Case and outer blanks do not matter: " ALSA " gives Alsa. An unknown word gives Auto without a
// message.
Api parse(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "alsa") return Api::Alsa;
    if (t == "jack") return Api::Jack;
    if (t == "loopback") return Api::Loopback;
    return Api::Auto;
}

// The names stand in the order of ErrorKind, since the value is the index: DriverError is 8,
// "driver error". Values cast from a library's own type may lie outside the table.
const char* kindName(ErrorKind kind) {
    static const char* const names[] = {"warning",         "debug warning", "unspecified",  "no devices found",
                                        "invalid device",  "memory error",  "invalid parameter", "invalid use",
                                        "driver error",    "system error",  "thread error"};
    const auto k = static_cast<std::size_t>(kind);
    return k < std::size(names) ? names[k] : "unknown";
}

}  // namespace

Api chosenApi() {
    const QByteArray env = qgetenv("KCUBE_MIDI_API");
    // A misspelt variable still wins: it gives Auto, and the settings file is not read.
    if (!env.isEmpty()) return parse(QString::fromLatin1(env));
    if (!QCoreApplication::instance()) return Api::Auto;
    // The user's own settings file, read only when it is a regular file (or a
    // link to one): opening a named pipe there would hold the start-up until
    // something wrote to it.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/KuvoCubeSE/KuvoCubeSE.conf");
    const QFileInfo file(path);
    if (!file.exists()) return Api::Auto;
    if (!file.isFile()) {
        std::fprintf(stderr, "KuvoCubeSE: %s is not a regular file; the setting midi/api is not read from it\n",
                     qPrintable(path));
        return Api::Auto;
    }
    QSettings settings(path, QSettings::IniFormat);
    return parse(settings.value(QStringLiteral("midi/api")).toString());
}

std::unique_ptr<MidiPorts::Client> make() { return makeWithSequencerAt(kAlsaSequencer); }

std::unique_ptr<MidiPorts::Client> makeWithSequencerAt(const std::string& alsaSequencerPath) {
    const Api api = chosenApi();
    if (api == Api::Loopback) return MidiLoopback::newClient();
    MidiPorts::Missing missing;
    if (api == Api::Alsa || api == Api::Auto) {
        // Looked for first: where there is none, ALSA would only complain.
        std::error_code ignored;
        // Asked for by name, ALSA is tried without this look and its client returned even when it
        // failed, so JACK is not tried. Under Auto a failure falls through to JACK. An error from
        // exists() counts as no sequencer.
        if (api == Api::Alsa || std::filesystem::exists(alsaSequencerPath, ignored)) {
            auto alsa = RtMidiClient::open();
            if (alsa->ok() || api == Api::Alsa) return alsa;
        }
        missing.alsaSequencer = true;
    }
    return JackMidiClient::open(missing);
}

std::string apiName(const MidiPorts::Client& client) {
    if (!client.ok()) return {};
    if (RtMidiClient::runs(client)) return "ALSA";
    if (JackMidiClient::runs(client)) return "JACK";
    return {};
}

bool reportError(ErrorKind kind, const std::string& port, const std::string& message) {
    static std::atomic<unsigned> reported{0};
    const auto k = static_cast<unsigned>(kind);
    const unsigned bit = 1u << (k < 31 ? k : 31);
    // Setting the bit and reading the old mask are one atomic step, so of two threads reporting
    // the same kind only one writes. DriverError uses bit 8 (mask 256), whichever port it came
    // from.
    if (reported.fetch_or(bit) & bit) return false;
    std::fprintf(stderr, "KuvoCubeSE: MIDI error (%s) on %s: %s\n", kindName(kind), port.c_str(), message.c_str());
    std::fflush(stderr);
    return true;
}

}  // namespace MidiSystem
