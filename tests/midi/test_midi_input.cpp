#include "midi/Module2.h"

#include "core/A____A.h"
#include "core/Views.h"
#include "midi/Transport.h"
#include "MidiTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using miditest::bytes;

// A sequencer window's running pointer (Runner1View or RunnerSView).
template <class Pointer> struct PointerLog : Pointer {
    std::vector<int> steps;
    std::vector<bool> shown;
    void RunBar(int32_t step) override { steps.push_back(step); }
    void setVisible(bool v) override { shown.push_back(v); }
};

struct ViewLog : DrumTransportView {
    std::vector<std::string> faces;
    void setSeqButPicture(int index, const std::string& picture) override {
        faces.push_back(std::to_string(index) + " " + picture);
    }
};

class Module2Test : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        Module2::onSysex = [this] {
            handed.push_back(A____A::minm);
            A____A::minm.clear();
        };
    }
    void TearDown() override { resetAll(); }
    void feed(const std::vector<std::string>& chunks) {
        for (const auto& c : chunks) Module2::SysexFilter(c);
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

class ChunkTable : public Module2Test, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkTable, HandsOverExactlyTheCompleteMessages) {
    const ChunkCase& c = GetParam();
    feed(c.chunks);
    EXPECT_EQ(handed, c.handed) << c.what;
    EXPECT_EQ(Module2::midimex, c.left) << c.what;
    EXPECT_EQ(Module2::SongPos, c.clocks) << c.what;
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

TEST_F(Module2Test, MessageOverTheCapIsDroppedWholeWithItsTail) {
    std::string big = bytes({0xF0}) + std::string(Module2::kSysexCap, '\x01');
    Module2::SysexFilter(big);
    EXPECT_TRUE(Module2::midimex.empty());
    Module2::SysexFilter(bytes({0x01, 0x02, 0xF7}));  // the rest of the long message
    EXPECT_TRUE(handed.empty());
    // The next message comes through again.
    Module2::SysexFilter(bytes({0xF0, 0x05, 0xF7}));
    EXPECT_EQ(handed, std::vector<std::string>{bytes({0xF0, 0x05, 0xF7})});
}

TEST_F(Module2Test, MessageExactlyAtTheCapComesThrough) {
    std::string m = bytes({0xF0}) + std::string(Module2::kSysexCap - 2, '\x01') + bytes({0xF7});
    ASSERT_EQ(m.size(), Module2::kSysexCap);
    Module2::SysexFilter(m);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].size(), Module2::kSysexCap);
}

TEST_F(Module2Test, AssemblyIsEmptyAndMinmFilledWhenTheHandlerRuns) {
    std::string seenAssembly = "unset";
    std::string seenMinm;
    Module2::onSysex = [&] {
        seenAssembly = Module2::midimex;
        seenMinm = A____A::minm;
    };
    Module2::SysexFilter(bytes({0xF0, 0x7E, 0xF7}));
    EXPECT_EQ(seenAssembly, "");
    EXPECT_EQ(seenMinm, bytes({0xF0, 0x7E, 0xF7}));
}

// ---- Clock, start, stop ----

class ClockTest : public Module2Test {
protected:
    void SetUp() override {
        Module2Test::SetUp();
        Module2::BarPosEN = true;
        Module2::BarPosON = true;
        A____A::FSeq_Win = 1;
        A____A::LSeq_Win = 1;
    }
    void clocks(int n) {
        for (int i = 0; i < n; ++i) Module2::SysexFilter(bytes({0xF8}));
    }
    PointerLog<Runner1View> filter;
    PointerLog<RunnerSView> drum;
    ViewLog view;
    ScopedView<Runner1View> filterReg{filter};
    ScopedView<RunnerSView> drumReg{drum};
    ScopedView<DrumTransportView> viewReg{view};
};

TEST_F(ClockTest, After193ClocksFromAStartTheStepsRun0To31ThenAgain0) {
    Module2::SongPos = 77;
    Module2::SysexFilter(bytes({0xFA}));
    clocks(193);
    ASSERT_EQ(drum.steps.size(), 193u);
    for (int i = 0; i < 192; ++i) ASSERT_EQ(drum.steps[i], i / 6) << "clock " << i + 1;
    EXPECT_EQ(drum.steps[192], 0);
    EXPECT_EQ(filter.steps, drum.steps);
    EXPECT_EQ(Module2::SongPos, 1);
}

