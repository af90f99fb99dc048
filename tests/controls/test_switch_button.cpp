// The red LED switch of the effect blocks and the round push button.
#include "ControlsTest.h"
#include "controls/EffectSwitch.h"
#include "controls/RoundButton.h"

#include <QSignalSpy>

#include <memory>

namespace {

using controlstest::press;
using controlstest::release;

// Works the effect switch and the round button through simulated mouse, wheel and key input, then
// reads their values, signals and drawn state. For the switch, Value and paintedValue are
// separate: SetValue draws only when the new value differs from paintedValue, and a click raises
// ValueChanged before the face is redrawn. For the button, Value is a latch that a click leaves to
// the handler, and look() tells which state was drawn last. Both fixtures build a fresh host
// widget that owns the control under test.
class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        controlstest::loadSkin();
        host = std::make_unique<QWidget>();
        sw = new EffectSwitch(host.get());
        sw->setGeometry(313, 302, 34, 16);
        sw->ControlType = 1;
        sw->Min = 0;
        sw->Max = 0;  // as the layout gives it
        // Must come after the range is set: this is where the Max of 0 becomes 1.
        sw->Event_Open();
        faceWidth = ControlFaces::redLedFaces()[0]->width();
    }

    // True when the surface shows the lit face (a bright red lamp in the middle).
    bool lit() { return sw->surface().pixelColor(faceWidth / 2, 7).red() > 200; }

    std::unique_ptr<QWidget> host;
    EffectSwitch* sw = nullptr;
    int faceWidth = 0;
};

TEST_F(SwitchTest, OpensOffWithTheRangeWidened) {
    EXPECT_EQ(sw->Value, 0);
    EXPECT_EQ(sw->Min, 0);
    EXPECT_EQ(sw->Max, 1);
    // A start value outside the range makes the first SetValue(0) draw, although Value is 0
    // already.
    EXPECT_EQ(sw->paintedValue, -99);
    sw->SetValue(0);
    EXPECT_EQ(sw->paintedValue, 0);
    EXPECT_GT(sw->surface().pixelColor(faceWidth / 2, 7).alpha(), 0);  // the off face is drawn
    EXPECT_FALSE(lit());
}

TEST_F(SwitchTest, PressZoneEndsAtTheFaceWidth) {
    struct Case { int x; bool taken; };
    // The column at x == faceWidth still counts as the face; 33 is the last column of the 34 wide
    // control and lies beyond it.
    for (Case c : {Case{0, true}, Case{faceWidth, true}, Case{faceWidth + 1, false}, Case{33, false}}) {
        // Starts each case with a new switch. Replacing the host deletes the old switch, so sw is
        // valid again only after this call, and the spy has to be made below it.
        SetUp();
        QSignalSpy changed(sw, &EffectSwitch::ValueChanged);
        EXPECT_EQ(press(sw, c.x, 8), c.taken) << c.x;
        if (!c.taken) {
            EXPECT_EQ(sw->surface().pixelColor(0, 0).alpha(), 0) << "nothing drawn at " << c.x;
        }
        // Sent after a refused press too, to show that a release alone does not toggle.
        release(sw, c.x, 8);
        EXPECT_EQ(changed.count(), c.taken ? 1 : 0) << c.x;
        EXPECT_EQ(sw->Value, c.taken ? 1 : 0) << c.x;
    }
}

TEST_F(SwitchTest, ClickTogglesAfterTheEventAndReleaseOutsideCounts) {
    std::vector<std::pair<int, bool>> atEvent;  // Value and face while the handler runs
    QObject::connect(sw, &EffectSwitch::ValueChanged, [&] { atEvent.push_back({sw->Value, lit()}); });
    sw->SetValue(0);
    ASSERT_TRUE(press(sw, 5, 5));
    EXPECT_EQ(sw->surface().pixelColor(0, 0), QColor(0, 0, 0));  // pushed-in look: dark top-left edge
    // Unlike the round button, the switch toggles wherever the release falls once the press was
    // taken.
    release(sw, 200, -50);  // far outside
    EXPECT_TRUE(lit());
    ASSERT_TRUE(press(sw, 5, 5));
    release(sw, 5, 5);
    EXPECT_FALSE(lit());
    ASSERT_EQ(atEvent.size(), 2u);
    EXPECT_EQ(atEvent[0], std::make_pair(1, false));  // the face follows after the handler
    EXPECT_EQ(atEvent[1], std::make_pair(0, true));
}

