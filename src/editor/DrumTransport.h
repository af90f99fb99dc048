// DrumTransport: the drum machine's start and stop from the editor.
#pragma once
#include <cstdint>

namespace DrumTransport {

// Whether the drum transport counts as running: what the program last sent
// (start, stop, startOrStop) or received (MIDI start FA, stop FC, through
// MidiInput::onDrumRunState, which the start-up wiring points at setRunning).
bool isRunning();
// The run state as the unit said it (a received start or stop); sends and
// shows nothing.
void setRunning(bool running);

// start: running, FA 00 00 to the unit, the clock count from 0 again
//        (MidiInput::restartCount), the drum beat window's running pointer
//        shown (the window is made, hidden, when it does not exist), the
//        Start button's running face;
// stop:  FC 00 00 to the unit, stopped, the pointer hidden, the Start
//        button's stopped face; the clock count stays.
// Each acts whatever the run state was. Nothing is reported; the unit's
// connection is not looked at.
void start();
void stop();

// With 32, 0, 0 the start/stop toggle: stop while running, else start.
// Other arguments do nothing.
void startOrStop(int32_t key, int32_t modifier, int32_t context);

// Stopped again (tests).
void reset();

}  // namespace DrumTransport
