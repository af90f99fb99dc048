// The port layer's back end on RtMidi: ALSA where the machine has it, else
// JACK. The environment variable KCUBE_MIDI_API ("alsa" or "jack"), or else
// the setting "midi/api" of the program's Qt settings, picks one; "loopback"
// gives the in-process loopback instead (tests that run the whole program).
//
// Each RtMidi object is a client of its own in the MIDI system: the output and
// the unit's input live as long as the client, the controller input only
// while a controller is connected to it. On JACK a port is never closed on a
// client that runs: an output or input whose port changes is replaced by a
// new one, and the old one goes through destroy() below.
//
// RtMidi calls back on its own thread; every received message is queued to
// the UI thread and handed to the port layer there, in arrival order. An
// RtMidi error leaves a trace on standard error (reportError) and nothing
// else: the client goes on, or reports ok() false when it could not open.
#pragma once
#include "midi/MidiPorts.h"

#include <memory>
#include <string>

class RtMidiIn;
class RtMidiOut;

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

// Destroys an RtMidi input or output (nullptr: nothing). On JACK its client is
// stopped first: RtMidi 5 frees an output's ring buffer before it closes the
// client, whose process thread may still be reading it, and it unregisters
// the port from the running client, whose notification thread (libjack) may
// be walking the client's port list at that moment. So the back end is told
// it has no port (its process callback then returns at once), the client is
// deactivated (its process thread has ended when that returns), and only then
// is the object deleted: the library frees its data and closes the client,
// and the server drops the port with it. An input with a callback must have
// shut its callback out first (JACK ends the process thread with an
// asynchronous cancel, wherever it is). Other APIs: plain delete.
void destroy(RtMidiIn* in);
void destroy(RtMidiOut* out);
struct Destroy {
    void operator()(RtMidiIn* in) const { destroy(in); }
    void operator()(RtMidiOut* out) const { destroy(out); }
};
// An RtMidiIn or RtMidiOut that goes through destroy().
template <typename T> using Owned = std::unique_ptr<T, Destroy>;

}  // namespace RtMidiClient
