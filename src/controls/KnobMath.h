// The arithmetic of the knob controls: pointer position to value, value to
// knob frame, and the rule that keeps a knob resting at one end from jumping
// across the dead zone to the other. Every real-to-integer conversion of the
// controls goes through toInt, which rounds to the nearest integer.
#pragma once
#include <cstdint>
#include <optional>

namespace KnobMath {

inline constexpr int kFrames = 57;         // knob frames 0 to 56
inline constexpr double kTravel = 290.0;   // degrees from the lowest to the highest position
inline constexpr double kDegPerFrame = 5.18;

// The one real-to-integer rule of the controls: nearest integer, halves away from zero.
int32_t toInt(double v);

// The pointer's angle around the centre (c, c), in degrees measured clockwise on
// the screen from straight down (down 0, left 90, up 180, right 270).
// nullopt exactly at the centre, where there is no angle.
std::optional<float> pointerAngle(int32_t x, int32_t y, int32_t c);

// The value offset 0..range of a pointer position (Parameter::KnobOffsetAt). The travel
// starts 35 degrees clockwise of straight down and ends 35 degrees before it;
// the dead zone below the centre gives 0 on its left half and range on its
// right half. nullopt at the centre.
std::optional<int32_t> turn(int32_t x, int32_t y, int32_t c, float range);

// The knob frame that shows value within min..min+range, always 0..56 (also for
// values outside the range and for a range of 0 or less).
int32_t frameIndex(int32_t value, int32_t min, float range);

// The no-jump rule of a drag step: true when a knob resting at an end (last
// painted value lastValue) must not move to v because v lies beyond the
// midpoint on the far side.
bool blocksJump(int32_t v, int32_t lastValue, int32_t min, int32_t max, double midpoint);

}  // namespace KnobMath
