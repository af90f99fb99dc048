// The drum beat model: storing, decoding, showing and sending drum beat
// values, shown through a recording window view; and the protocol's
// DrumBeatDisplay answered by the model.
#include "../protocol/ProtocolTest.h"

#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatView.h"
#include "drumseq/DrumBeatViewAdaptor.h"
#include "midi/EchoGuard.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window as the model sees it: lanes at their layout tops, and every
// call remembered.
struct RecordingDrumBeatView : DrumBeatView {
    // A light read before the model has set it comes out visible at top -1, a place no lane has,
    // so a call that was not made cannot pass for a correct one.
    struct Light {
        bool visible = true;
        int32_t top = -1;
    };
    std::map<int32_t, int32_t> thumbLevel;          // showLevel(i, level)
    std::map<int32_t, std::string> text;            // ParV(i)
    std::map<std::pair<int32_t, int32_t>, Light> lights;  // (voice, step)
    std::map<int32_t, std::string> listNames;
    int pasteEnabled = 0;
    // Counts the five calls that change the window but not the two layout queries, so zero means
    // that nothing was shown even if the model asked where a lane stands.
    int calls = 0;

    void showLevel(int32_t i, int32_t level) override {
        thumbLevel[i] = level;
        ++calls;
    }
    void setParVText(int32_t i, const std::string& t) override {
        text[i] = t;
        ++calls;
    }
    int32_t CnTTop(int32_t voice) const override { return 43 + 40 * voice; }
    int32_t levelRowTop(int32_t row) const override { return 12 * row; }  // as the window's opening lays them out
    void setLight(int32_t voice, int32_t step, bool visible, int32_t top) override {
        lights[{voice, step}] = {visible, top};
        ++calls;
    }
    // The row is recorded unchecked. A row outside the bank that gets this far appears in the map
    // and fails the comparison in the adaptor's test.
    void showListedName(int32_t row, const std::string& name) override {
        listNames[row] = name;
        ++calls;
    }
    void enableEditPaste() override {
        ++pasteEnabled;
        ++calls;
    }
};

class DrumBeatTest : public ProtocolTest {
protected:
    RecordingDrumBeatView view;
    // Optional so that a test can end the registration halfway and go on without a window while
    // the recorder itself lives on; the reset in TearDown then finds it empty, which does no harm.
    std::optional<ScopedView<DrumBeatView>> viewReg;

    void SetUp() override {
        ProtocolTest::SetUp();
        UnitCodes::fillNameTables();  // sample names
        viewReg.emplace(view);
    }
    void TearDown() override {
        viewReg.reset();
        ProtocolTest::TearDown();
    }

    // A beat with every value distinct and within a byte.
    static std::string beat() {
        // 53 is odd, so multiplying by it modulo 256 gives 44 different bytes: index 0 gives 7,
        // index 1 gives 60, index 3 gives 166. Values above 127 turn negative where char is
        // signed, which is why the tests read them back through unsigned char.
        std::string b(44, '\0');
        for (int i = 0; i < 44; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((i * 53 + 7) & 0xFF);
        return b;
    }
};

// ---- Step values ----

TEST_F(DrumBeatTest, AStepValueLightsEachVoiceInTheRowOfItsLevel) {
    constexpr int kHidden = -1;  // row offset standing for a hidden light
    struct Case {
        int32_t value;
        int32_t step;
        int levels[4];      // kick, snare, hats, percussion
        int rowOffset[4];   // below the lane's top + 2, or kHidden
    };
    // A step value packs four levels of two bits, kick lowest: 39 = 3 + 4*1 + 16*2 + 64*0, hence
    // levels 3, 1, 2, 0. Level 3 lights the top row and each level less lies 12 pixels lower, so
    // the row offset is 12 * (3 - level), and level 0 hides the light.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}, {kHidden, kHidden, kHidden, kHidden}},
        {255, 5, {3, 3, 3, 3}, {0, 0, 0, 0}},
        {39, 31, {3, 1, 2, 0}, {0, 24, 12, kHidden}},  // kick top, snare bottom, hats middle
        {64, 16, {0, 0, 0, 1}, {kHidden, kHidden, kHidden, 24}},
    };
    for (const Case& c : cases) {
        DrumBeat::sendDrumBeatValue(12 + c.step, c.value);
        EXPECT_EQ(DrumBeat::current().values[12 + c.step], c.value);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(DrumBeat::current().stepLevels[c.step][v], c.levels[v]) << c.value << " voice " << v;
            // Checked before the lookup below, because operator[] on the map would insert a
            // default light for a missing one.
            ASSERT_TRUE(view.lights.count({v, c.step})) << c.value << " voice " << v;
            const RecordingDrumBeatView::Light light = view.lights[{v, c.step}];
            const int laneTop = 43 + 40 * v;
            EXPECT_EQ(light.visible, c.rowOffset[v] != kHidden) << c.value << " voice " << v;
            // A hidden light waits at the lane's top + 2.
            EXPECT_EQ(light.top, laneTop + 2 + (c.rowOffset[v] == kHidden ? 0 : c.rowOffset[v]))
                << c.value << " voice " << v;
        }
    }
}

