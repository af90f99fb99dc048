// The running step pointer of the drum beat window, driven as the MIDI
// transport drives it: clocks, start and stop through MidiInput::receiveChunk.
// What it draws is read off the strip's surface.
#include "ClockCount.h"
#include "DrumBeatWindowTest.h"

#include "controls/StepPointer.h"
#include "editor/DrumTransport.h"
#include "midi/MidiInput.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both colours are opaque, so neither can equal the transparent black that dotAt returns for a dot
// of mixed colours.
const QColor kLit(0xFF, 0x00, 0x00);
const QColor kUnlit(0xC0, 0xC0, 0xC0);

class DrumStepPointerTest : public DrumBeatWindowTest {
protected:
    // The strip draws only while pointers are enabled, clock sensing is on and the drum machine
    // runs, so each is switched on before a test starts. The base fixture is set up first.
    void SetUp() override {
        DrumBeatWindowTest::SetUp();
        MidiInput::enablePointers();
        MidiInput::setClockSensing(true);
        DrumTransport::setRunning(true);
        // What the start-up wiring registers: a received start or stop sets
        // the run state.
        MidiInput::onDrumRunState = DrumTransport::setRunning;
    }

    static void clocks(int n) {
        // F8 is the MIDI timing clock. Each goes in as a chunk of its own, so n calls raise the
        // clock count by n.
        for (int i = 0; i < n; ++i) MidiInput::receiveChunk("\xF8");
    }

    // The colour of the dot whose left edge stands at x, when its whole 3 x 6
    // rectangle has one colour; transparent black otherwise.
    static QColor dotAt(StepPointer* r, int x) {
        // The top left pixel is the reference for the other pixels of the dot. One that differs,
        // as in a half-drawn dot, makes the result unequal to both kLit and kUnlit.
        const QImage& s = r->surface();
        const QColor c = s.pixelColor(x, 0);
        for (int dy = 0; dy < 6; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                if (s.pixelColor(x + dx, dy) != c) return QColor(0, 0, 0, 0);
        return c;
    }

    // How many pixels of the strip are drawn on.
    static int drawnPixels(StepPointer* r) {
        const QImage& s = r->surface();
        int n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += s.pixelColor(x, y).alpha() ? 1 : 0;
        return n;
    }

    // Needs the window to exist already, and a step from 0 to 31, since the index is not checked.
    static int dotX(int step) { return DrumBeatWindow::existing()->RunnerS->places()[static_cast<std::size_t>(step)]; }
};

// A step lasts six clocks, and clock n belongs to step (n - 1) / 6. Clock 1 is therefore step 0,
// whose predecessor wraps round to step 31.
TEST_F(DrumStepPointerTest, StepZeroPutsTheLastStepBackToUnlitAndLightsTheFirst) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    ASSERT_TRUE(w->RunnerS->pointerOn) << "the strip's opening switches it on";
    clocks(1);
    EXPECT_EQ(dotX(31), 642);
    EXPECT_EQ(dotX(0), 10);
    EXPECT_EQ(dotAt(w->RunnerS, 642), kUnlit);
    EXPECT_EQ(dotAt(w->RunnerS, 10), kLit);
    EXPECT_EQ(drawnPixels(w->RunnerS), 2 * 3 * 6) << "nothing but the two dots";
}

// Clocks 1 to 6 give step 0, and clock 7 gives (7 - 1) / 6 = 1.
TEST_F(DrumStepPointerTest, SixClocksOfOneStepChangeNothingAfterTheFirstAndTheSeventhMovesOn) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    clocks(1);
    const QImage first = w->RunnerS->surface();
    for (int i = 2; i <= 6; ++i) {
        clocks(1);
        EXPECT_EQ(w->RunnerS->surface(), first) << "clock " << i;
    }
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(1)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(0)), kUnlit);
    EXPECT_EQ(MidiInput::clockCount(), 7);
}

TEST_F(DrumStepPointerTest, AfterAJumpTheDotLitBeforeStaysLit) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    clocks(5 * 6 + 1);  // step 5
    ASSERT_EQ(dotAt(w->RunnerS, dotX(5)), kLit);
    // The start sets the clock count back to 0, so the next clock is step 0 again. That clock puts
    // back only the dot of step 31, which is why step 5 keeps its light. Step 4 was put back
    // earlier, when step 5 lit.
    MidiInput::receiveChunk("\xFA");  // a start in the middle of the bars
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(0)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(31)), kUnlit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(5)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(4)), kUnlit);
}

