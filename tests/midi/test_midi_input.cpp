// Where everything the unit sends enters: SysEx messages assembled from the
// pieces they arrive in, the MIDI clock driving the sequencer windows' running
// pointers, a received start, the connection poll, and the echo guard that
// keeps what the program shows from going back to the unit.
#include "midi/MidiInput.h"

#include "ClockCount.h"
#include "MidiTestKit.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using miditest::bytes;

// A sequencer window's running pointer (FilterStepPointerView or DrumStepPointerView).
template <class Pointer> struct PointerLog : Pointer {
    std::vector<int> steps;
    std::vector<bool> shown;
    bool open = false;  // its window is open: the clock drives it
    void moveToStep(int32_t step) override { steps.push_back(step); }
    void setVisible(bool v) override { shown.push_back(v); }
    bool driven() const override { return open; }
};

struct ViewLog : DrumTransportView {
    std::vector<std::string> faces;
    void setTransportButtonPicture(int index, const std::string& picture) override {
        faces.push_back(std::to_string(index) + " " + picture);
    }
};

class MidiInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        MidiInput::onSysex = [this](const std::string& message) { handed.push_back(message); };
    }
    void TearDown() override { resetAll(); }
    void feed(const std::vector<std::string>& chunks) {
        for (const auto& c : chunks) MidiInput::receiveChunk(c);
    }
    std::vector<std::string> handed;
};

// ---- SysEx assembly ----

struct ChunkCase {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> handed;  // messages handed over, in order
    std::string left;                 // what stays in the assembly
    int clocks;                       // clocks counted
};

class ChunkTable : public MidiInputTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkTable, HandsOverExactlyTheCompleteMessages) {
    const ChunkCase& c = GetParam();
    feed(c.chunks);
    EXPECT_EQ(handed, c.handed) << c.what;
    EXPECT_EQ(MidiInput::partialMessage(), c.left) << c.what;
    EXPECT_EQ(MidiInput::clockCount(), c.clocks) << c.what;
}

const std::string kPreset = [] {
    std::string m = bytes({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00, 0x0B, 0x02});
    m += std::string(74, '\x11');
    m.push_back(static_cast<char>(0xF7));
    return m;
}();

INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkTable,
    ::testing::Values(
        ChunkCase{"whole 85-byte dump in one chunk", {kPreset}, {kPreset}, "", 0},
        ChunkCase{"split over three chunks",
                  {kPreset.substr(0, 3), kPreset.substr(3, 7), kPreset.substr(10)},
                  {kPreset},
                  "",
                  0},
        ChunkCase{"F0 restarts and drops the unfinished message",
                  {bytes({0xF0, 0x01, 0x02}), bytes({0xF0, 0x7E, 0x05}), bytes({0x06, 0xF7})},
                  {bytes({0xF0, 0x7E, 0x05, 0x06, 0xF7})},
                  "",
                  0},
        ChunkCase{"data without F0 before it is dropped",
                  {bytes({0x01, 0x02}), bytes({0x03, 0xF7})},
                  {},
                  "",
                  0},
        ChunkCase{"F7 alone with nothing collected is dropped", {bytes({0xF7})}, {}, "", 0},
        ChunkCase{"note-on between two chunks is dropped, collecting goes on",
                  {bytes({0xF0, 0x01}), bytes({0x90, 0x3C, 0x64}), bytes({0x02, 0xF7})},
                  {bytes({0xF0, 0x01, 0x02, 0xF7})},
                  "",
                  0},
        ChunkCase{"clock chunk between two chunks is counted",
                  {bytes({0xF0, 0x01}), bytes({0xF8}), bytes({0x02, 0xF7})},
                  {bytes({0xF0, 0x01, 0x02, 0xF7})},
                  "",
                  1},
        ChunkCase{"clock byte inside a SysEx chunk is a clock, not data",
                  {bytes({0xF0, 0x01, 0xF8, 0x02, 0xF7})},
                  {bytes({0xF0, 0x01, 0x02, 0xF7})},
                  "",
                  1},
        ChunkCase{"two messages in one chunk are split at F7",
                  {bytes({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7})},
                  {bytes({0xF0, 0x01, 0xF7}), bytes({0xF0, 0x02, 0x03, 0xF7})},
                  "",
                  0},
        ChunkCase{"a message and the start of the next",
                  {bytes({0xF0, 0x01, 0xF7, 0xF0, 0x02})},
                  {bytes({0xF0, 0x01, 0xF7})},
                  bytes({0xF0, 0x02}),
                  0},
        ChunkCase{"every byte of F8 F8 F8 is a clock", {bytes({0xF8, 0xF8, 0xF8})}, {}, "", 3},
        ChunkCase{"empty chunk changes nothing", {bytes({0xF0, 0x01}), ""}, {}, bytes({0xF0, 0x01}), 0},
        ChunkCase{"a chunk of a short message and then SysEx",
                  {bytes({0x90, 0x3C, 0x64, 0xF0, 0x01, 0xF7})},
                  {bytes({0xF0, 0x01, 0xF7})},
                  "",
                  0},
        ChunkCase{"active sensing inside SysEx is ignored",
                  {bytes({0xF0, 0x01, 0xFE, 0x02, 0xF7})},
                  {bytes({0xF0, 0x01, 0x02, 0xF7})},
                  "",
                  0}));

