// State's pictures (Qt); the rest of the shared state is in core/State.h.
// Filled at start-up (App::loadKnobFrames, App::startUpFoldersAndSettings), drawn by the controls.
#pragma once
#include "controls/Pictures.h"

#include <array>

namespace State {

// Knob frames: 0..56 are knb0..knb56, 57 is knb56 again, 58..60 stay empty.
extern std::array<Pictures::Picture, 61> knobFrames;
// Green LED faces of the switch form of the parameter controls: 0 off, 1 on.
extern std::array<Pictures::Picture, 3> greenLedFaces;
// Red LED faces of the effect switches: 0 dark, 1 lit.
extern std::array<Pictures::Picture, 3> redLedFaces;

}  // namespace State
