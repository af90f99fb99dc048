// The port layer's back end on JACK, made of the program's own JACK client
// (midi/JackMidi.h): one client named "KuvoCubeSE" with the output port
// "outport" and the input ports "inport" (the unit's) and "InportKBD" (the
// controller's). Choosing a port connects the client's port to it alone; no
// port of the running client ever goes, so a choice never waits for the
// client to stop. The ports listed are those of the other clients.
//
// The client's process thread queues every received event to the UI thread,
// where the port layer gets it, in arrival order; the unit's input holds back
// the clocks that cannot move a pointer (midi/ClockHold.h) before it queues.
// Active sensing is dropped; SysEx and clock pass.
#pragma once
#include "midi/MidiPorts.h"

#include <memory>

namespace JackMidiClient {

// A client on the JACK server (the one JACK_DEFAULT_SERVER names, never one
// started for it). When there is none, ok() is false and missing() names the
// JACK server besides what `triedBefore` names.
std::unique_ptr<MidiPorts::Client> open(const MidiPorts::Missing& triedBefore);

// Whether the client is one of these (and open).
bool runs(const MidiPorts::Client& client);

}  // namespace JackMidiClient
