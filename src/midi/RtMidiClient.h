// The port layer's back end on ALSA, through RtMidi (midi/MidiSystem.h picks
// it). Each RtMidi object is a client of its own in the ALSA sequencer: the
// output and the unit's input live as long as the port layer's client, the
// controller input only while a controller is connected to it.
//
// RtMidi calls back on its own thread; every received message is queued to
// the UI thread and handed to the port layer there, in arrival order. An
// RtMidi error leaves a trace on standard error (MidiSystem::reportError) and
// nothing else: the client goes on, or reports ok() false when it could not
// open (missing() then names the ALSA sequencer).
#pragma once
#include "midi/MidiPorts.h"

#include <memory>

namespace RtMidiClient {

// A client on the ALSA sequencer.
std::unique_ptr<MidiPorts::Client> open();

// Whether the client is one of these (and open).
bool runs(const MidiPorts::Client& client);

}  // namespace RtMidiClient
