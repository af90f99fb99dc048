// DrumTransport: the drum machine's start and stop from the editor.
#pragma once
#include <cstdint>

namespace DrumTransport {

// 1 while the drum transport counts as running, 0 while stopped: what the
// program last sent (startOrStop) or received (MIDI start FA, stop FC, through
// MidiInput::onDrumRunState, which the start-up wiring points here).
extern int32_t drumRunState;

// With 32, 0, 0 the start/stop toggle, chosen by drumRunState:
//   start: drumRunState := 1, FA 00 00 to the unit, the clock count from 0
//          again (MidiInput::restartCount), the drum beat window's running
//          pointer shown (the window is made, hidden, when it does not
//          exist), the Start button's running face;
//   stop:  FC 00 00 to the unit, drumRunState := 0, the pointer hidden, the
//          Start button's stopped face; the clock count stays.
// Other arguments do nothing. Nothing is reported; the unit's connection is
// not looked at.
void startOrStop(int32_t key, int32_t modifier, int32_t context);

// drumRunState back to 0 (tests).
void reset();

}  // namespace DrumTransport
