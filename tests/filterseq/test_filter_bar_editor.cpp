// The bar editor alone: its geometry, the three tools under real mouse events,
// the wheel, and how it draws a bar and its number.
#include "../controls/ControlsTest.h"

#include "ResetAll.h"
#include "filterseq/FilterBarEditor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::array<int32_t, 33> kEdges = {0,   20,  40,  60,  82,  102, 122, 142, 164, 184, 204,
                                        224, 246, 266, 286, 306, 332, 352, 372, 392, 414, 434,
                                        454, 474, 496, 516, 536, 556, 578, 598, 618, 638, 658};

// The middle of bar b, and the height of level v.
int xOf(int b) { return kEdges[std::size_t(b)] + 5; }
int yOf(int v) { return 109 - v; }

class BarEditor : public ::testing::Test {
protected:
    std::unique_ptr<FilterBarEditor> c;
    std::vector<std::string> events;

    void SetUp() override {
        resetAll();
        controlstest::loadSkin();
        c = std::make_unique<FilterBarEditor>();
        c->resize(659, 122);
        c->Event_Open();
        c->ValueChanged = [this](int32_t bar) { log("changed", bar, c->Value[std::size_t(bar)]); };
        c->LineON = [this](int32_t bar, int32_t v) { log("on", bar, v); };
        c->LineDRAG = [this](int32_t bar, int32_t v) { log("drag", bar, v); };
        c->LineOFF = [this](int32_t bar, int32_t v) { log("off", bar, v); };
        c->LinePOINT = [this](int32_t bar, int32_t v) { log("point", bar, v); };
        c->LineCancel = [this] { events.push_back("cancel"); };
        c->MouseExit = [this] { events.push_back("exit"); };
    }
    void TearDown() override {
        c.reset();
        resetAll();
    }
    void log(const char* what, int bar, int v) {
        events.push_back(std::string(what) + " " + std::to_string(bar) + " " + std::to_string(v));
    }
    // Levels 1, 2, 3, ... painted, so that an untouched bar is told apart.
    void distinctLevels() {
        for (int b = 0; b < 32; ++b) c->SetValue(b, b + 1);
    }
    std::array<int32_t, 32> distinct() const {
        std::array<int32_t, 32> v{};
        for (int b = 0; b < 32; ++b) v[std::size_t(b)] = b + 1;
        return v;
    }
};

}  // namespace

TEST_F(BarEditor, TheOpeningPlacesTheBarEdgesInGroupsOfFour) { EXPECT_EQ(c->barLeft, kEdges); }

TEST_F(BarEditor, APressPicksTheBarStrictlyBetweenTwoEdgesElseKeepsTheLastOne) {
    struct Case {
        int x;
        int bar;  // 7: the bar before the press, kept
    } cases[] = {
        {102, 7}, {81, 3}, {80, 3}, {330, 15}, {332, 7}, {331, 15}, {1, 0}, {0, 7}, {-4, 7}, {657, 31}, {658, 7},
    };
    for (const Case& k : cases) {
        c->BarIndex = 7;
        EXPECT_TRUE(controlstest::press(c.get(), k.x, 50)) << k.x;
        controlstest::release(c.get(), k.x, 50);
        EXPECT_EQ(c->BarIndex, k.bar) << "x " << k.x;
    }
    EXPECT_TRUE(events.empty());  // a press changes no level
    EXPECT_EQ(c->Value, (std::array<int32_t, 32>{}));
}

TEST_F(BarEditor, SliderDragSetsThePressedBarWhereverThePointerGoes) {
    c->BarIndex = 9;
    controlstest::press(c.get(), 102, 60);  // an edge: bar 9 stays the one dragged
    controlstest::drag(c.get(), 900, -5);
    EXPECT_EQ(c->Value[9], 99);
    controlstest::drag(c.get(), -40, 200);
    EXPECT_EQ(c->Value[9], 0);
    controlstest::drag(c.get(), -40, 200);  // the same point again
    controlstest::drag(c.get(), 300, yOf(50));
    controlstest::drag(c.get(), 310, yOf(50));  // sideways: the same level, reported again
    controlstest::release(c.get(), 310, yOf(50));
    const std::vector<std::string> want = {"changed 9 99", "changed 9 0", "changed 9 50", "changed 9 50"};
    EXPECT_EQ(events, want);
    // The first drag of the next press at the last handled point does nothing.
    events.clear();
    controlstest::press(c.get(), xOf(2), 30);
    controlstest::drag(c.get(), 310, yOf(50));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c->Value[2], 0);
}

TEST_F(BarEditor, DrawModeSetsOnlyTheBarsUnderItsDragPoints) {
    distinctLevels();
    c->Mode = 1;
    controlstest::press(c.get(), xOf(0), yOf(40));
    for (QPoint p : {QPoint(xOf(0), yOf(40)), QPoint(xOf(2), yOf(60)), QPoint(102, yOf(70)), QPoint(xOf(6), yOf(80)),
                     QPoint(700, yOf(90))})
        controlstest::drag(c.get(), p.x(), p.y());
    controlstest::release(c.get(), 700, yOf(90));
    // The press made no drag: the first drag point at the press's place counts.
    const std::vector<std::string> want = {"changed 0 40", "changed 2 60", "changed 6 80"};
    EXPECT_EQ(events, want);
    std::array<int32_t, 32> levels = distinct();
    levels[0] = 40;
    levels[2] = 60;
    levels[6] = 80;
    EXPECT_EQ(c->Value, levels);  // bars 1, 3, 4 and 5, crossed between points, keep theirs
}

