// L_Menu_Module: the drum machine's start and stop from the editor.
#pragma once
#include <cstdint>

namespace L_Menu_Module {

// 1 while the drum transport counts as running, 0 while stopped: what the
// program last sent (Menu_FUN) or received (MIDI start FA, stop FC, through
// Module2::onParLedSeqOn, which the start-up wiring points here).
extern int32_t ParLedSeqOn;

// With 32, 0, 0 the start/stop toggle, chosen by ParLedSeqOn:
//   start: ParLedSeqOn := 1, FA 00 00 to the unit, the clock count from 0
//          again (Module2::restartCount), the drum beat window's running
//          pointer shown (the window is made, hidden, when it does not
//          exist), the Start button's running face;
//   stop:  FC 00 00 to the unit, ParLedSeqOn := 0, the pointer hidden, the
//          Start button's stopped face; the clock count stays.
// Other arguments do nothing. Nothing is reported; the unit's connection is
// not looked at.
void Menu_FUN(int32_t key, int32_t modifier, int32_t context);

// ParLedSeqOn back to 0 (tests).
void reset();

}  // namespace L_Menu_Module
