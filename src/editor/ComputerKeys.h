// ComputerKeys: the single-key control of the computer keyboard. The flags live
// in the logic library (ComputerKeys_Flags.cpp), handleKey with the windows
// (ComputerKeys.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QKeyEvent;
class QString;
class QWidget;

namespace ComputerKeys {

// True while a file dialog or a library file action runs: keys do nothing.
extern bool keysDisabled;
// True while the user has switched the single-key control off (Keys menu).
extern bool keysSwitchedOff;
// mutedLevels[n] (n 4 to 7): the level drum-beat value n had when its mute key
// last muted it. It belongs to the voice, not to a drum beat.
extern std::array<int32_t, 11> mutedLevels;

// Whether Shift, Control or Alt is held down at this moment. Empty: the
// platform's asynchronous state of the keys is read. Tests put their own.
extern std::function<bool()> ModifierHeld;

// One key (normally one character) of the main, library, drum beat or filter
// sequencer window, or the letter of a Keys menu item. Does nothing while
// keysDisabled or keysSwitchedOff is set or a modifier is held; otherwise, by the
// lower-cased first character:
//   s       starts or stops the drum machine (DrumTransport::startOrStop)
//   a h k r toggles the Amp, FX, Delay or Reverb switch and sends them all
//   m x     opens the value pop-up on the amp model or the FX type
//   d f g   drum send to the delay, the input or the reverb (parameter 11
//           := 0, 100, 200)
//   u i o p mutes or unmutes the kick, snare, hats or percussion voice of the
//           current drum beat (its level to 0, or back to the level it had)
// Any other key does nothing.
void handleKey(const std::string& key);

// The key of a window's key event as the windows hand it on (their
// Event_KeyDown): an arrow key as the one character 28 to 31
// (Canvas::arrowKeyCode), Escape as 27, any other key its text in UTF-8, as
// handleKey reads it ("" for none, e.g. a modifier key alone).
std::string KeyText(const QKeyEvent& e);

// The buttons (push buttons, check boxes, radio buttons) of a window whose
// keys go to handleKey take no keyboard focus: a click on one leaves the keys
// where they were, so Space, Return and the letters reach the control instead
// of pressing the button clicked last once more.
void buttonsTakeNoFocus(QWidget* window);

// The flags, mutedLevels and ModifierHeld back to their start values (tests).
void resetKeys();

}  // namespace ComputerKeys