TEST_F(SwitchTest, WheelAndKeysStepWithinTheRange) {
    QSignalSpy changed(sw, &EffectSwitch::ValueChanged);
    sw->SetValue(1);
    controlstest::wheel(sw, 120);  // away from the user: +1, above Max
    EXPECT_EQ(sw->Value, 1);
    controlstest::wheel(sw, -120);
    EXPECT_EQ(sw->Value, 0);
    // Only the second wheel turn counts: the first would have gone to 2, so it changed nothing and
    // raised nothing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(sw->Event_KeyDown(29));  // right arrow: +1, never claimed
    EXPECT_EQ(sw->Value, 1);
    EXPECT_FALSE(sw->Event_KeyDown(30));  // up arrow: -1
    EXPECT_EQ(sw->Value, 0);
    EXPECT_FALSE(sw->Event_KeyDown('a'));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SwitchTest, ArrowKeysOfTheKeyboardStepTheSwitch) {
    struct Case { Qt::Key key; int from, to; };
    for (Case c : {Case{Qt::Key_Right, 0, 1}, Case{Qt::Key_Down, 0, 1}, Case{Qt::Key_Left, 1, 0},
                   Case{Qt::Key_Up, 1, 0}, Case{Qt::Key_Space, 0, 0}, Case{Qt::Key_A, 1, 1}}) {
        sw->SetValue(c.from);
        QSignalSpy changed(sw, &EffectSwitch::ValueChanged);
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(sw, &e);
        EXPECT_EQ(sw->Value, c.to) << c.key;
        EXPECT_EQ(changed.count(), c.from == c.to ? 0 : 1) << c.key;
        // The switch leaves the event ignored even when it has stepped, and Qt then offers an
        // ignored key to the parent widgets.
        EXPECT_FALSE(e.isAccepted()) << "the window still sees key " << c.key;
    }
}

TEST_F(SwitchTest, SetValueShowsWithoutEvents) {
    QSignalSpy changed(sw, &EffectSwitch::ValueChanged);
    sw->SetValue(0);
    sw->SetValue(1);
    EXPECT_TRUE(lit());
    sw->Value = 0;  // written directly: the face stays
    EXPECT_TRUE(lit());
    sw->SetValue(1);  // equals paintedValue: nothing drawn
    EXPECT_TRUE(lit());
    sw->SetValue(0);
    EXPECT_FALSE(lit());
    sw->Value = 1;  // directly, face shows 0
    // Value is 1 already, but paintedValue is still 0, so this call draws. The comparison is with
    // what was painted, not with Value.
    sw->SetValue(1);
    EXPECT_TRUE(lit());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SwitchTest, ClickToTheValueLastPaintedChangesNothing) {
    sw->SetValue(0);
    sw->Value = 1;  // directly, while paintedValue is 0
    QSignalSpy changed(sw, &EffectSwitch::ValueChanged);
    ASSERT_TRUE(press(sw, 5, 5));
    // Value 1 would toggle to 0, but 0 is what paintedValue holds, so the step is dropped: Value
    // stays 1, no signal is raised and the face is not redrawn.
    release(sw, 5, 5);  // steps to 0, which equals paintedValue
    EXPECT_EQ(sw->Value, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sw->surface().pixelColor(0, 0), QColor(0, 0, 0));  // the pushed-in look stays
}

TEST_F(SwitchTest, SetMinMaxKeepsTheSwitchRange) {
    // The arguments have no effect on a switch; its range stays 0 to 1.
    sw->SetMinMax(5, 9);
    EXPECT_EQ(sw->Min, 0);
    EXPECT_EQ(sw->Max, 1);
}

// ---------------------------------------------------------------- RoundButton

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        controlstest::loadSkin();
        host = std::make_unique<QWidget>();
        b = new RoundButton(host.get());
        b->setGeometry(32, 84, 110, 28);
        b->Caption = "Sensing";
        b->offset = 15;
    }
    std::unique_ptr<QWidget> host;
    RoundButton* b = nullptr;
};

