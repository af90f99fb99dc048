// ControlFaces, the pictures that the parameter controls and the effect
// switches draw: the knob frames and the LED faces. Loaded once at start-up
// (App::startUpFoldersAndSettings), read only afterwards.
#pragma once
#include "controls/Pictures.h"

#include <array>

namespace ControlFaces {

// Knob frames: 0..56 are knb0..knb56, 57 is knb56 again, 58..60 stay empty.
const std::array<Pictures::Picture, 61>& knobFrames();
// Green LED faces of the switch form of the parameter controls: 0 off, 1 on.
const std::array<Pictures::Picture, 3>& greenLedFaces();
// Red LED faces of the effect switches: 0 dark, 1 lit.
const std::array<Pictures::Picture, 3>& redLedFaces();

// Fills the knob frames: knb0 to knb56, and knb56 again as frame 57.
void loadKnobFrames();
// Fills faces 0 and 1 of both LED kinds.
void loadLedFaces();

}  // namespace ControlFaces
