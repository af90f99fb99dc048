// The filter step rule: the level and flag read from any stored byte, and the
// values written back by a level write and by a flag click.
#include "filterseq/FilterStep.h"

#include <gtest/gtest.h>

TEST(FilterStep, LevelFlagAndWritesOfEveryKindOfStoredValue) {
    struct Case {
        int32_t stored;
        int32_t level;
        bool flag;
        int32_t write50;  // a level write of 50
        int32_t flipped;  // a flag click
    } cases[] = {
        {0, 0, false, 50, 128},       {40, 40, false, 50, 168},    {99, 99, false, 50, 227},
        {100, 99, true, 178, 99},     {110, 99, true, 178, 99},    {127, 99, true, 178, 99},
        {128, 0, true, 178, 0},       {168, 40, true, 178, 40},    {227, 99, true, 178, 99},
        {228, 99, true, 178, 99},     {255, 99, true, 178, 99},    {-3, 0, false, 50, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FilterStep::level(c.stored), c.level);
        EXPECT_EQ(FilterStep::flagOn(c.stored), c.flag);
        EXPECT_EQ(FilterStep::withLevel(c.stored, 50), c.write50);
        EXPECT_EQ(FilterStep::flipped(c.stored), c.flipped);
    }
}

TEST(FilterStep, AWrittenLevelStaysWithinZeroTo99) {
    EXPECT_EQ(FilterStep::withLevel(40, -5), 0);
    EXPECT_EQ(FilterStep::withLevel(40, 150), 99);
    EXPECT_EQ(FilterStep::withLevel(168, -5), 128);
    EXPECT_EQ(FilterStep::withLevel(168, 150), 227);
}
