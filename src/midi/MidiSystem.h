// The MIDI system the program runs on, and the port layer's client on it:
// ALSA through RtMidi (midi/RtMidiClient.h) where the machine has an ALSA
// sequencer, else JACK through the program's own JACK client
// (midi/JackMidiClient.h). The environment variable KCUBE_MIDI_API ("alsa" or
// "jack"), or else the setting "midi/api" of the program's Qt settings, picks
// one; "loopback" gives the in-process loopback instead (tests that run the
// whole program).
//
// A failure of the MIDI system leaves a trace on standard error (reportError)
// and nothing else: the client goes on, or reports ok() false when it could
// not open. A machine without an ALSA sequencer is no failure: ALSA is not
// tried there unless asked for.
#pragma once
#include "midi/MidiPorts.h"

#include <memory>
#include <string>

namespace MidiSystem {

enum class Api { Auto, Alsa, Jack, Loopback };

// The API asked for by KCUBE_MIDI_API or the setting midi/api of the user's
// settings file (KuvoCubeSE/KuvoCubeSE.conf in the configuration folder; not
// read unless it is a regular file); Auto when neither names one.
Api chosenApi();

// Where the ALSA sequencer's device is on a machine that has one.
inline constexpr const char* kAlsaSequencer = "/dev/snd/seq";

// A client on the chosen API (Auto: ALSA where the machine has a sequencer,
// else JACK, and JACK too when ALSA fails to open; Loopback: a client of
// midi/MidiLoopback.h). When no MIDI system can be opened the client's ok()
// is false and its missing() names the systems tried.
std::unique_ptr<MidiPorts::Client> make();
// The same, with the sequencer's device looked for at `alsaSequencerPath`.
std::unique_ptr<MidiPorts::Client> makeWithSequencerAt(const std::string& alsaSequencerPath);

// Name of the API the client runs on ("ALSA", "JACK"), empty when none.
std::string apiName(const MidiPorts::Client& client);

// What went wrong, in the kinds the MIDI libraries report.
enum class ErrorKind {
    Warning,
    DebugWarning,
    Unspecified,
    NoDevicesFound,
    InvalidDevice,
    MemoryError,
    InvalidParameter,
    InvalidUse,
    DriverError,
    SystemError,
    ThreadError
};

// Writes "KuvoCubeSE: MIDI error (<kind>) on <port>: <message>" to standard
// error for the first error of each kind in a run; later errors of that kind
// are dropped. Returns whether it wrote. Any thread.
bool reportError(ErrorKind kind, const std::string& port, const std::string& message);

}  // namespace MidiSystem
