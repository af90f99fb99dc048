#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sched.h>

namespace {

cpu_set_t allowedHere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

}  // namespace

// The thread runs its work once, and may then run wherever its creator may:
// the place it started on binds it no longer.
TEST(ThreadElsewhereTest, RunsItsWorkAndMayRunWhereverItsCreatorMay) {
    const cpu_set_t creator = allowedHere();
    cpu_set_t seen;
    CPU_ZERO(&seen);
    int runs = 0;
    {
        ThreadElsewhere thread([&] {
            ++runs;
            seen = allowedHere();
        });
        thread.join();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(CPU_EQUAL(&seen, &creator));
        thread.join();  // a second join is none
    }
    EXPECT_EQ(runs, 1);
}

// Destroyed without a join, it waits for its work to end.
TEST(ThreadElsewhereTest, ItsDestructionWaitsForItsWork) {
    std::atomic<bool> release{false}, done{false};
    {
        ThreadElsewhere thread([&] {
            while (!release.load()) sched_yield();
            done = true;
        });
        release = true;
    }
    EXPECT_TRUE(done.load());
}
