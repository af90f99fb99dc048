// ComputerKeys: the single-key control of the computer keyboard. Its state
// lives in the logic library (ComputerKeys_Flags.cpp), handleKey with the
// windows (ComputerKeys.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class QKeyEvent;
class QString;
class QWidget;

namespace ComputerKeys {

// True while a file dialog or a library file action runs (a KeysSuspended
// lives): keys do nothing.
bool keysDisabled();
// True while the user has switched the single-key control off (Keys menu).
bool keysSwitchedOff();
// The Keys menu's switch: the single-key control off (true) or on again.
void switchKeysOff(bool off);
// The level drum-beat value n (4 to 7) had when its mute key last muted it; 0
// before that and for any other n. It belongs to the voice, not to a drum beat.
int32_t mutedLevel(int32_t n);
// The mute key of drum-beat value n (4 to 7) pressed while the value is
// `value` (its sample times 10 plus its level, 0 to 99): gives the value it
// takes. A sounding voice is muted (level 0, its level remembered as
// mutedLevel(n)), a silent one gets the remembered level back. Any other n
// gives the value as it is.
int32_t muteOrUnmute(int32_t n, int32_t value);

// Whether Shift, Control or Alt is held down at this moment. Empty: the
// platform's asynchronous state of the keys is read. Tests put their own.
extern std::function<bool()> ModifierHeld;

// One key (normally one character) of the main, library, drum beat or filter
// sequencer window, or the letter of a Keys menu item. Does nothing while
// keysDisabled() or keysSwitchedOff() or a modifier is held; otherwise, by the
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

// The flags, the muted levels and ModifierHeld back to their start values (tests).
void resetKeys();

}  // namespace ComputerKeys
