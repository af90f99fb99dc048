// The drum beat model: storing, decoding, showing and sending drum beat
// values, shown through a recording window view; and the protocol's SeqView
// answered by the model.
#include "../protocol/ProtoTest.h"

#include "core/A____A.h"
#include "core/Views.h"
#include "drumseq/LDrum_Seq.h"
#include "drumseq/LSeqView.h"
#include "drumseq/SeqViewAdaptor.h"
#include "protocol/Vorn_Functions.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window as the model sees it: lanes at their layout tops, and every
// call remembered.
struct RecordingSeq : LSeqView {
    struct Light {
        bool visible = true;
        int32_t top = -1;
    };
    std::map<int32_t, int32_t> thumbLevel;          // ParLevSlid(i, level)
    std::map<int32_t, std::string> text;            // ParV(i)
    std::map<std::pair<int32_t, int32_t>, Light> lights;  // (voice, step)
    std::map<int32_t, std::string> listNames;
    int pasteEnabled = 0;
    int calls = 0;

    void ParLevSlid(int32_t i, int32_t level) override {
        thumbLevel[i] = level;
        ++calls;
    }
    void setParVText(int32_t i, const std::string& t) override {
        text[i] = t;
        ++calls;
    }
    int32_t CnTTop(int32_t voice) const override { return 43 + 40 * voice; }
    void setLight(int32_t voice, int32_t step, bool visible, int32_t top) override {
        lights[{voice, step}] = {visible, top};
        ++calls;
    }
    void setPrGridName(int32_t row, const std::string& name) override {
        listNames[row] = name;
        ++calls;
    }
    void enableEditPaste() override {
        ++pasteEnabled;
        ++calls;
    }
};

class LDrumSeqTest : public ProtoTest {
protected:
    RecordingSeq view;
    std::optional<ScopedView<LSeqView>> viewReg;

    void SetUp() override {
        ProtoTest::SetUp();
        Vorn_Functions::Fill_Labels();  // sample names and the level rows
        A____A::SeqLimY = {0, 12, 24, 36};  // as the window's opening sets them
        viewReg.emplace(view);
    }
    void TearDown() override {
        viewReg.reset();
        ProtoTest::TearDown();
    }

    // A beat with every value distinct and within a byte.
    static std::string beat() {
        std::string b(44, '\0');
        for (int i = 0; i < 44; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((i * 53 + 7) & 0xFF);
        return b;
    }
};

// ---- Step values ----

TEST_F(LDrumSeqTest, AStepValueLightsEachVoiceInTheRowOfItsLevel) {
    constexpr int kHidden = -1;  // row offset standing for a hidden light
    struct Case {
        int32_t value;
        int32_t step;
        int levels[4];      // kick, snare, hats, percussion
        int rowOffset[4];   // below the lane's top + 2, or kHidden
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}, {kHidden, kHidden, kHidden, kHidden}},
        {255, 5, {3, 3, 3, 3}, {0, 0, 0, 0}},
        {39, 31, {3, 1, 2, 0}, {0, 24, 12, kHidden}},  // kick top, snare bottom, hats middle
        {64, 16, {0, 0, 0, 1}, {kHidden, kHidden, kHidden, 24}},
    };
    for (const Case& c : cases) {
        LDrum_Seq::SENDVORNSEQ(12 + c.step, c.value);
        EXPECT_EQ(A____A::GSVal[12 + c.step], c.value);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(A____A::DMVal[c.step][v], c.levels[v]) << c.value << " voice " << v;
            ASSERT_TRUE(view.lights.count({v, c.step})) << c.value << " voice " << v;
            const RecordingSeq::Light light = view.lights[{v, c.step}];
            const int laneTop = 43 + 40 * v;
            EXPECT_EQ(light.visible, c.rowOffset[v] != kHidden) << c.value << " voice " << v;
            // A hidden light waits at the lane's top + 2.
            EXPECT_EQ(light.top, laneTop + 2 + (c.rowOffset[v] == kHidden ? 0 : c.rowOffset[v]))
                << c.value << " voice " << v;
        }
    }
}

// ---- Samples and levels ----

TEST_F(LDrumSeqTest, AVoiceValueShowsItsLevelAndSampleName) {
    struct Case {
        int32_t i, value;
        int32_t level, sample;
        const char* name;
    };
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
        view.text.erase(c.i + 10);
        LDrum_Seq::SENDVORNSEQ(c.i, c.value);
        EXPECT_EQ(view.thumbLevel[c.i], c.level) << c.value;
        EXPECT_EQ(view.text[c.i + 10], c.name) << c.value;
        EXPECT_EQ(A____A::LSeqParSV[c.i], c.level) << c.value;
        EXPECT_EQ(A____A::GSSVal[c.i], c.sample) << c.value;
        EXPECT_EQ(A____A::GSVal[c.i], c.value);
    }
}

TEST_F(LDrumSeqTest, ValuesOutsideSamplesAndStepsAreStoredAndSentButNotShown) {
    for (int32_t i : {0, 3, 8, 11, 44, 63}) {
        LDrum_Seq::SENDVORNSEQ(i, 200);
        EXPECT_EQ(A____A::GSVal[i], 200) << i;
    }
    EXPECT_EQ(view.calls, 0);
    EXPECT_EQ(sink.sent.size(), 6u);
}