// ---- Samples and levels ----

TEST_F(DrumBeatTest, AVoiceValueShowsItsLevelAndSampleName) {
    struct Case {
        int32_t i, value;
        int32_t level, sample;
        const char* name;
    };
    // A voice value is ten times the sample number plus the level: 73 is sample 7 at level 3, 255
    // is sample 25 at level 5. The level goes to the thumb of the same index, the name to the text
    // ten indices higher. A number without a name in that voice's table shows as a dash but is
    // still stored.
    const Case cases[] = {
        {5, 73, 3, 7, "TR 909"},
        {4, 99, 9, 9, "Vorn 9000"},
        {6, 60, 0, 6, "TR 808 Cym"},
        {7, 0, 0, 0, "-"},
        {7, 81, 1, 8, "-"},     // percussion has no sample 8
        {5, 105, 5, 10, "-"},   // beyond the named samples
        {5, 255, 5, 25, "-"},
    };
    for (const Case& c : cases) {
        // Two cases in a row expect a dash at index 17. Without the erase, the second could pass
        // on the text the first one left.
        view.text.erase(c.i + 10);
        DrumBeat::sendDrumBeatValue(c.i, c.value);
        EXPECT_EQ(view.thumbLevel[c.i], c.level) << c.value;
        EXPECT_EQ(view.text[c.i + 10], c.name) << c.value;
        EXPECT_EQ(DrumBeat::current().levels[c.i], c.level) << c.value;
        EXPECT_EQ(DrumBeat::current().sampleNumbers[c.i], c.sample) << c.value;
        EXPECT_EQ(DrumBeat::current().values[c.i], c.value);
    }
}

TEST_F(DrumBeatTest, ValuesOutsideSamplesAndStepsAreStoredAndSentButNotShown) {
    // These indices border the shown ranges, 4 to 7 for the samples and 12 to 43 for the steps,
    // and end at 63, the last one that can be stored.
    for (int32_t i : {0, 3, 8, 11, 44, 63}) {
        DrumBeat::sendDrumBeatValue(i, 200);
        EXPECT_EQ(DrumBeat::current().values[i], 200) << i;
    }
    EXPECT_EQ(view.calls, 0);
    EXPECT_EQ(sink.sent.size(), 6u);
}

// ---- Messages ----

TEST_F(DrumBeatTest, OneStepEditSendsTheFifteenByteDrumMessage) {
    DrumBeat::sendDrumBeatValue(12, 64);
    // After the eight header bytes and 01 01 01 come the index, 0C for 12, and the value as two
    // halves, low one first: 64 is 0 + 16 * 4, sent as 00 04.
    EXPECT_EQ(sink.hex(), std::vector<std::string>{"F0 00 01 05 01 00 02 00 01 01 01 0C 00 04 F7"});
}

TEST_F(DrumBeatTest, EveryValueSetWithTheGuardClearIsSentInOrder) {
    const std::string b = beat();
    for (int i = 0; i < 44; ++i) DrumBeat::sendDrumBeatValue(i, static_cast<unsigned char>(b[i]));
    ASSERT_EQ(sink.sent.size(), 44u);
    for (int i = 0; i < 44; ++i) {
        const int v = static_cast<unsigned char>(b[i]);
        // Splitting the value keeps both bytes below 128, as MIDI requires of data inside a system
        // exclusive message: 166 goes out as 6 and 10.
        EXPECT_EQ(sink.sent[i], UnitMsg::messageHeader() + H("01 01 01") + char(i) + char(v % 16) + char(v / 16) + '\xF7')
            << i;
    }
}

TEST_F(DrumBeatTest, WithTheGuardSetAValueIsStoredAndShownButNotSent) {
    const EchoGuard::Scope showing;
    // Index 20 is step 8, and the value 3 lights the kick alone, which is why the light looked up
    // below is voice 0 at step 8.
    DrumBeat::sendDrumBeatValue(20, 3);
    EXPECT_EQ(DrumBeat::current().values[20], 3);
    EXPECT_TRUE(view.lights.count({0, 8}));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(EchoGuard::isSet());  // a single store leaves the guard alone
}

// ---- Showing a whole drum beat ----

