#include "controls/KnobMath.h"

#include <cmath>

namespace KnobMath {

int32_t toInt(double v) { return static_cast<int32_t>(std::lround(v)); }

std::optional<float> pointerAngle(int32_t x, int32_t y, int32_t c) {
    const int32_t dx = x - c, dy = y - c;
    if (dx == 0 && dy == 0) return std::nullopt;
    if (dy == 0) return dx > 0 ? 270.0f : 90.0f;
    if (dx == 0) return dy < 0 ? 180.0f : 0.0f;
    const double d = std::atan(double(dx) / double(dy)) * 57.295828;
    if (dx > 0 && dy < 0) return float(180.0 - d);
    if (dx > 0) return float((90.0 - d) + 270.0);
    if (dy > 0) return float(-d);
    return float((90.0 - d) + 90.0);
}

std::optional<int32_t> turn(int32_t x, int32_t y, int32_t c, float range) {
    std::optional<float> folded = pointerAngle(x, y, c);
    if (!folded) return std::nullopt;
    float a = *folded - 35.0f;
    if (a < 0) a = 0;
    if (a > 290) a = 290;
    return toInt(double(a) * (double(range) / kTravel));
}

int32_t frameIndex(int32_t value, int32_t min, float range) {
    if (!(range > 0)) return 0;
    const float s = float(kTravel) / range;
    const double raw = (kTravel - (double(range) - (double(value) - double(min))) * double(s)) / kDegPerFrame;
    if (raw <= 0) return 0;
    if (raw >= kFrames - 1) return kFrames - 1;
    const int32_t i = toInt(raw);
    return i > kFrames - 1 ? kFrames - 1 : i;
}

bool blocksJump(int32_t v, int32_t lastValue, int32_t min, int32_t max, double midpoint) {
    if (lastValue == max && double(v) < midpoint) return true;
    if (lastValue == min && double(v) > midpoint) return true;
    return false;
}

}  // namespace KnobMath
