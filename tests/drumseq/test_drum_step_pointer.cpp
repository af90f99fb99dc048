// The running step pointer of the drum beat window, driven as the MIDI
// transport drives it: clocks, start and stop through Module2::SysexFilter.
// What it draws is read off the strip's surface.
#include "LSeqTest.h"

#include "core/A____A.h"
#include "drumseq/RunnerS.h"
#include "editor/L_Menu_Module.h"
#include "midi/Module2.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const QColor kLit(0xFF, 0x00, 0x00);
const QColor kUnlit(0xC0, 0xC0, 0xC0);

class RunnerSTest : public LSeqTest {
protected:
    void SetUp() override {
        LSeqTest::SetUp();
        Module2::BarPosEN = true;
        Module2::BarPosON = true;
        L_Menu_Module::ParLedSeqOn = 1;
        // What the main window's commands register: a received start or stop
        // sets the run state.
        Module2::onParLedSeqOn = [](int32_t on) { L_Menu_Module::ParLedSeqOn = on; };
    }

    static void clocks(int n) {
        for (int i = 0; i < n; ++i) Module2::SysexFilter("\xF8");
    }

    // The colour of the dot whose left edge stands at x, when its whole 3 x 6
    // rectangle has one colour; transparent black otherwise.
    static QColor dotAt(RunnerS* r, int x) {
        const QImage& s = r->surface();
        const QColor c = s.pixelColor(x, 0);
        for (int dy = 0; dy < 6; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                if (s.pixelColor(x + dx, dy) != c) return QColor(0, 0, 0, 0);
        return c;
    }

    // How many pixels of the strip are drawn on.
    static int drawnPixels(RunnerS* r) {
        const QImage& s = r->surface();
        int n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += s.pixelColor(x, y).alpha() ? 1 : 0;
        return n;
    }

    static int dotX(int step) { return Module2::BSngPos[static_cast<std::size_t>(step)]; }
};

TEST_F(RunnerSTest, StepZeroPutsTheLastStepBackToUnlitAndLightsTheFirst) {
    LSeq* w = LSeq::get();
    ASSERT_TRUE(w->RunnerS->runpointer) << "the strip's opening switches it on";
    clocks(1);
    EXPECT_EQ(dotX(31), 642);
    EXPECT_EQ(dotX(0), 10);
    EXPECT_EQ(dotAt(w->RunnerS, 642), kUnlit);
    EXPECT_EQ(dotAt(w->RunnerS, 10), kLit);
    EXPECT_EQ(drawnPixels(w->RunnerS), 2 * 3 * 6) << "nothing but the two dots";
}

TEST_F(RunnerSTest, SixClocksOfOneStepChangeNothingAfterTheFirstAndTheSeventhMovesOn) {
    LSeq* w = LSeq::get();
    clocks(1);
    const QImage first = w->RunnerS->surface();
    for (int i = 2; i <= 6; ++i) {
        clocks(1);
        EXPECT_EQ(w->RunnerS->surface(), first) << "clock " << i;
    }
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(1)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(0)), kUnlit);
    EXPECT_EQ(Module2::SongPos, 7);
}

TEST_F(RunnerSTest, AfterAJumpTheDotLitBeforeStaysLit) {
    LSeq* w = LSeq::get();
    clocks(5 * 6 + 1);  // step 5
    ASSERT_EQ(dotAt(w->RunnerS, dotX(5)), kLit);
    Module2::SysexFilter("\xFA");  // a start in the middle of the bars
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(0)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(31)), kUnlit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(5)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(4)), kUnlit);
}

TEST_F(RunnerSTest, ClocksDrawNothingWhileASwitchIsOffButAreStillCounted) {
    struct Case {
        const char* what;
        std::function<void(LSeq*)> off;
        std::function<void(LSeq*)> on;
    };
    const Case cases[] = {
        {"Pointer box cleared", [](LSeq* w) { w->CheckBox1->click(); }, [](LSeq* w) { w->CheckBox1->click(); }},
        {"drum machine stopped", [](LSeq*) { L_Menu_Module::ParLedSeqOn = 0; },
         [](LSeq*) { L_Menu_Module::ParLedSeqOn = 1; }},
        {"received stop", [](LSeq*) { Module2::SysexFilter("\xFC"); },
         [](LSeq*) { L_Menu_Module::ParLedSeqOn = 1; }},
        {"clock sensing off", [](LSeq*) { Module2::BarPosON = false; }, [](LSeq*) { Module2::BarPosON = true; }},
        {"clock held by the transport", [](LSeq*) { Module2::BarPosEN = false; },
         [](LSeq*) { Module2::BarPosEN = true; }},
    };
    LSeq* w = LSeq::get();
    w->show();
    ASSERT_TRUE(w->CheckBox1->isChecked());
    for (const Case& c : cases) {
        Module2::SongPos = 2 * 6;
        clocks(1);  // step 2 lit
        const QImage before = w->RunnerS->surface();
        c.off(w);
        clocks(12);
        EXPECT_EQ(w->RunnerS->surface(), before) << c.what;
        EXPECT_EQ(dotAt(w->RunnerS, dotX(2)), kLit) << c.what;
        EXPECT_EQ(Module2::SongPos, 2 * 6 + 13) << c.what;
        c.on(w);
    }
}

TEST_F(RunnerSTest, ClocksBeforeTheWindowExistsCreateNothing) {
    clocks(12);
    Module2::SysexFilter("\xFA");
    clocks(7);
    Module2::SysexFilter("\xFC");
    EXPECT_EQ(LSeq::existing(), nullptr);
    EXPECT_EQ(topWindowOf("LSeq"), nullptr);
    EXPECT_EQ(A____A::LSeq_Win, 0);
    EXPECT_EQ(Module2::SongPos, 7);
}

TEST_F(RunnerSTest, AReceivedStartShowsTheStripAndAReceivedStopLeavesItShown) {
    LSeq* w = LSeq::get();
    w->RunnerS->hide();
    L_Menu_Module::ParLedSeqOn = 0;
    Module2::SongPos = 50;
    Module2::SysexFilter("\xFA");
    EXPECT_FALSE(w->RunnerS->isHidden());
    EXPECT_EQ(L_Menu_Module::ParLedSeqOn, 1);
    EXPECT_EQ(Module2::SongPos, 0);
    Module2::SysexFilter("\xFC");
    EXPECT_FALSE(w->RunnerS->isHidden());
    EXPECT_EQ(L_Menu_Module::ParLedSeqOn, 0);
}

TEST_F(RunnerSTest, APlatformRepaintErasesTheDotsUntilTheNextClock) {
    LSeq* w = LSeq::get();
    w->show();
    QTest::qWait(1);
    clocks(3 * 6 + 1);
    QTest::qWait(1);  // the strip shows what it drew
    ASSERT_EQ(dotAt(w->RunnerS, dotX(3)), kLit);
    w->RunnerS->repaint();
    EXPECT_EQ(drawnPixels(w->RunnerS), 0);
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(3)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(2)), kUnlit);
}

TEST_F(RunnerSTest, TheTransportReachesTheStripOnlyWhileItExists) {
    LSeq* w = LSeq::get();
    RunnerSView* strip = w->RunnerS;
    EXPECT_EQ(RunnerSView::get(), strip);
    delete w;
    processDeletes();
    EXPECT_NE(RunnerSView::get(), strip);
    EXPECT_EQ(A____A::LSeq_Win, 1);  // as if the window had only gone away
    clocks(7);
    Module2::SysexFilter("\xFA");
    EXPECT_EQ(LSeq::existing(), nullptr);
}

}  // namespace
