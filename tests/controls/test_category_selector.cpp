// The library category selector.
#include "ResetAll.h"
#include "ControlsTest.h"
#include "controls/ParamLib.h"
#include "core/A____A.h"

#include <QSignalSpy>

#include <memory>

namespace {

class ParamLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        A____A::CatLabel[0] = "- Not Assigned -";
        A____A::CatLabel[5] = "Bass";
        A____A::CatLabel[6] = "Chords";
        A____A::CatLabel[31] = "-";
        host = std::make_unique<QWidget>();
        host->resize(300, 300);
        sel = new ParamLib(host.get());
        sel->setGeometry(128, 137, 139, 17);
        sel->Max = 31;
        sel->hide();
        sel->Event_Open();
        host->show();
    }
    // Columns of the surface where anything is drawn.
    int inkedWidth() {
        const QImage s = sel->surface();
        int last = -1;
        for (int x = 0; x < s.width(); ++x)
            for (int y = 0; y < s.height(); ++y)
                if (s.pixelColor(x, y).alpha() > 0) last = x;
        return last + 1;
    }
    std::unique_ptr<QWidget> host;
    ParamLib* sel = nullptr;
};

TEST_F(ParamLibTest, ShowsNothingUntilTheFirstSetValue) {
    EXPECT_EQ(sel->mValue, -99);
    EXPECT_EQ(sel->Value, 0);
    EXPECT_EQ(inkedWidth(), 0);
    QSignalSpy changed(sel, &ParamLib::ValueChanged);
    sel->SetValue(0);
    EXPECT_EQ(sel->ValueLabel, "Cat: 0 - Not Assigned -");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(sel->isVisible());  // shown again whatever it was
}

TEST_F(ParamLibTest, SetValueOfTheDrawnCategoryDoesNothingUnlessForced) {
    sel->SetValue(5);
    QSignalSpy changed(sel, &ParamLib::ValueChanged);
    sel->ValueLabel = "marker";
    sel->SetValue(5);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sel->ValueLabel, "marker");
    sel->mValue = -1;
    sel->SetValue(sel->Value);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sel->ValueLabel, "Cat: 5 Bass");
}

TEST_F(ParamLibTest, WheelStepsWithinTheCategories) {
    struct Case { int from, angle, to, events; };
    // Away from the user (positive angle) counts up.
    for (Case c : {Case{5, 120, 6, 1}, Case{31, 120, 31, 0}, Case{0, -120, 0, 0}, Case{6, -120, 5, 1}}) {
        sel->SetValue(c.from);
        QSignalSpy changed(sel, &ParamLib::ValueChanged);
        int valueAtEvent = -1;
        auto conn = QObject::connect(sel, &ParamLib::ValueChanged, [&] { valueAtEvent = sel->Value; });
        ctest::wheel(sel, c.angle);
        QObject::disconnect(conn);
        EXPECT_EQ(sel->Value, c.to) << c.from;
        EXPECT_EQ(changed.count(), c.events) << c.from;
        if (c.events) {
            EXPECT_EQ(valueAtEvent, c.to);
        }
    }
}

TEST_F(ParamLibTest, PressAsksForTheMenuOnly) {
    sel->SetValue(5);
    QSignalSpy menu(sel, &ParamLib::ShowMenu), changed(sel, &ParamLib::ValueChanged);
    EXPECT_FALSE(ctest::press(sel, 100, 3));
    EXPECT_FALSE(ctest::press(sel, 0, 16));
    EXPECT_EQ(menu.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sel->Value, 5);
}

TEST_F(ParamLibTest, ArrowKeysNeverChangeTheCategory) {
    sel->SetValue(5);
    for (int key : {28, 29, 30, 31}) EXPECT_FALSE(sel->Event_KeyDown(key));
    EXPECT_EQ(sel->Value, 5);
}

TEST_F(ParamLibTest, ShortNameLeavesNoRemainsOfALongOne) {
    A____A::CatLabel[7] = "A very long category name";
    A____A::CatLabel[8] = "X";
    sel->SetValue(7);
    const int longWidth = inkedWidth();
    sel->SetValue(8);
    EXPECT_LT(inkedWidth(), longWidth / 2);
}

}  // namespace
