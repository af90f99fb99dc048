// Lets the thread that receives the unit's MIDI hold back the clocks that
// cannot move a running step pointer, so that it wakes the program's thread
// about once a step (every sixth clock) instead of at every clock: at 240
// beats per minute 16 times a second instead of 96. The ALSA back end's
// thread (midi/RtMidiClient.h) wakes the program's thread for each packet it
// hands over, so it holds; on JACK the program's thread takes what came in on
// a timer of its own (midi/JackMidiClient.h), which no clock makes more
// frequent, and nothing is held.
//
// Only a packet that is one clock (F8) alone is held. Any other packet takes
// the held clocks along in front of its own bytes, so that nothing changes
// order, and the clock that may start a new step goes at once with the ones
// held before it: every clock reaches MidiInput::receiveChunk, in order, and the
// pointers draw the same steps at the same clocks as without the hold. After
// each hand-over the program's thread says how many of the coming clocks may
// be held (MidiInput::clocksBeforeNextStep); while a hand-over is on its way
// none is, as its clocks are not counted yet.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

class ClockHold {
public:
    // Receiving thread: the bytes to hand over for a packet, or none when
    // the packet (one clock) is held.
    std::string arrive(const std::string& packet);
    // Program's thread, when it has handled a hand-over: how many of the
    // clocks that come next may be held.
    void handled(int32_t holdable);
    // Program's thread: the clocks held so far, for it to count at once
    // (before it sets the count itself). None is held then until the next
    // hand-over is handled.
    int32_t take();

private:
    std::mutex mutex_;
    int32_t held_ = 0;
    int32_t holdable_ = 0;
    int32_t onTheirWay_ = 0;  // hand-overs made and not handled yet
};