TEST_F(MidiInputTest, MessageOverTheCapIsDroppedWholeWithItsTail) {
    std::string big = bytes({0xF0}) + std::string(MidiInput::kSysexCap, '\x01');
    MidiInput::receiveChunk(big);
    EXPECT_TRUE(MidiInput::partialMessage().empty());
    MidiInput::receiveChunk(bytes({0x01, 0x02, 0xF7}));  // the rest of the long message
    EXPECT_TRUE(handed.empty());
    // The next message comes through again.
    MidiInput::receiveChunk(bytes({0xF0, 0x05, 0xF7}));
    EXPECT_EQ(handed, std::vector<std::string>{bytes({0xF0, 0x05, 0xF7})});
}

TEST_F(MidiInputTest, MessageExactlyAtTheCapComesThrough) {
    std::string m = bytes({0xF0}) + std::string(MidiInput::kSysexCap - 2, '\x01') + bytes({0xF7});
    ASSERT_EQ(m.size(), MidiInput::kSysexCap);
    MidiInput::receiveChunk(m);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].size(), MidiInput::kSysexCap);
}

TEST_F(MidiInputTest, AssemblyIsEmptyAndTheMessageHandedOverWhenTheHandlerRuns) {
    std::string seenAssembly = "unset";
    std::string seenMessage;
    MidiInput::onSysex = [&](const std::string& message) {
        seenAssembly = MidiInput::partialMessage();
        seenMessage = message;
    };
    MidiInput::receiveChunk(bytes({0xF0, 0x7E, 0xF7}));
    EXPECT_EQ(seenAssembly, "");
    EXPECT_EQ(seenMessage, bytes({0xF0, 0x7E, 0xF7}));
}

// A loss in the stream (the port layer's client dropped packets) between
// chunks: the message being collected there is dropped whole, so that its
// head is never joined to another's tail; whole messages before and after
// the loss are handed over, and clock lost nothing of its count.
struct LossCase {
    const char* what;
    std::vector<std::optional<std::string>> stream;  // chunks, and the losses (nullopt) between them
    std::vector<std::string> handed;
};

