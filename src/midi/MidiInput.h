// Where everything the unit sends enters the program: the assembly of SysEx
// messages, MIDI clock, start and stop with the running step pointers of the
// two sequencer windows, and the identity request.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace MidiInput {

// The longest SysEx message collected; a longer one is dropped whole.
inline constexpr std::size_t kSysexCap = 64 * 1024;

// The SysEx message collected so far (empty while nothing is collected).
const std::string& partialMessage();
// Clocks counted since the last start; the step shown is clockCount() / 6 (0
// to 31). A start and restartCount set it to 0; each clock adds one, the
// clock after the 192nd of a round counting as the first of the next.
int32_t clockCount();

// Whether clock may move the running pointers: once the program's start-up
// has enabled them (enablePointers) and while no PointerHold exists.
bool pointersEnabled();
// From now on clock may move the running pointers, except while held (the
// program's start-up, once).
void enablePointers();
// While one exists, clock does not move the running pointers; it still
// counts. Held while a received message is handled and while a bank is
// received. Holds nest, and they may end in any order: the pointers move
// again once every hold has ended. A hold that outlives reset() changes
// nothing at its end.
class PointerHold {
public:
    PointerHold();
    ~PointerHold();
    PointerHold(const PointerHold&) = delete;
    PointerHold& operator=(const PointerHold&) = delete;

private:
    uint32_t generation_;  // the reset() generation it was taken in
};

// The user's switch "Enable Midi Clock sensing": clock moves the running
// pointers only while it is on.
bool clockSensing();
void setClockSensing(bool on);

// Hand-over of one complete SysEx message to the unit protocol: receiveChunk
// calls this with the message. The start-up wiring (app/Wiring.h) sets the
// unit protocol's receive dispatcher UnitLink::handleMessage; tests may put
// another handler here. Every message handed over begins with F0 and ends
// with F7.
extern std::function<void(const std::string& message)> onSysex;
// Asks the unit who it is (set by the start-up wiring: the unit protocol's
// UnitLink::askIdentity, which sends the universal identity request, shows it
// on the status line, and sends it again while the unit does not answer).
extern std::function<void()> sendIdentityRequest;

// The clock drives the running step pointers FilterStepPointerView and DrumStepPointerView
// (core/Views.h) that the two sequencer windows register.

// How many of the clocks that come next cannot start a new step: those before
// the next clock whose step differs from the one before it (0 when the very
// next clock starts a step). Only such a clock can move a pointer.
int32_t clocksBeforeNextStep();
// Takes the clocks that the receiving side holds back (midi/ClockHold.h),
// for them to be counted now; set by the port layer. Unset: none is held.
extern std::function<int32_t()> takeHeldClocks;
// Counts from 0 again (the drum start command): the clocks held back are
// counted first, as they came before.
void restartCount();

// A received start (true) or stop (false) sets the drum transport's run
// state through this: the start-up wiring (app/Wiring.h) points it at
// DrumTransport::setRunning. Unset (tests), a start or stop still acts on the
// pointers and the Start button's face.
extern std::function<void(bool running)> onDrumRunState;

// Handles one received chunk: the bytes of one packet, in order. SysEx data
// is collected after F0 up to its F7 (a chunk may hold part of a message or
// several messages); real-time bytes (F8 to FF) anywhere act as real-time
// messages and never become part of a SysEx message; any other message (a
// status byte and the rest of the chunk up to the next F0) and data outside a
// SysEx message are dropped, and collecting goes on with the next chunk.
void receiveChunk(const std::string& chunk);

// Bytes of the unit's input were lost here (the port layer's client dropped
// packets): the SysEx message being collected is dropped whole, and
// collecting begins again at the next F0, so that no message is joined from
// the head of one and the tail of another.
void receiveLoss();
// Bytes of the unit's input may have been lost here (the MIDI system ran on
// without the port layer's client for a while): the message being collected
// is kept, as nothing may have been lost, and onPossibleLoss is told.
void receivePossibleLoss();
// Told of every loss, sure or possible, on the unit's input (the start-up
// wiring points it at the bank transfer's wait, which then asks the unit
// again soon instead of waiting out its time). Unset: nothing is told.
extern std::function<void()> onPossibleLoss;

// "Not Connected" on the "Midi Setup" window, then the unit is asked who it
// is (sendIdentityRequest); its reply shows "KuvoCube Connected".
void pollUnit();

// Back to the start values (assembly empty, count 0, pointers not enabled
// and no hold, clock sensing off, no hooks: no hand-over, no identity
// request, no run-state hook, no held clocks).
void reset();

}  // namespace MidiInput