// The clocks that may be held back are exactly those that repeat the step
// of the clock before them.
TEST_F(ClockTest, ClocksBeforeNextStepAreThoseThatKeepTheStep) {
    const std::pair<int, int> table[] = {{0, 0}, {1, 5}, {5, 1}, {6, 0}, {7, 5}, {191, 1}, {192, 0}, {250, 0}, {-4, 0}};
    for (auto [count, before] : table) {
        Module2::SongPos = count;
        EXPECT_EQ(Module2::clocksBeforeNextStep(), before) << count;
    }
    Module2::SongPos = 0;
    for (int i = 0; i < 2 * 192; ++i) {
        const int hold = Module2::clocksBeforeNextStep();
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
    Module2::SongPos = 10;
    Module2::restartCount();  // none held
    EXPECT_EQ(Module2::SongPos, 0);
    EXPECT_TRUE(drum.steps.empty());

    int held = 3;
    Module2::takeHeldClocks = [&] { return std::exchange(held, 0); };
    Module2::SongPos = 10;
    Module2::restartCount();
    EXPECT_EQ(drum.steps, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(filter.steps, drum.steps);
    EXPECT_EQ(Module2::SongPos, 0);
    clocks(1);
    EXPECT_EQ(drum.steps.back(), 0);
}

TEST_F(ClockTest, EitherSwitchOffStopsTheDrawingButNotTheCount) {
    for (auto [en, on] : {std::pair{false, true}, std::pair{true, false}}) {
        filter.steps.clear();
        drum.steps.clear();
        Module2::SongPos = 0;
        Module2::BarPosEN = en;
        Module2::BarPosON = on;
        clocks(12);
        EXPECT_TRUE(drum.steps.empty());
        EXPECT_TRUE(filter.steps.empty());
        EXPECT_EQ(Module2::SongPos, 12);
        Module2::BarPosEN = Module2::BarPosON = true;
        clocks(1);
        EXPECT_EQ(drum.steps, std::vector<int>{2});  // continues at the running count
    }
}

TEST_F(ClockTest, OnlyPointersOfWindowsThatExistAreDriven) {
    A____A::FSeq_Win = 0;
    clocks(1);
    EXPECT_TRUE(filter.steps.empty());
    EXPECT_EQ(drum.steps.size(), 1u);
    RunnerSView::unset(&drum);  // flag set but no window registered: nothing happens
    clocks(1);
    EXPECT_EQ(drum.steps.size(), 1u);
}

TEST_F(ClockTest, StartShowsTheDrumPointerSetsTheRunStateAndTheRunningFace) {
    std::vector<int> runState;
    Module2::onParLedSeqOn = [&](int32_t v) { runState.push_back(v); };
    Module2::SongPos = 50;
    Module2::SysexFilter(bytes({0xFA}));
    EXPECT_EQ(Module2::SongPos, 0);
    EXPECT_EQ(drum.shown, std::vector<bool>{true});
    EXPECT_EQ(filter.shown, std::vector<bool>{true});  // shown again after an earlier stop
    EXPECT_EQ(runState, std::vector<int>{1});
    EXPECT_EQ(view.faces, std::vector<std::string>{"0 kc_butround_playon"});

    clocks(8);
    Module2::SysexFilter(bytes({0xFC}));
    EXPECT_EQ(Module2::SongPos, 8);  // a stop keeps the count
    EXPECT_EQ(filter.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(runState, (std::vector<int>{1, 0}));
    EXPECT_EQ(view.faces.back(), "0 kc_butround_play");
    clocks(1);
    EXPECT_EQ(Module2::SongPos, 9);
}

TEST_F(ClockTest, StartBeforeTheDrumWindowExistsLeavesThePointerAlone) {
    A____A::LSeq_Win = 0;
    Module2::SysexFilter(bytes({0xFA}));
    EXPECT_TRUE(drum.shown.empty());
    EXPECT_EQ(view.faces, std::vector<std::string>{"0 kc_butround_playon"});
}

// ---- Identity request ----

struct StatLog : MidiSetupView {
    std::vector<std::string> texts;
    void setStat(const std::string& t) override { texts.push_back(t); }
};

struct Sent : Transport::Sink {
    std::vector<std::string> got;
    void deliver(const std::string& m) override { got.push_back(m); }
};

TEST_F(Module2Test, PollShowsNotConnectedAndSendsTheIdentityRequest) {
    StatLog stat;
    Sent sent;
    ScopedView<MidiSetupView> statReg(stat);
    Transport::reset();
    Transport::setSink(&sent);
    Module2::Poll();
    EXPECT_EQ(stat.texts, std::vector<std::string>{"Not Connected"});
    EXPECT_EQ(sent.got, std::vector<std::string>{bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7})});
    Transport::reset();
}

}  // namespace
