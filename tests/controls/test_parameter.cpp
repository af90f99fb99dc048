// The preset-parameter and global-setting controls: press zones, drags, steps,
// the events each gesture raises, and what SetValue draws.
#include "ControlsTest.h"
#include "controls/Parameter.h"

#include <QSignalSpy>

#include <memory>

namespace {

using controlstest::drag;
using controlstest::press;
using controlstest::release;

class ParameterTest : public ::testing::Test {
protected:
    // The skin is loaded before any control exists, because opening a knob copies part of the
    // backdrop picture. Each test gets a new host, sized so that the main window positions used
    // below fit inside it.
    void SetUp() override {
        controlstest::loadSkin();
        host = std::make_unique<QWidget>();
        host->resize(887, 569);
    }

    // A control as the main window lays it out, opened.
    template <typename C>
    C* make(int left, int top, int w, int h, int type, int min, int max, int boxWidth = 30, int param = 0) {
        // The host is the Qt parent and deletes the control, so tests use the plain pointer and
        // never free it. The types used here are 0 for a value text, 1 for a switch and 3 for a
        // knob.
        auto* c = new C(host.get());
        c->setGeometry(left, top, w, h);
        c->ControlType = type;
        c->Min = min;
        c->Max = max;
        c->ValueLabelWidth = boxWidth;
        c->TextStyle = param;
        // Opening comes last because it works from the geometry and fields set above: start value,
        // range, box position and backdrop strip all follow from them.
        c->Event_Open();
        return c;
    }