TEST_F(BarEditor, TheWheelStepsOneBarByOneLevelWithinZeroTo99) {
    struct Case {
        const char* what;
        int mode;
        int x;          // where the wheel turns
        int angle;      // > 0 away from the user
        int bar;        // the bar stepped
        int start;      // its level before
        int after;      // its level after
        bool reported;  // ValueChanged raised
    } cases[] = {
        {"slider: the pressed bar, up", 0, xOf(20), 120, 4, 20, 21, true},
        {"slider: down", 0, xOf(20), -120, 4, 20, 19, true},
        {"slider: at 99 up", 0, xOf(4), 120, 4, 99, 99, false},
        {"slider: at 0 down", 0, xOf(4), -120, 4, 0, 0, false},
        {"draw: the bar under the pointer", 1, xOf(6), 120, 6, 30, 31, true},
        {"draw: over an edge, bar 0", 1, 102, 120, 0, 30, 31, true},
        {"draw: beyond the last edge, bar 0", 1, 658, -120, 0, 30, 29, true},
        {"line: bar 0 wherever the pointer", 2, xOf(6), 120, 0, 50, 51, true},
        {"line: bar 0 at 99", 2, xOf(6), 120, 0, 99, 99, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        distinctLevels();
        c->SetValue(k.bar, k.start);
        c->Mode = k.mode;
        c->BarIndex = 4;
        events.clear();
        EXPECT_FALSE(controlstest::wheel(c.get(), k.angle, QPoint(k.x, 50)));  // never taken
        std::array<int32_t, 32> levels = distinct();
        levels[std::size_t(k.bar)] = k.after;
        EXPECT_EQ(c->Value, levels);
        const std::vector<std::string> want =
            k.reported ? std::vector<std::string>{"changed " + std::to_string(k.bar) + " " + std::to_string(k.after)}
                       : std::vector<std::string>{};
        EXPECT_EQ(events, want);
    }
}

TEST_F(BarEditor, LineModeReportsTheLineAndChangesNoLevel) {
    distinctLevels();
    c->Mode = 2;
    controlstest::press(c.get(), xOf(2), yOf(10));
    controlstest::drag(c.get(), xOf(3), yOf(20));
    controlstest::drag(c.get(), xOf(3), yOf(20));  // the same point
    controlstest::drag(c.get(), 102, yOf(30));     // an edge
    controlstest::drag(c.get(), xOf(5), yOf(40));
    controlstest::release(c.get(), xOf(5), yOf(40));
    std::vector<std::string> want = {"on 2 10", "drag 3 20", "drag 5 40", "off 5 40"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(c->lineStartBar, 2);
    EXPECT_EQ(c->lineStartLevel, 10);
    EXPECT_EQ(c->lineEndBar, 5);
    EXPECT_EQ(c->lineEndLevel, 40);

    // A release over an edge, or beyond the bars, cancels.
    for (int x : {102, 700}) {
        events.clear();
        controlstest::press(c.get(), xOf(8), yOf(0));
        controlstest::release(c.get(), x, yOf(99));
        want = {"on 8 0", "cancel"};
        EXPECT_EQ(events, want) << x;
        EXPECT_EQ(c->lineEndBar, 5) << x;  // the last line's end stays
    }

    // Moves with the button up: the level under the pointer, or a cancel over
    // no bar.
    events.clear();
    controlstest::hover(c.get(), xOf(12), yOf(33));
    controlstest::hover(c.get(), 332, yOf(33));
    want = {"point 12 33", "cancel"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(c->Value, distinct());
}

TEST_F(BarEditor, OutsideLineModeMovesWithTheButtonUpAndReleasesRaiseNothing) {
    for (int mode : {0, 1}) {
        c->Mode = mode;
        controlstest::hover(c.get(), xOf(3), yOf(33));
        controlstest::hover(c.get(), 102, yOf(33));
        controlstest::press(c.get(), xOf(3), yOf(33));
        controlstest::release(c.get(), 102, yOf(20));
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(BarEditor, LeavingTheEditorReachesTheOwner) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c.get(), &leave);
    EXPECT_EQ(events, std::vector<std::string>{"exit"});
}

TEST_F(BarEditor, ABarIsDrawnInItsColumnWithItsNumberBoxBelow) {
    const QColor back(0x00, 0x00, 0x59);
    const Pictures::Picture top = Pictures::VLedsm3();
    ASSERT_TRUE(top && !top->isNull());
    struct Case {
        int bar;
        int width;
        int level;
    } cases[] = {{15, 18, 0}, {3, 22, 42}, {31, 20, 99}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bar);
        c = std::make_unique<FilterBarEditor>();
        c->resize(659, 122);
        c->Event_Open();
        c->SetValue(k.bar, k.level);
        c->PaintMe(k.bar);  // level 0 is what the bar had: painted by hand
        const QImage& s = c->surface();
        const int left = kEdges[std::size_t(k.bar)];
        // Number box: one row above its digits, the width of the column.
        int width = 0;
        for (int x = 0; x < s.width(); ++x)
            if (s.pixelColor(x, 110) == back) ++width;
        EXPECT_EQ(width, k.width);
        EXPECT_EQ(s.pixelColor(left, 110), back);
        EXPECT_EQ(s.pixelColor(left + k.width - 1, 110), back);
        // The level: the picture's top row at 100 - level, one column in.
        EXPECT_EQ(s.pixelColor(left + 5, 100 - k.level - 1), back);
        EXPECT_EQ(s.pixelColor(left + 5, 100 - k.level).rgb(), top->pixelColor(4, 0).rgb());
        EXPECT_EQ(s.pixelColor(left, 100 - k.level), back);
        // The number: white pixels in its box.
        bool white = false;
        for (int y = 109; y < s.height(); ++y)
            for (int x = left + 4; x < left + k.width; ++x)
                if (s.pixelColor(x, y).lightness() > 200) white = true;
        EXPECT_TRUE(white);
    }
}