TEST_F(ButtonTest, ReleaseOverTheButtonEdgesIncludedClicks) {
    struct Case { int x, y, clicks; };
    // The bounds are inclusive on all sides: 110 and 28 lie one past the last pixel of the 110 by
    // 28 button and still click, while 111, 29 and -1 do not.
    const Case cases[] = {{0, 0, 1},  {110, 28, 1}, {110, 0, 1},  {0, 28, 1}, {55, 14, 1},
                          {-1, 5, 0}, {5, -1, 0},   {111, 5, 0},  {5, 29, 0}};
    for (const Case& c : cases) {
        QSignalSpy click(b, &RoundButton::Click);
        press(b, 10, 10);
        EXPECT_EQ(b->look(), RoundButton::Look::Pressed);
        release(b, c.x, c.y);
        EXPECT_EQ(click.count(), c.clicks) << c.x << "," << c.y;
        EXPECT_EQ(b->look(), RoundButton::Look::Normal) << c.x << "," << c.y;
    }
}

TEST_F(ButtonTest, LatchFollowsTheClickHandler) {
    // The handler flips the latch during Click, and the look after the release follows the new
    // Value: Latched after the first click, Normal after the second.
    QObject::connect(b, &RoundButton::Click, [&] { b->Value = !b->Value; });
    press(b, 10, 10);
    release(b, 10, 10);
    EXPECT_TRUE(b->Value);
    EXPECT_EQ(b->look(), RoundButton::Look::Latched);
    b->Event_MouseEnter();  // the pointer over a latched button changes nothing
    EXPECT_EQ(b->look(), RoundButton::Look::Latched);
    press(b, 10, 10);
    EXPECT_EQ(b->look(), RoundButton::Look::Pressed);
    release(b, 10, 10);
    EXPECT_FALSE(b->Value);
    EXPECT_EQ(b->look(), RoundButton::Look::Normal);
}

TEST_F(ButtonTest, LatchedReleasedOutsideShowsNormalUntilExit) {
    b->Value = true;
    press(b, 10, 10);
    // A release outside raises no click, so the latch stays on although the button is drawn
    // Normal; the pointer's exit draws it from the latch again.
    release(b, 300, 300);
    EXPECT_TRUE(b->Value);
    EXPECT_EQ(b->look(), RoundButton::Look::Normal);
    b->Event_MouseExit();
    EXPECT_EQ(b->look(), RoundButton::Look::Latched);
}

TEST_F(ButtonTest, HoverOnlyWhenNotLatched) {
    b->Event_MouseEnter();
    EXPECT_EQ(b->look(), RoundButton::Look::Hover);
    b->Event_MouseExit();
    EXPECT_EQ(b->look(), RoundButton::Look::Normal);
}

TEST_F(ButtonTest, ResetReleasesOnlyALatchedButton) {
    QSignalSpy reset(b, &RoundButton::OnReset);
    b->Event_MouseEnter();
    b->Reset();  // not latched: nothing drawn, nothing raised
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(b->look(), RoundButton::Look::Hover);
    b->Value = true;
    // Starts as true so that the check below fails if the handler never runs; Reset clears Value
    // before it raises OnReset.
    bool valueAtEvent = true;
    QObject::connect(b, &RoundButton::OnReset, [&] { valueAtEvent = b->Value; });
    b->Reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(b->Value);
    EXPECT_FALSE(valueAtEvent);
    EXPECT_EQ(b->look(), RoundButton::Look::AfterReset);
}

TEST_F(ButtonTest, PaintShowsTheFaceAndCaption) {
    b->Value = true;
    const QImage shot = b->grab().toImage();
    // The caption in the latched colour somewhere on the face.
    bool cyanText = false;
    // Looks for a single matching pixel in the area where the caption starts, at offset 15. Low
    // red with high green and blue rules out white or grey text, whose red would be as high as the
    // rest.
    for (int x = 15; x < 70 && !cyanText; ++x)
        for (int y = 8; y < 20 && !cyanText; ++y) {
            const QColor c = shot.pixelColor(x, y);
            cyanText = c.red() < 0x90 && c.green() > 0xD0 && c.blue() > 0xD0;
        }
    EXPECT_TRUE(cyanText);
}

}  // namespace