    std::unique_ptr<QWidget> host;
};

// ---------------------------------------------------------------- open and range

TEST_F(ParameterTest, OpenSetsStartStateAndCopiesTheBackdropStrip) {
    auto* tempo = make<Parameter>(15, 445, 68, 84, 3, 30, 250, 58);
    // The painted value differs from the start value after opening, so a first SetValue(30) still
    // counts as new and is drawn.
    EXPECT_EQ(tempo->paintedValue, -99);
    EXPECT_EQ(tempo->Value, 30);
    EXPECT_FLOAT_EQ(tempo->Range, 220.0f);
    // The box is centred under the knob: half the width of 68 less half the box width of 58 gives
    // 5.
    EXPECT_EQ(tempo->ValueLabelLeft, 34 - 29);
    ASSERT_TRUE(tempo->ValueBackdrop);
    ASSERT_EQ(tempo->ValueBackdrop->size(), QSize(58, 13));
    const QImage back = Pictures::kcback()->convertToFormat(QImage::Format_ARGB32);
    const QImage strip = tempo->ValueBackdrop->convertToFormat(QImage::Format_ARGB32);
    // Strip pixel (0, 0) corresponds to backdrop pixel (20, 513): the control's position plus the
    // box's place inside it, 5 across and 68 down. Both pictures were brought to one format so
    // that the pixels compare directly.
    for (int x : {0, 20, 57})
        for (int y : {0, 6, 12}) EXPECT_EQ(strip.pixel(x, y), back.pixel(15 + 5 + x, 445 + 68 + y)) << x << "," << y;

    auto* text = make<Parameter>(395, 283, 116, 38, 0, 0, 39);
    EXPECT_FALSE(text->ValueBackdrop);  // only a knob keeps a strip
}

TEST_F(ParameterTest, SetMinMaxByForm) {
    auto* led = make<GlobalParameter>(518, 67, 142, 19, 1, 0, 1);
    // The switch form ignores the new limits and stays at 0..1.
    led->SetMinMax(5, 9);
    EXPECT_EQ(led->Min, 0);
    EXPECT_EQ(led->Max, 1);

    auto* knob = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    knob->SetValue(80);
    // Only the range changes. Value 80 now lies above the new Max of 4 until the owner sets
    // another, and since the painted value is still 80 too, setting 80 again would draw nothing.
    knob->SetMinMax(0, 4);
    EXPECT_FLOAT_EQ(knob->Range, 4.0f);
    EXPECT_EQ(knob->Value, 80);  // neither clamped nor repainted
    EXPECT_EQ(knob->paintedValue, 80);
}

// ---------------------------------------------------------------- press zones

struct Zone {
    // The height of the press, then whether the control takes it, then how many times each signal
    // is expected.
    int y;
    bool taken;
    int showMenu, click;
};

// The box that opens the menu begins at row 18 and runs to the last row, 37. No press is taken in
// either zone, so the drag and release that follow must leave the value alone.
TEST_F(ParameterTest, ValueTextPressZones) {
    const Zone zones[] = {{0, false, 0, 0}, {17, false, 0, 0}, {18, false, 1, 0}, {37, false, 1, 0}};
    for (const Zone& z : zones) {
        auto* c = make<Parameter>(395, 283, 116, 38, 0, 0, 39, 0, 1);
        QSignalSpy menu(c, &ParameterBase::ShowMenu), changed(c, &ParameterBase::ValueChanged);
        EXPECT_EQ(press(c, 20, z.y), z.taken) << z.y;
        drag(c, 20, z.y + 5);
        release(c, 20, z.y);
        EXPECT_EQ(menu.count(), z.showMenu) << z.y;
        EXPECT_EQ(changed.count(), 0) << z.y;
    }
}

// Rows 0 to 67 turn the knob and 68 to 83 are the value box, which raises Click and leaves the
// press untaken. A new control for each row keeps the signal counts separate.
TEST_F(ParameterTest, KnobPressZones) {
    const Zone zones[] = {{0, true, 0, 0}, {67, true, 0, 0}, {68, false, 0, 1}, {83, false, 0, 1}};
    for (const Zone& z : zones) {
        auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
        QSignalSpy click(c, &Parameter::Click), changed(c, &ParameterBase::ValueChanged);
        EXPECT_EQ(press(c, 10, z.y), z.taken) << z.y;
        EXPECT_EQ(click.count(), z.click) << z.y;
        EXPECT_EQ(changed.count(), 0) << z.y;
        // Straight right of the centre (35, 35) is worth 80 on 0..99. That differs from the start
        // value 0, so a taken press gives one event here and one at the release.
        drag(c, 70, 35);
        release(c, 70, 35);
        // A knob press raises ValueChanged at its release (and once per drag step);
        // a value-box press raises nothing more.
        EXPECT_EQ(changed.count(), z.taken ? 2 : 0) << z.y;
    }
}

// Rows 68 and 80 lie where the preset knob has its value box; the global knob takes them like the
// rest. Without a drag there is no event at all, whereas the preset knob raises one at its
// release.
TEST_F(ParameterTest, GlobalKnobTakesEveryPressAndRaisesNothingOnRelease) {
    for (int y : {10, 67, 68, 80}) {
        auto* c = make<GlobalParameter>(437, 31, 78, 84, 3, 30, 250, 58);
        QSignalSpy changed(c, &ParameterBase::ValueChanged);
        EXPECT_TRUE(press(c, 10, y)) << y;
        release(c, 10, y);
        EXPECT_EQ(changed.count(), 0) << y;
    }
}

// ---------------------------------------------------------------- knob gestures

TEST_F(ParameterTest, KnobDragRaisesOncePerChangedStepAndOnceAtRelease) {
    auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    std::vector<int> seen;
    // Records the value at the moment of each event, which the spy's count cannot show. The last
    // 50 in the expected list comes from the release.
    QObject::connect(c, &ParameterBase::ValueChanged, [&] { seen.push_back(c->Value); });
    ASSERT_TRUE(press(c, 35, 10));
    drag(c, 70, 35);   // straight right: 80
    drag(c, 71, 35);   // still 80: nothing
    drag(c, 35, 0);    // straight above: 50
    drag(c, 35, 35);   // the centre: no angle, nothing
    release(c, 35, 35);
    EXPECT_EQ(seen, (std::vector<int>{80, 50, 50}));
    EXPECT_EQ(c->paintedValue, 50);
    // Value 50 of 99 is 50 * 56 / 99, about 28.3, which rounds to frame 28.
    EXPECT_EQ(c->KnobIndex, 28);
}

TEST_F(ParameterTest, KnobAtAnEndDoesNotJumpAcrossTheDeadZone) {
    auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    c->SetValue(99);
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    ASSERT_TRUE(press(c, 35, 10));
    // Resting at 99, the knob refuses anything under the midpoint 49.5, so 20 is dropped without
    // an event.
    drag(c, 0, 30);  // worth about 20
    EXPECT_EQ(c->Value, 99);
    EXPECT_EQ(changed.count(), 0);
    // 60 lies on the same side of the midpoint as 99 and is accepted. The knob then no longer
    // rests at an end, so the rule stops holding it back.
    drag(c, 56, 0);  // worth about 60
    EXPECT_GT(c->Value, 49);
    EXPECT_LT(c->Value, 99);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ParameterTest, MidpointOfTheNoJumpRuleDiffersBetweenTheTwoClasses) {
    // Both rest at 30 of 30..250; straight above is worth 140. The preset control
    // compares with (30 + 250) / 2 = 140 and takes it; the global one compares
    // with 250 / 2 = 125 and refuses it.
    auto* preset = make<Parameter>(15, 445, 70, 84, 3, 30, 250, 58);
    auto* global = make<GlobalParameter>(437, 31, 70, 84, 3, 30, 250, 58);
    // The casts give the list a single element type. Both knobs are 70 wide here, so that x = 35
    // is straight above the centre for each.
    for (ParameterBase* c : {static_cast<ParameterBase*>(preset), static_cast<ParameterBase*>(global)}) {
        c->SetValue(30);
        ASSERT_TRUE(press(c, 35, 10));
        drag(c, 35, 0);
        release(c, 35, 0);
    }
    EXPECT_EQ(preset->Value, 140);
    EXPECT_EQ(global->Value, 30);
}

TEST_F(ParameterTest, FrameStaysInsideTheTableForAnyValue) {
    auto* c = make<Parameter>(15, 445, 68, 84, 3, 30, 250, 58);
    // The value is kept as given; only the frame is held within 0..56, so an odd value cannot
    // index past the knob pictures.
    c->SetValue(20);  // a received tempo under the minimum
    EXPECT_EQ(c->KnobIndex, 0);
    c->SetValue(-40);
    EXPECT_EQ(c->KnobIndex, 0);
    EXPECT_EQ(c->ValueLabel, "-40");  // outside the label table: the number
    c->SetValue(900);
    EXPECT_EQ(c->KnobIndex, 56);
    EXPECT_EQ(c->ValueLabel, "900");
    // Max itself gives (250 - 30) * 56 / 220 = 56, the same frame at which 900 was held.
    c->SetValue(250);
    EXPECT_EQ(c->KnobIndex, 56);
}

// ---------------------------------------------------------------- steps

TEST_F(ParameterTest, IncrementAndWheelSteps) {
    auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    // The control starts at Min, so this step is dropped: no wrap to Max and no event.
    c->Increment(-1);  // below Min
    EXPECT_EQ(changed.count(), 0);
    c->Increment(1);
    EXPECT_EQ(c->Value, 1);
    EXPECT_EQ(c->paintedValue, 1);  // a knob paints after the event
    EXPECT_EQ(changed.count(), 1);
    c->SetValue(99);
    c->Increment(1);  // above Max
    EXPECT_EQ(changed.count(), 1);
    // One step per wheel event whatever its size; away from the user counts up.
    c->SetValue(50);
    // Three notches of 120 in one event still move the value by one; only the sign matters.
    controlstest::wheel(c, -360);
    EXPECT_EQ(c->Value, 49);
    controlstest::wheel(c, 15);
    EXPECT_EQ(c->Value, 50);
    // One event from Increment and two from the wheel; the SetValue calls in between add none.
    EXPECT_EQ(changed.count(), 3);
}

// Unlike a knob, this form leaves drawing to its owner, who must answer ValueChanged with
// SetValue. The painted value has to stay at 3 meanwhile: were it moved to 4, the owner's
// SetValue(4) would be skipped as already painted and the old text would remain.
TEST_F(ParameterTest, ValueTextStepIsNotRepaintedByTheControl) {
    auto* c = make<Parameter>(395, 283, 116, 38, 0, 0, 39, 0, 1);
    c->SetValue(3);
    const QString shown = c->ValueLabel;
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    c->Increment(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c->Value, 4);
    EXPECT_EQ(c->paintedValue, 3);
    EXPECT_EQ(c->ValueLabel, shown);
    c->SetValue(4);  // the host passes it back
    EXPECT_EQ(c->ValueLabel, c->LabelFor(4));
}

// ---------------------------------------------------------------- SetValue

TEST_F(ParameterTest, SetValueNeverRaisesAndDrawsOnlyANewValue) {
    auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    c->ValueLabelRow = 1;
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    c->SetValue(10);
    EXPECT_EQ(c->ValueLabel, QString::fromStdString(ValueLabels::presetValueText(1, 10)));
    // Drawing overwrites the label, so a surviving marker proves that nothing was drawn.
    c->ValueLabel = "marker";
    c->SetValue(10);  // the value last painted: nothing drawn
    EXPECT_EQ(c->ValueLabel, "marker");
    // Any number other than the one about to be set works here, because drawing is skipped only
    // when the two are equal.
    c->paintedValue = -1;   // the owner forces the next one
    c->SetValue(10);
    EXPECT_EQ(c->ValueLabel, QString::fromStdString(ValueLabels::presetValueText(1, 10)));
    c->SetValue(300);  // no clamping
    EXPECT_EQ(c->Value, 300);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ParameterTest, LabelRowOutsideTheTableShowsNothing) {
    auto* c = make<GlobalParameter>(669, 30, 93, 38, 0, 0, 1);
    // A missing row gives empty text, whereas a value outside an existing row falls back to the
    // number.
    c->ValueLabelRow = 40;  // globalValueTexts has 17 rows
    c->SetValue(1);
    EXPECT_EQ(c->ValueLabel, "");
}

// ---------------------------------------------------------------- LED switch forms

TEST_F(ParameterTest, GlobalSwitchTogglesAtThePress) {
    auto* c = make<GlobalParameter>(518, 67, 142, 19, 1, 0, 1);
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    EXPECT_TRUE(press(c, 5, 8));
    // The event and the new value are both there before the button is let go, and the release adds
    // nothing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c->Value, 1);
    release(c, 5, 8);
    EXPECT_EQ(changed.count(), 1);
    press(c, 5, 8);
    release(c, 5, 8);
    EXPECT_EQ(c->Value, 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ParameterTest, PresetSwitchTogglesAtTheRelease) {
    auto* c = make<Parameter>(518, 67, 142, 19, 1, 0, 0);
    // Max was passed as 0, so it is the opening that gives the switch form its range of 0..1.
    EXPECT_EQ(c->Max, 1);
    QSignalSpy changed(c, &ParameterBase::ValueChanged);
    EXPECT_TRUE(press(c, 5, 8));
    // A preset switch takes the press but changes only at the release, so the owner hears of it
    // one step later than with the global switch.
    EXPECT_EQ(changed.count(), 0);
    release(c, 5, 8);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(c->Value, 1);
}

// ---------------------------------------------------------------- drawing

TEST_F(ParameterTest, ValueTextBoxColours) {
    auto* preset = make<Parameter>(395, 283, 116, 38, 0, 0, 39, 0, 1);
    auto* global = make<GlobalParameter>(669, 30, 93, 38, 0, 0, 1);
    global->TextStyle = 1;  // not consulted
    // Empty text keeps letters away from the sampled point, leaving only the box colour there.
    preset->SetValueLabel("");
    global->SetValueLabel("");
    EXPECT_EQ(preset->surface().pixelColor(60, 24), QColor(0, 0, 0));
    EXPECT_EQ(global->surface().pixelColor(60, 24), QColor(0x00, 0x00, 0x24));
    EXPECT_EQ(preset->surface().pixelColor(60, 10).alpha(), 0);  // nothing above the box
}

// The longest captions and value texts of the main window stay inside their
// controls: no ink in the columns past the text's room.
TEST_F(ParameterTest, LongestTextsAreNotClipped) {
    // Returns the first column from x0 rightwards that has a pixel not fully transparent in rows
    // y0 to y1, both included, or -1 if there is none. A failed check therefore shows where the
    // ink begins.
    auto inkFrom = [](ParameterBase* c, int x0, int y0, int y1) {
        const QImage s = c->surface();
        for (int x = x0; x < s.width(); ++x)
            for (int y = y0; y <= y1; ++y)
                if (s.pixelColor(x, y).alpha() > 0) return x;
        return -1;
    };
    auto* sets = make<GlobalParameter>(518, 84, 142, 19, 1, 0, 1);
    sets->SetCaption("Preset Sets Drum Beat");
    // Only the last column, 141, is looked at: a caption too long for the control would reach it.
    EXPECT_EQ(inkFrom(sets, 141, 0, 18), -1);

    auto* channel = make<GlobalParameter>(599, 30, 66, 38, 0, 0, 16);
    channel->offset = 1;
    channel->SetCaption("Midi Channel");
    // The rows stop at 16 to leave out the value box below, whose own fill would count as ink.
    EXPECT_EQ(inkFrom(channel, 65, 0, 16), -1);

    auto* reverbTime = make<Parameter>(590, 445, 70, 84, 3, 0, 4, 65);
    reverbTime->ValueLabelRow = 21;
    reverbTime->SetValue(2);
    // Makes sure the long text was really drawn; with an empty label the next check would pass
    // without testing anything.
    ASSERT_EQ(reverbTime->ValueLabel, "2. MEDIUM");
    EXPECT_EQ(inkFrom(reverbTime, reverbTime->ValueLabelLeft + 65, 68, 80), -1);
}

TEST_F(ParameterTest, KnobDrawsNoCaption) {
    auto* c = make<Parameter>(301, 320, 70, 84, 3, 0, 99);
    c->SetCaption("Speed");
    // Draws once more after the caption is set, so a caption that appeared only with a later
    // repaint would be caught too.
    c->Repaint();
    EXPECT_EQ(c->Caption, "Speed");
    const QImage s = c->surface();
    for (int x = 0; x < 70; x += 3)
        for (int y = 0; y < 16; ++y) ASSERT_EQ(s.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

}  // namespace
