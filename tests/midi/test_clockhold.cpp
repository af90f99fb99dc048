// The receiving side's hold on clocks that cannot move a pointer: what each
// packet hands over, as the program's thread handles the hand-overs.
#include "midi/ClockHold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string C = "\xF8";
std::string clocks(int n) { return std::string(std::size_t(n), '\xF8'); }

// One step of a run: a packet arrives (and hands over `out`, none when
// held), the program's thread handles a hand-over and allows `n` clocks to be
// held, or it takes the held clocks (and gets `n`).
struct Step {
    enum Kind { Arrive, Handled, Take } kind;
    std::string packet;
    std::string out;
    int n = 0;
};
Step arrive(std::string packet, std::string out) { return {Step::Arrive, std::move(packet), std::move(out), 0}; }
Step handled(int n) { return {Step::Handled, {}, {}, n}; }
Step take(int n) { return {Step::Take, {}, {}, n}; }

struct Script {
    const char* what;
    std::vector<Step> steps;
};

TEST(ClockHold, HandsOverEveryByteInOrderAndWakesOnlyForClocksThatMayStartAStep) {
    const Script runs[] = {
        {"six clocks of a step, one hand-over",
         {arrive(C, C), handled(5), arrive(C, ""), arrive(C, ""), arrive(C, ""), arrive(C, ""), arrive(C, ""),
          arrive(C, clocks(6)), handled(5), arrive(C, "")}},
        {"another packet takes the held clocks in front of its own bytes",
         {arrive(C, C), handled(5), arrive(C, ""), arrive(C, ""), arrive("\xF0\x01\xF7", clocks(2) + "\xF0\x01\xF7"),
          arrive(C, C), handled(0), handled(3), arrive(C, ""), arrive("\xFA", C + "\xFA")}},
        {"nothing is held while a hand-over is on its way",
         {arrive(C, C), arrive(C, C), handled(5), arrive(C, C), handled(4), handled(4), arrive(C, "")}},
        {"a packet of more than one clock is not held",
         {arrive(C, C), handled(5), arrive(C, ""), arrive(clocks(2), clocks(3))}},
        {"nothing is held before the first hand-over, nor when none may be",
         {arrive(C, C), arrive(C, C), handled(0), handled(0), arrive(C, C)}},
        {"the program's thread takes the held clocks; then none is held until a hand-over is handled",
         {arrive(C, C), handled(5), arrive(C, ""), arrive(C, ""), take(2), take(0), arrive(C, C), handled(5),
          arrive(C, "")}},
    };
    for (const Script& run : runs) {
        ClockHold hold;
        int i = 0;
        for (const Step& s : run.steps) {
            ++i;
            switch (s.kind) {
            case Step::Arrive: EXPECT_EQ(hold.arrive(s.packet), s.out) << run.what << ", step " << i; break;
            case Step::Handled: hold.handled(s.n); break;
            case Step::Take: EXPECT_EQ(hold.take(), s.n) << run.what << ", step " << i; break;
            }
        }
    }
}

}  // namespace
