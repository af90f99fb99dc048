// The port layer's back end on JACK, made of the program's own JACK client
// (midi/JackMidi.h): one client named "KuvoCubeSE" with the output port
// "outport" and the input ports "inport" (the unit's) and "InportKBD" (the
// controller's). A transfer's next message may be armed on the client
// (JackMidi::Client::arm) and go in the period its answer comes in. Choosing a port connects the client's port to it in place of
// the port chosen before; what others connected to the client's ports (a
// monitor or a second device patched in by the user) stays, and a client
// made after a close (Reset) is patched to them as the closed one was. No
// port of the running client ever goes, so a choice never waits for the
// client to stop. The ports listed are those of the other clients.
//
// The client's process thread keeps every received event in the client's
// input queue and, once its cycle is over, wakes the UI thread, which hands
// them to the port layer in arrival order; with nothing coming in, the UI
// thread sleeps but for a look a second at the server. Where the queue had
// no room for some (the UI thread busy for a while), the port layer is told
// in their place (onInputLost). Active sensing is dropped; SysEx and clock
// pass. The wake-up and the look notice the server gone: the client then
// closes, lists and sends nothing, and tells the port layer once
// (onSystemLost). A server that no longer serves the client (no period for
// 6 s: stopped where it is, or hung) is told once by the look
// (onSystemPaused), and the client stays open; once periods run again it
// goes on by itself, and that is told too.
#pragma once
#include "midi/MidiPorts.h"

#include <cstddef>
#include <memory>

namespace JackMidiClient {

// A client on the JACK server (the one JACK_DEFAULT_SERVER names, never one
// started for it). When there is none, ok() is false and missing() names the
// JACK server besides what `triedBefore` names.
std::unique_ptr<MidiPorts::Client> open(const MidiPorts::Missing& triedBefore);

// Whether the client is one of these (and open).
bool runs(const MidiPorts::Client& client);

// How many of the client's cycles found that the server had run periods
// without it or run it late, so that events may have been lost on its
// inputs (JackMidi::Client::periodsMissed); 0 for a client that is none of
// these.
std::size_t periodsMissed(const MidiPorts::Client& client);

}  // namespace JackMidiClient
