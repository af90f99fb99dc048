/*
 * Gives the picture arrays their single storage; entries start default-constructed.
 */
#include "controls/StatePictures.h"

namespace State {

std::array<Pictures::Picture, 61> knobFrames;
std::array<Pictures::Picture, 3> greenLedFaces;
std::array<Pictures::Picture, 3> redLedFaces;

}  // namespace State
