#pragma once
// What the JACK server the tests run on carries of the events a client
// writes, and what it tells of ports (no Qt: the ThreadSanitizer tree's tests
// use it too).
#include <jack/jack.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace jackkind {

// The major version of the PipeWire whose JACK library this is (its version
// string says "using PipeWire x.y.z"), or -1 on another JACK.
inline int pipeWireMajor() {
    constexpr const char* kSays = "using PipeWire ";
    const char* version = jack_get_version_string();
    const char* at = version ? std::strstr(version, kSays) : nullptr;
    return at ? std::atoi(at + std::strlen(kSays)) : -1;
}

// Why the server does not carry every event as it was written, or an empty
// string where it does. PipeWire's JACK from 1.x on carries MIDI as packets of
// its own (its libjack says "using PipeWire x.y.z" in its version string): it
// hands a system exclusive message on in pieces of 6 bytes, and drops an event
// that is no whole MIDI message (a later piece of a long system exclusive
// message, bytes without a status byte).
inline std::string whyOnlyWholeMessages() {
    if (pipeWireMajor() < 1) return {};
    return "PipeWire's JACK (1.x) carries only whole MIDI messages, each in one event, and hands a system exclusive "
           "message on in pieces of 6 bytes: the pieces of a long message after the first, and bytes that are no "
           "MIDI message, do not cross it";
}

// Whether the server may lose a period's events on their way from one
// client to another with no sign in the frame time either client sees (a
// jump, or a cycle in the same period as the last): PipeWire's JACK 0.3
// does now and then on a busy machine (a piece of a long message, a period's
// short messages, gone while both clients ran each period in turn). What
// comes is still whole, in order, and never twice: a test that finds fewer
// bytes than were sent there makes its attempt again.
inline bool losesEventsUnseen() { return pipeWireMajor() >= 0; }

// Why the server cannot have connections removed again and again while MIDI
// flows on them, or an empty string where it can. PipeWire's JACK before 1.0
// (0.3.65 on Debian 12) lets a client's period go on with the buffers of a
// connection being removed after they were let go: a client of the
// connection crashes (SIGSEGV inside PipeWire's libjack), seen both in the
// test's own process and in the unit emulator's.
inline std::string whyNoConnectionsRemovedWhileMidiFlows() {
    if (pipeWireMajor() != 0) return {};
    return "PipeWire's JACK before 1.0 crashes a client whose connection is removed while its period runs (inside its "
           "libjack): this case removes connections again and again while MIDI flows on them";
}

// Why the server gives a port that went and came back (its client closed and
// opened again) the identity of the one before, or an empty string where it
// gives it one of its own. The JACK server does (jack_port_uuid() is made
// from the port's place in its table); it tells its clients of every
// connection a port took when it left.
inline std::string whyAPortThatCameBackIsNoNewOne() {
    if (pipeWireMajor() >= 0) return {};
    return "the JACK server gives a port that came back the identity of the one before: a client knows of the "
           "connection the port took when it left only by the server's word";
}

}  // namespace jackkind