class LossTable : public MidiInputTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossTable, ALossDropsThePartialMessage) {
    const LossCase& c = GetParam();
    for (const std::optional<std::string>& step : c.stream) {
        if (step) MidiInput::receiveChunk(*step);
        else MidiInput::receiveLoss();
    }
    EXPECT_EQ(handed, c.handed) << c.what;
    EXPECT_EQ(MidiInput::clockCount(), 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LossTable,
    ::testing::Values(
        LossCase{"a head, a loss, another's tail: nothing joined",
                 {bytes({0xF0, 0x01, 0x02}), std::nullopt, bytes({0x07, 0x08, 0xF7}), bytes({0xF8})},
                 {}},
        LossCase{"a head and a middle, a loss, a tail, then a whole message",
                 {bytes({0xF0, 0x01}), bytes({0x02, 0xF8}), std::nullopt, bytes({0x08, 0xF7, 0xF0, 0x05, 0xF7})},
                 {bytes({0xF0, 0x05, 0xF7})}},
        LossCase{"a loss between whole messages changes nothing",
                 {bytes({0xF0, 0x01, 0xF7}), std::nullopt, std::nullopt, bytes({0xF8, 0xF0, 0x02, 0xF7})},
                 {bytes({0xF0, 0x01, 0xF7}), bytes({0xF0, 0x02, 0xF7})}},
        LossCase{"a loss, then a message that begins with its F0",
                 {bytes({0xF0, 0x01}), std::nullopt, bytes({0xF0, 0x02, 0xF8}), bytes({0x03, 0xF7})},
                 {bytes({0xF0, 0x02, 0x03, 0xF7})}}));

// ---- Clock, start, stop ----

class ClockTest : public MidiInputTest {
protected:
    void SetUp() override {
        MidiInputTest::SetUp();
        MidiInput::enablePointers();
        MidiInput::setClockSensing(true);
        filter.open = true;
        drum.open = true;
    }
    void clocks(int n) {
        for (int i = 0; i < n; ++i) MidiInput::receiveChunk(bytes({0xF8}));
    }
    PointerLog<FilterStepPointerView> filter;
    PointerLog<DrumStepPointerView> drum;
    ViewLog view;
    ScopedView<FilterStepPointerView> filterReg{filter};
    ScopedView<DrumStepPointerView> drumReg{drum};
    ScopedView<DrumTransportView> viewReg{view};
};

TEST_F(ClockTest, After193ClocksFromAStartTheStepsRun0To31ThenAgain0) {
    bringClockCountTo(77);
    MidiInput::receiveChunk(bytes({0xFA}));
    clocks(193);
    ASSERT_EQ(drum.steps.size(), 193u);
    for (int i = 0; i < 192; ++i) ASSERT_EQ(drum.steps[i], i / 6) << "clock " << i + 1;
    EXPECT_EQ(drum.steps[192], 0);
    EXPECT_EQ(filter.steps, drum.steps);
    EXPECT_EQ(MidiInput::clockCount(), 1);
}

// The clocks that may be held back are exactly those that repeat the step
// of the clock before them.
TEST_F(ClockTest, ClocksBeforeNextStepAreThoseThatKeepTheStep) {
    const std::pair<int, int> table[] = {{0, 0}, {1, 5}, {5, 1}, {6, 0}, {7, 5}, {191, 1}, {192, 0}};
    for (auto [count, before] : table) {
        bringClockCountTo(count);
        EXPECT_EQ(MidiInput::clocksBeforeNextStep(), before) << count;
    }
    bringClockCountTo(0);
    for (int i = 0; i < 2 * 192; ++i) {
        const int hold = MidiInput::clocksBeforeNextStep();
        const std::size_t from = drum.steps.size();
        clocks(hold + 1);
        for (int k = 0; k < hold; ++k) ASSERT_EQ(drum.steps[from + k], from ? drum.steps[from - 1] : -1) << i;
        if (from) {
            ASSERT_NE(drum.steps.back(), drum.steps[from - 1]) << i;
        }
        i += hold;
    }
}

TEST_F(ClockTest, ARestartCountsTheHeldClocksFirstThenCountsFromZero) {
    bringClockCountTo(10);
    MidiInput::restartCount();  // none held
    EXPECT_EQ(MidiInput::clockCount(), 0);
    EXPECT_TRUE(drum.steps.empty());

    bringClockCountTo(10);
    int held = 3;
    MidiInput::takeHeldClocks = [&] { return std::exchange(held, 0); };
    MidiInput::restartCount();
    EXPECT_EQ(drum.steps, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(filter.steps, drum.steps);
    EXPECT_EQ(MidiInput::clockCount(), 0);
    clocks(1);
    EXPECT_EQ(drum.steps.back(), 0);
}

TEST_F(ClockTest, EitherSwitchOffStopsTheDrawingButNotTheCount) {
    for (auto [en, on] : {std::pair{false, true}, std::pair{true, false}}) {
        filter.steps.clear();
        drum.steps.clear();
        bringClockCountTo(0);
        std::optional<MidiInput::PointerHold> held;
        if (!en) held.emplace();
        MidiInput::setClockSensing(on);
        clocks(12);
        EXPECT_TRUE(drum.steps.empty());
        EXPECT_TRUE(filter.steps.empty());
        EXPECT_EQ(MidiInput::clockCount(), 12);
        held.reset();
        MidiInput::setClockSensing(true);
        clocks(1);
        EXPECT_EQ(drum.steps, std::vector<int>{2});  // continues at the running count
    }
}

// Holds nest and may end in either order (a Receive window's hold ends while
// the hold of the message that closed it is still taken): clock moves the
// pointers again once every hold has ended, not before.
TEST_F(ClockTest, PointersMoveAgainOnlyOnceEveryHoldHasEnded) {
    for (const bool outerEndsFirst : {false, true}) {
        drum.steps.clear();
        std::optional<MidiInput::PointerHold> outer(std::in_place);
        std::optional<MidiInput::PointerHold> inner(std::in_place);
        (outerEndsFirst ? outer : inner).reset();
        EXPECT_FALSE(MidiInput::pointersEnabled()) << outerEndsFirst;
        clocks(1);
        EXPECT_TRUE(drum.steps.empty()) << outerEndsFirst;
        (outerEndsFirst ? inner : outer).reset();
        EXPECT_TRUE(MidiInput::pointersEnabled()) << outerEndsFirst;
        clocks(1);
        EXPECT_EQ(drum.steps.size(), 1u) << outerEndsFirst;
    }
}

// A hold taken before a reset (a window's, ending in a later test) leaves the
// holds taken after it as they are; and no hold's end enables the pointers
// before the start-up has.
TEST_F(MidiInputTest, AHoldFromBeforeAResetChangesNothingAtItsEnd) {
    std::optional<MidiInput::PointerHold> old(std::in_place);
    MidiInput::reset();
    old.reset();
    EXPECT_FALSE(MidiInput::pointersEnabled());
    MidiInput::enablePointers();
    EXPECT_TRUE(MidiInput::pointersEnabled());
    {
        const MidiInput::PointerHold hold;
        EXPECT_FALSE(MidiInput::pointersEnabled());
    }
    EXPECT_TRUE(MidiInput::pointersEnabled());
}

TEST_F(ClockTest, OnlyPointersOfWindowsThatExistAreDriven) {
    filter.open = false;
    clocks(1);
    EXPECT_TRUE(filter.steps.empty());
    EXPECT_EQ(drum.steps.size(), 1u);
    DrumStepPointerView::unset(&drum);  // flag set but no window registered: nothing happens
    clocks(1);
    EXPECT_EQ(drum.steps.size(), 1u);
}

TEST_F(ClockTest, StartShowsTheDrumPointerSetsTheRunStateAndTheRunningFace) {
    std::vector<int> runState;
    MidiInput::onDrumRunState = [&](int32_t v) { runState.push_back(v); };
    bringClockCountTo(50);
    MidiInput::receiveChunk(bytes({0xFA}));
    EXPECT_EQ(MidiInput::clockCount(), 0);
    EXPECT_EQ(drum.shown, std::vector<bool>{true});
    EXPECT_EQ(filter.shown, std::vector<bool>{true});  // shown again after an earlier stop
    EXPECT_EQ(runState, std::vector<int>{1});
    EXPECT_EQ(view.faces, std::vector<std::string>{"0 kc_butround_playon"});

    clocks(8);
    MidiInput::receiveChunk(bytes({0xFC}));
    EXPECT_EQ(MidiInput::clockCount(), 8);  // a stop keeps the count
    EXPECT_EQ(filter.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(runState, (std::vector<int>{1, 0}));
    EXPECT_EQ(view.faces.back(), "0 kc_butround_play");
    clocks(1);
    EXPECT_EQ(MidiInput::clockCount(), 9);
}

TEST_F(ClockTest, StartBeforeTheDrumWindowExistsLeavesThePointerAlone) {
    drum.open = false;
    MidiInput::receiveChunk(bytes({0xFA}));
    EXPECT_TRUE(drum.shown.empty());
    EXPECT_EQ(view.faces, std::vector<std::string>{"0 kc_butround_playon"});
}

// ---- Identity request ----

struct StatLog : MidiSetupView {
    std::vector<std::string> texts;
    void showConnectionStatus(const std::string& t) override { texts.push_back(t); }
};

struct Sent : Transport::Sink {
    std::vector<std::string> got;
    void deliver(const std::string& m) override { got.push_back(m); }
};

TEST_F(MidiInputTest, PollShowsNotConnectedAndSendsTheIdentityRequest) {
    StatLog stat;
    Sent sent;
    ScopedView<MidiSetupView> statReg(stat);
    Transport::reset();
    Transport::setSink(&sent);
    MidiInput::pollUnit();
    EXPECT_EQ(stat.texts, std::vector<std::string>{"Not Connected"});
    EXPECT_EQ(sent.got, std::vector<std::string>{bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7})});
    Transport::reset();
}

// A display nested in another puts the guard back as it found it: the outer
// display keeps its guard, and a guard that was clear is clear again.
TEST_F(MidiInputTest, EchoGuardScopesNest) {
    EXPECT_FALSE(EchoGuard::isSet());
    {
        const EchoGuard::Scope outer;
        EXPECT_TRUE(EchoGuard::isSet());
        {
            const EchoGuard::Scope inner;
            EXPECT_TRUE(EchoGuard::isSet());
        }
        EXPECT_TRUE(EchoGuard::isSet()) << "the inner scope leaves the outer one's guard";
    }
    EXPECT_FALSE(EchoGuard::isSet());
}

}  // namespace