TEST_F(DrumBeatTest, ADisplayedBeatIsStoredAndShownWithoutSendingAndLeavesTheGuardAsItWas) {
    for (bool guardBefore : {false, true}) {
        // Emptied in place, so the registration still points at it and the sizes checked below
        // count this pass alone.
        view = RecordingDrumBeatView();
        std::optional<EchoGuard::Scope> outer;
        if (guardBefore) outer.emplace();
        std::string b = beat();
        b[5] = 73;
        // Step 9 gets the snare level 1, which is the bottom row of the lane at 83; that gives the
        // top 83 + 2 + 24 checked at the end.
        b[12 + 9] = 39;
        DrumBeat::showDrumBeat(b);
        EXPECT_TRUE(sink.sent.empty()) << guardBefore;
        EXPECT_EQ(EchoGuard::isSet(), guardBefore);
        for (int i = 0; i < 44; ++i) EXPECT_EQ(DrumBeat::current().values[i], static_cast<unsigned char>(b[i])) << i;
        EXPECT_EQ(view.text[15], "TR 909");
        EXPECT_EQ(view.thumbLevel.size(), 4u);
        EXPECT_EQ(view.lights.size(), 128u);
        EXPECT_EQ(view.lights[std::make_pair(1, 9)].top, 83 + 2 + 24);
    }
}

TEST_F(DrumBeatTest, WrongIndicesAndBlockLengthsChangeNothing) {
    // storeValue neither shows nor sends, so the call count and the sent messages are still zero
    // when the wrong inputs arrive.
    for (int i = 0; i < 64; ++i) DrumBeat::storeValue(i, 9);
    DrumBeat::sendDrumBeatValue(64, 1);
    DrumBeat::sendDrumBeatValue(-1, 1);
    // The lengths lie on both sides of the accepted 44. The filler 1 differs from the stored 9, so
    // even a partly stored block would be noticed.
    for (std::size_t length : {0u, 43u, 45u}) DrumBeat::showDrumBeat(std::string(length, '\x01'));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(DrumBeat::current().values[i], 9) << i;
    EXPECT_EQ(view.calls, 0);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_FALSE(EchoGuard::isSet());
}

// ---- The protocol's DrumBeatDisplay ----

TEST_F(DrumBeatTest, TheAdaptorAnswersTheProtocolThroughTheModelAndTheWindow) {
    DrumBeatViewAdaptor::install();
    DrumBeatDisplay* seq = DrumBeatDisplay::get();
    std::string b = beat();
    b[6] = 52;
    seq->showDrumBeat(b);
    EXPECT_EQ(view.thumbLevel[6], 2);
    EXPECT_EQ(view.text[16], "Ride Cymb");
    EXPECT_TRUE(sink.sent.empty());
    // Rows 0 and 99 are the ends of the bank; -1 and 100 just miss it and have to be dropped
    // before the view, which would record them.
    for (int row : {-1, 0, 99, 100}) seq->showListedName(row, "Name " + std::to_string(row));
    EXPECT_EQ(view.listNames, (std::map<int32_t, std::string>{{0, "Name 0"}, {99, "Name 99"}}));
    seq->enableEditPaste();
    EXPECT_EQ(view.pasteEnabled, 1);
    DrumBeatViewAdaptor::uninstall();
    EXPECT_NE(DrumBeatDisplay::get(), seq);
}

TEST_F(DrumBeatTest, TakingTheAdaptorAwayLeavesAnotherDisplayInPlace) {
    struct Other : DrumBeatDisplay {} other;
    DrumBeatViewAdaptor::install();
    DrumBeatDisplay::set(&other);
    // Uninstalling takes the adaptor away only while it is the current display, so a display set
    // after it survives.
    DrumBeatViewAdaptor::uninstall();
    EXPECT_EQ(DrumBeatDisplay::get(), &other);
    // The display is a local object, so it has to be unset before the test returns or the protocol
    // would keep a dangling pointer.
    DrumBeatDisplay::unset(&other);
}

// Until the start-up installs the window's maker, the model shows nothing
// and still stores and sends.
TEST_F(DrumBeatTest, WithoutAWindowOrMakerTheModelStoresAndSends) {
    // Ends the registration but keeps the recorder, whose call count can then prove that nothing
    // reached it.
    viewReg.reset();
    DrumBeat::sendDrumBeatValue(4, 37);
    DrumBeat::sendDrumBeatValue(12, 3);
    EXPECT_EQ(DrumBeat::current().sampleNumbers[4], 3);
    EXPECT_EQ(DrumBeat::current().stepLevels[0][0], 3);
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(view.calls, 0);
}

}  // namespace
