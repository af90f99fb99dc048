// An in-process MIDI system for tests: endpoints made by the test (or by a
// unit emulator living in the same process) that clients of the port layer
// list, connect and use like real ports. Delivery is immediate: a send reaches
// the destination's handler inside the call, a sendFrom reaches every input port
// connected to the source inside the call.
#pragma once
#include "midi/MidiPorts.h"

#include <functional>
#include <memory>
#include <string>

namespace MidiLoopback {

// Removes every endpoint and object; the system is available again.
void reset();
// false: clients made from now on cannot open the MIDI system.
void setAvailable(bool available);

// A destination: what a client sends to it arrives in onData, one packet a call.
MidiPorts::EndpointRef addDestination(MidiPorts::Endpoint endpoint,
                                        std::function<void(const std::string&)> onData);
// A source: sendFrom() hands a packet to every input port connected to it.
MidiPorts::EndpointRef addSource(MidiPorts::Endpoint endpoint);
void sendFrom(const MidiPorts::EndpointRef& source, const std::string& packet);
// The endpoint is gone from the system (a later scan no longer lists it).
void remove(const MidiPorts::EndpointRef& endpoint);
// A MIDI object that connection data can name by its unique ID.
void addObject(int32_t uniqueId, std::string name);

// A new client of this system (the port layer's client factory in tests).
std::unique_ptr<MidiPorts::Client> newClient();

// Shorthand for a device with one source and one destination of the same name
// (model "Loopback"): sends to it reach onData; source() emits from it.
struct Device {
    MidiPorts::EndpointRef in;   // destination: the device's input
    MidiPorts::EndpointRef out;  // source: the device's output
    void send(const std::string& packet) const { sendFrom(out, packet); }
};
Device addDevice(const std::string& name, std::function<void(const std::string&)> onData);

}  // namespace MidiLoopback
