// Knob arithmetic: pointer angle to value, value to frame, the no-jump rule.
#include "controls/KnobMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KnobMath;

namespace {

// A knob 70 wide: centre (35, 35).
constexpr int32_t kC = 35;

struct TurnCase {
    const char* where;
    int32_t x, y;
    float range;
    int32_t want;
};

class TurnTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTable, PointerGivesValue) {
    const TurnCase& t = GetParam();
    std::optional<int32_t> got = turn(t.x, t.y, kC, t.range);
    ASSERT_TRUE(got.has_value()) << t.where;
    EXPECT_EQ(*got, t.want) << t.where;
}

INSTANTIATE_TEST_SUITE_P(
    SamplePoints, TurnTable,
    ::testing::Values(
        // Range 4 (Min 0, Max 4).
        TurnCase{"straight above", kC, 0, 4, 2},
        TurnCase{"straight right", 70, kC, 4, 3},
        TurnCase{"straight left", 0, kC, 4, 1},
        TurnCase{"straight below", kC, 70, 4, 0},
        TurnCase{"20 deg left of down", kC - 13, kC + 36, 4, 0},
        TurnCase{"34 deg left of down", kC - 24, kC + 36, 4, 0},
        TurnCase{"20 deg right of down", kC + 13, kC + 36, 4, 4},
        TurnCase{"34 deg right of down", kC + 24, kC + 36, 4, 4},
        TurnCase{"one pixel right of straight below", kC + 1, 70, 4, 4},
        // Range 99.
        TurnCase{"straight right, 0..99", 70, kC, 99, 80},
        TurnCase{"straight above, 0..99", kC, 0, 99, 50},
        TurnCase{"straight left, 0..99", 0, kC, 99, 19},
        TurnCase{"upper right diagonal, 0..99", 70, 0, 99, 65},
        TurnCase{"upper left diagonal, 0..99", 0, 0, 99, 34},
        TurnCase{"lower left diagonal, 0..99", 0, 70, 99, 3},
        TurnCase{"lower right diagonal, 0..99", 70, 70, 99, 96},
        // The whole travel of "Gtr/Drum Bal" reaches its top value.
        TurnCase{"end of travel, 0..101", kC + 24, kC + 36, 101, 101},
        // Far outside the control still gives an angle.
        TurnCase{"far above", kC, -500, 220, 110}));

TEST(KnobTurn, CentreHasNoAngle) {
    EXPECT_FALSE(turn(kC, kC, kC, 99).has_value());
    EXPECT_FALSE(pointerAngle(kC, kC, kC).has_value());
    // One pixel off the centre is an ordinary position again.
    EXPECT_TRUE(turn(kC, kC - 1, kC, 99).has_value());
}

TEST(KnobTurn, AngleIsMonotonicClockwiseAroundTheKnob) {
    // Walk around the centre clockwise from straight down; the folded angle grows.
    float last = -1;
    for (int deg = 1; deg < 360; deg += 7) {
        const double r = deg * 3.14159265358979 / 180.0;
        const int32_t x = kC + int32_t(std::lround(-100 * std::sin(r)));
        const int32_t y = kC + int32_t(std::lround(100 * std::cos(r)));
        std::optional<float> a = pointerAngle(x, y, kC);
        ASSERT_TRUE(a.has_value());
        EXPECT_GT(*a, last) << deg;
        EXPECT_NEAR(*a, deg, 1.0) << deg;
        last = *a;
    }
}

struct FrameCase {
    int32_t value, min;
    float range;
    int32_t want;
};

class FrameTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTable, ValueGivesFrame) {
    const FrameCase& f = GetParam();
    EXPECT_EQ(frameIndex(f.value, f.min, f.range), f.want) << f.value << " in " << f.min << "+" << f.range;
}

INSTANTIATE_TEST_SUITE_P(
    EndsAndBeyond, FrameTable,
    ::testing::Values(
        FrameCase{0, 0, 99, 0}, FrameCase{1, 0, 99, 1}, FrameCase{50, 0, 99, 28}, FrameCase{98, 0, 99, 55},
        FrameCase{99, 0, 99, 56},    // the top value shows the top frame
        FrameCase{150, 0, 99, 56},   // above Max: still the top frame
        FrameCase{-1, 0, 99, 0},     // below Min: held at the bottom frame
        FrameCase{-1000, 0, 99, 0},
        FrameCase{30, 30, 220, 0}, FrameCase{250, 30, 220, 56},
        FrameCase{20, 30, 220, 0},   // a received tempo under 30
        FrameCase{0, 0, 4, 0}, FrameCase{2, 0, 4, 28}, FrameCase{4, 0, 4, 56},
        FrameCase{5, 5, 0, 0}));     // no range: no frame arithmetic, frame 0

struct JumpCase {
    const char* what;
    int32_t v, last, min, max;
    double mid;
    bool blocked;
};

class JumpTable : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpTable, RestingAtAnEnd) {
    const JumpCase& j = GetParam();
    EXPECT_EQ(blocksJump(j.v, j.last, j.min, j.max, j.mid), j.blocked) << j.what;
}

INSTANTIATE_TEST_SUITE_P(
    NoJump, JumpTable,
    ::testing::Values(
        // Preset parameters: midpoint (Max + Min) / 2.
        JumpCase{"at 99, to 20", 20, 99, 0, 99, 49.5, true},
        JumpCase{"at 99, to 49", 49, 99, 0, 99, 49.5, true},
        JumpCase{"at 99, to 50", 50, 99, 0, 99, 49.5, false},
        JumpCase{"at 99, to 60", 60, 99, 0, 99, 49.5, false},
        JumpCase{"at 0, to 50", 50, 0, 0, 99, 49.5, true},
        JumpCase{"at 0, to 49", 49, 0, 0, 99, 49.5, false},
        JumpCase{"in the middle, anywhere", 0, 40, 0, 99, 49.5, false},
        JumpCase{"tempo 30..250 (preset), at 250, to 139", 139, 250, 30, 250, 140.0, true},
        // Global settings: midpoint Max / 2.
        JumpCase{"Global Tempo at 250, to 130", 130, 250, 30, 250, 125.0, false},
        JumpCase{"Global Tempo at 250, to 120", 120, 250, 30, 250, 125.0, true},
        JumpCase{"Global Tempo at 30, to 126", 126, 30, 30, 250, 125.0, true},
        JumpCase{"Global Tempo at 30, to 125", 125, 30, 30, 250, 125.0, false},
        JumpCase{"Gtr/Drum Bal at 101, to 50", 50, 101, 0, 101, 50.5, true},
        JumpCase{"Gtr/Drum Bal at 101, to 51", 51, 101, 0, 101, 50.5, false}));

TEST(KnobRounding, OneRuleForAllConversions) {
    EXPECT_EQ(toInt(2.5), 3);
    EXPECT_EQ(toInt(2.49), 2);
    EXPECT_EQ(toInt(-2.5), -3);
    EXPECT_EQ(toInt(100.99999999999999), 101);
}

}  // namespace