// ---- Messages ----

TEST_F(LDrumSeqTest, OneStepEditSendsTheFifteenByteDrumMessage) {
    LDrum_Seq::SENDVORNSEQ(12, 64);
    EXPECT_EQ(sink.hex(), std::vector<std::string>{"F0 00 01 05 01 00 02 00 01 01 01 0C 00 04 F7"});
}

TEST_F(LDrumSeqTest, EveryValueSetWithTheGuardClearIsSentInOrder) {
    const std::string b = beat();
    for (int i = 0; i < 44; ++i) LDrum_Seq::SENDVORNSEQ(i, static_cast<unsigned char>(b[i]));
    ASSERT_EQ(sink.sent.size(), 44u);
    for (int i = 0; i < 44; ++i) {
        const int v = static_cast<unsigned char>(b[i]);
        EXPECT_EQ(sink.sent[i], A____A::QHEAD + H("01 01 01") + char(i) + char(v % 16) + char(v / 16) + '\xF7')
            << i;
    }
}

TEST_F(LDrumSeqTest, WithTheGuardSetAValueIsStoredAndShownButNotSent) {
    A____A::GONOT = true;
    LDrum_Seq::SENDVORNSEQ(20, 3);
    EXPECT_EQ(A____A::GSVal[20], 3);
    EXPECT_TRUE(view.lights.count({0, 8}));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(A____A::GONOT);  // a single store leaves the guard alone
}

// ---- Showing a whole drum beat ----

TEST_F(LDrumSeqTest, ADisplayedBeatIsStoredAndShownWithoutSendingAndClearsTheGuard) {
    for (bool guardBefore : {false, true}) {
        view = RecordingSeq();
        A____A::GONOT = guardBefore;
        std::string b = beat();
        b[5] = 73;
        b[12 + 9] = 39;
        LDrum_Seq::DISPLAY_SEQ(b);
        EXPECT_TRUE(sink.sent.empty()) << guardBefore;
        EXPECT_FALSE(A____A::GONOT) << guardBefore;
        for (int i = 0; i < 44; ++i) EXPECT_EQ(A____A::GSVal[i], static_cast<unsigned char>(b[i])) << i;
        EXPECT_EQ(view.text[15], "TR 909");
        EXPECT_EQ(view.thumbLevel.size(), 4u);
        EXPECT_EQ(view.lights.size(), 128u);
        EXPECT_EQ(view.lights[std::make_pair(1, 9)].top, 83 + 2 + 24);
    }
}

TEST_F(LDrumSeqTest, WrongIndicesAndBlockLengthsChangeNothing) {
    A____A::GSVal.fill(9);
    LDrum_Seq::SENDVORNSEQ(64, 1);
    LDrum_Seq::SENDVORNSEQ(-1, 1);
    for (std::size_t length : {0u, 43u, 45u}) LDrum_Seq::DISPLAY_SEQ(std::string(length, '\x01'));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(A____A::GSVal[i], 9) << i;
    EXPECT_EQ(view.calls, 0);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_FALSE(A____A::GONOT);
}

// ---- The protocol's SeqView ----

TEST_F(LDrumSeqTest, TheAdaptorAnswersTheProtocolThroughTheModelAndTheWindow) {
    SeqViewAdaptor::install();
    SeqView* seq = SeqView::get();
    std::string b = beat();
    b[6] = 52;
    seq->DISPLAY_SEQ(b);
    EXPECT_EQ(view.thumbLevel[6], 2);
    EXPECT_EQ(view.text[16], "Ride Cymb");
    EXPECT_TRUE(sink.sent.empty());
    for (int row : {-1, 0, 99, 100}) seq->setPrGridName(row, "Name " + std::to_string(row));
    EXPECT_EQ(view.listNames, (std::map<int32_t, std::string>{{0, "Name 0"}, {99, "Name 99"}}));
    seq->enableEditPaste();
    EXPECT_EQ(view.pasteEnabled, 1);
    SeqViewAdaptor::uninstall();
    EXPECT_NE(SeqView::get(), seq);
}

TEST_F(LDrumSeqTest, TakingTheAdaptorAwayLeavesAnotherSeqViewInPlace) {
    struct Other : SeqView {} other;
    SeqViewAdaptor::install();
    SeqView::set(&other);
    SeqViewAdaptor::uninstall();
    EXPECT_EQ(SeqView::get(), &other);
    SeqView::unset(&other);
}

// Until the start-up installs the window's maker, the model shows nothing
// and still stores and sends.
TEST_F(LDrumSeqTest, WithoutAWindowOrMakerTheModelStoresAndSends) {
    viewReg.reset();
    LDrum_Seq::SENDVORNSEQ(4, 37);
    LDrum_Seq::SENDVORNSEQ(12, 3);
    EXPECT_EQ(A____A::GSSVal[4], 3);
    EXPECT_EQ(A____A::DMVal[0][0], 3);
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(view.calls, 0);
}

}  // namespace
