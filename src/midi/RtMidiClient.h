// The port layer's back end on RtMidi: ALSA where the machine has it, else
// JACK. The environment variable KCUBE_MIDI_API ("alsa" or "jack"), or else
// the setting "midi/api" of the program's Qt settings, picks one; "loopback"
// gives the in-process loopback instead (tests that run the whole program).
//
// Each RtMidi object is a client of its own in the MIDI system: the output and
// the unit's input live as long as the client, the controller input only
// while a controller is connected to it.
//
// RtMidi calls back on its own thread; every received message is queued to
// the UI thread and handed to the port layer there, in arrival order. An
// RtMidi error leaves a trace on standard error (reportError) and nothing
// else: the client goes on, or reports ok() false when it could not open.
#pragma once
#include "midi/MidiPorts.h"

#include <memory>
#include <string>

namespace RtMidiClient {

enum class Api { Auto, Alsa, Jack, Loopback };

// The API asked for by KCUBE_MIDI_API or the setting midi/api of the user's
// settings file (KuvoCubeSE/KuvoCubeSE.conf in the configuration folder; not
// read unless it is a regular file); Auto when neither names one.
Api chosenApi();

// A client on the chosen API (Auto: ALSA, else JACK; Loopback: a client of
// midi/MidiLoopback.h). When no MIDI system can be opened the client's ok()
// is false.
std::unique_ptr<MidiPorts::Client> make();

// Name of the API the client runs on ("ALSA", "JACK"), empty when none.
std::string apiName(const MidiPorts::Client& client);

// Writes "KuvoCubeSE: MIDI error (<kind>) on <port>: <message>" to standard
// error for the first error of each kind (RtMidiError::Type) in a run; later
// errors of that kind are dropped. Returns whether it wrote. Any thread.
bool reportError(int kind, const std::string& port, const std::string& message);

}  // namespace RtMidiClient
