// L_Menu_Module: the drum machine's start and stop from the editor.
#pragma once
#include <cstdint>

namespace L_Menu_Module {

// 1 while the drum transport counts as running, 0 while stopped: what the
// program last sent (Menu_FUN) or received (MIDI start FA, stop FC).
extern int32_t ParLedSeqOn;

// With 32, 0, 0 the start/stop toggle; other arguments do nothing.
void Menu_FUN(int32_t key, int32_t modifier, int32_t context);

// ParLedSeqOn back to 0 (tests).
void reset();

}  // namespace L_Menu_Module