// The cases share one window, so each "on" must undo its "off" before the next case begins.
TEST_F(DrumStepPointerTest, ClocksDrawNothingWhileASwitchIsOffButAreStillCounted) {
    struct Case {
        const char* what;
        std::function<void(DrumBeatWindow*)> off;
        std::function<void(DrumBeatWindow*)> on;
    };
    // Holding lasts as long as the object does: emplace begins it and reset ends it, which lets it
    // span the two lambdas.
    std::optional<MidiInput::PointerHold> held;
    const Case cases[] = {
        {"Pointer box cleared", [](DrumBeatWindow* w) { w->CheckBox1->click(); }, [](DrumBeatWindow* w) { w->CheckBox1->click(); }},
        {"drum machine stopped", [](DrumBeatWindow*) { DrumTransport::setRunning(false); },
         [](DrumBeatWindow*) { DrumTransport::setRunning(true); }},
        {"received stop", [](DrumBeatWindow*) { MidiInput::receiveChunk("\xFC"); },
         [](DrumBeatWindow*) { DrumTransport::setRunning(true); }},
        {"clock sensing off", [](DrumBeatWindow*) { MidiInput::setClockSensing(false); }, [](DrumBeatWindow*) { MidiInput::setClockSensing(true); }},
        {"clock held by the transport", [&held](DrumBeatWindow*) { held.emplace(); },
         [&held](DrumBeatWindow*) { held.reset(); }},
    };
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    // A click toggles the box, so the first case clears it only if it starts out checked.
    ASSERT_TRUE(w->CheckBox1->isChecked());
    for (const Case& c : cases) {
        bringClockCountTo(2 * 6);
        clocks(1);  // step 2 lit
        const QImage before = w->RunnerS->surface();
        c.off(w);
        // Twelve clocks are two whole steps: the count goes from 13 to 25, which would be step 4.
        // Had anything been drawn, the surface would differ.
        clocks(12);
        EXPECT_EQ(w->RunnerS->surface(), before) << c.what;
        EXPECT_EQ(dotAt(w->RunnerS, dotX(2)), kLit) << c.what;
        EXPECT_EQ(MidiInput::clockCount(), 2 * 6 + 13) << c.what;
        c.on(w);
    }
}

// The start discards the first 12 clocks, and the stop leaves the count alone, so 7 remain. The
// view's get() still gives an object to ask, one that is not driven.
TEST_F(DrumStepPointerTest, ClocksBeforeTheWindowExistsCreateNothing) {
    clocks(12);
    MidiInput::receiveChunk("\xFA");
    clocks(7);
    MidiInput::receiveChunk("\xFC");
    EXPECT_EQ(DrumBeatWindow::existing(), nullptr);
    EXPECT_EQ(topWindowOf("DrumBeatWindow"), nullptr);
    EXPECT_FALSE(DrumStepPointerView::get()->driven());
    EXPECT_EQ(MidiInput::clockCount(), 7);
}

// The run state follows the received bytes through the callback registered in SetUp.
TEST_F(DrumStepPointerTest, AReceivedStartShowsTheStripAndAReceivedStopLeavesItShown) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->RunnerS->hide();
    DrumTransport::setRunning(false);
    bringClockCountTo(50);
    MidiInput::receiveChunk("\xFA");
    EXPECT_FALSE(w->RunnerS->isHidden());
    EXPECT_EQ(DrumTransport::isRunning(), 1);
    EXPECT_EQ(MidiInput::clockCount(), 0);
    MidiInput::receiveChunk("\xFC");
    EXPECT_FALSE(w->RunnerS->isHidden());
    EXPECT_EQ(DrumTransport::isRunning(), 0);
}

TEST_F(DrumStepPointerTest, APlatformRepaintErasesTheDotsUntilTheNextClock) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    // Lets the paints caused by show() happen first, as a later one would wipe the dots.
    QTest::qWait(1);
    clocks(3 * 6 + 1);
    QTest::qWait(1);  // the strip shows what it drew
    ASSERT_EQ(dotAt(w->RunnerS, dotX(3)), kLit);
    w->RunnerS->repaint();
    EXPECT_EQ(drawnPixels(w->RunnerS), 0);
    // This is clock 20, still within step 3, so the two dots come back without a change of step.
    clocks(1);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(3)), kLit);
    EXPECT_EQ(dotAt(w->RunnerS, dotX(2)), kUnlit);
}

TEST_F(DrumStepPointerTest, TheTransportReachesTheStripOnlyWhileItExists) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    DrumStepPointerView* strip = w->RunnerS;
    EXPECT_EQ(DrumStepPointerView::get(), strip);
    EXPECT_TRUE(w->RunnerS->driven());  // the window goes away without a close
    delete w;
    processDeletes();
    // The old pointer is only compared here, not followed, because its strip went away with the
    // window.
    EXPECT_NE(DrumStepPointerView::get(), strip);
    clocks(7);
    MidiInput::receiveChunk("\xFA");
    EXPECT_EQ(DrumBeatWindow::existing(), nullptr);
}

}  // namespace
