// Vorn_Functions, the editor's half: the single-key control of the computer
// keyboard. The protocol's half is protocol/Vorn_Functions.h.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace Vorn_Functions {

// True while a file dialog or a library file action runs: keys do nothing.
extern bool KeyDis;
// True while the user has switched the single-key control off (Keys menu).
extern bool KeyboardOFF;
// MuteSQ[n] (n 4 to 7): the level drum-beat value n had when its mute key
// last muted it.
extern std::array<int32_t, 11> MuteSQ;

// One key (normally one character) of the main, library, drum beat or filter
// sequencer window, or the letter of a Keys menu item.
void Komputer(const std::string& key);

// The flags and MuteSQ back to their start values (tests).
void resetKeys();

}  // namespace Vorn_Functions
