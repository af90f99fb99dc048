// The library category selector.
#include "ControlsTest.h"
#include "ResetAll.h"
#include "controls/CategorySelector.h"
#include "core/CategoryNames.h"

#include <QSignalSpy>

#include <memory>

namespace {

// Drives a category selector with direct calls and synthetic wheel and press events, then checks
// its value, label, signals and drawn pixels. Setup resets the shared state before naming a few
// categories, since the labels come from that global table, and places a new selector on a host
// window. The tests then rely on the last drawn value being kept apart from the current one, which
// decides whether setting a value redraws and signals.
class CategorySelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        CategoryNames::rename(0, "- Not Assigned -");
        CategoryNames::rename(5, "Bass");
        CategoryNames::rename(6, "Chords");
        CategoryNames::rename(31, "-");
        host = std::make_unique<QWidget>();
        host->resize(300, 300);
        sel = new CategorySelector(host.get());
        sel->setGeometry(128, 137, 139, 17);
        sel->Max = 31;
        // An explicitly hidden child stays hidden when its parent is shown, so showing the host
        // does not by itself bring the selector up.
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
        // The rightmost drawn column plus one; an untouched surface leaves last at -1 and gives 0.
        return last + 1;
    }
    std::unique_ptr<QWidget> host;
    // Owned by host through Qt's parent link, so it must not be deleted here.
    CategorySelector* sel = nullptr;
};

TEST_F(CategorySelectorTest, ShowsNothingUntilTheFirstSetValue) {
    EXPECT_EQ(sel->paintedValue, -99);
    EXPECT_EQ(sel->Value, 0);
    EXPECT_EQ(inkedWidth(), 0);
    QSignalSpy changed(sel, &CategorySelector::ValueChanged);
    // Value is already 0, but the drawn value is -99, so this call still draws and signals once.
    sel->SetValue(0);
    EXPECT_EQ(sel->ValueLabel, "Cat: 0 - Not Assigned -");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(sel->isVisible());  // shown again whatever it was
}

TEST_F(CategorySelectorTest, SetValueOfTheDrawnCategoryDoesNothingUnlessForced) {
    sel->SetValue(5);
    QSignalSpy changed(sel, &CategorySelector::ValueChanged);
    sel->ValueLabel = "marker";
    sel->SetValue(5);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sel->ValueLabel, "marker");
    // A drawn value that matches no category makes the next call with the unchanged Value go
    // through.
    sel->paintedValue = -1;
    sel->SetValue(sel->Value);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sel->ValueLabel, "Cat: 5 Bass");
}

TEST_F(CategorySelectorTest, WheelStepsWithinTheCategories) {
    struct Case { int from, angle, to, events; };
    // Away from the user (positive angle) counts up.
    for (Case c : {Case{5, 120, 6, 1}, Case{31, 120, 31, 0}, Case{0, -120, 0, 0}, Case{6, -120, 5, 1}}) {
        sel->SetValue(c.from);
        // Created after the starting value is set, so only signals from the wheel count: 5 to 6
        // gives one, 31 held at Max gives none.
        QSignalSpy changed(sel, &CategorySelector::ValueChanged);
        int valueAtEvent = -1;
        // Reads Value inside the signal, proving it is updated before listeners run.
        auto conn = QObject::connect(sel, &CategorySelector::ValueChanged, [&] { valueAtEvent = sel->Value; });
        controlstest::wheel(sel, c.angle);
        QObject::disconnect(conn);
        EXPECT_EQ(sel->Value, c.to) << c.from;
        EXPECT_EQ(changed.count(), c.events) << c.from;
        if (c.events) {
            EXPECT_EQ(valueAtEvent, c.to);
        }
    }
}

TEST_F(CategorySelectorTest, PressAsksForTheMenuOnly) {
    sel->SetValue(5);
    QSignalSpy menu(sel, &CategorySelector::ShowMenu), changed(sel, &CategorySelector::ValueChanged);
    EXPECT_FALSE(controlstest::press(sel, 100, 3));
    EXPECT_FALSE(controlstest::press(sel, 0, 16));
    EXPECT_EQ(menu.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sel->Value, 5);
}

TEST_F(CategorySelectorTest, ArrowKeysNeverChangeTheCategory) {
    sel->SetValue(5);
    for (int key : {28, 29, 30, 31}) EXPECT_FALSE(sel->Event_KeyDown(key));
    EXPECT_EQ(sel->Value, 5);
}

TEST_F(CategorySelectorTest, ShortNameLeavesNoRemainsOfALongOne) {
    CategoryNames::rename(7, "A very long category name");
    CategoryNames::rename(8, "X");
    sel->SetValue(7);
    const int longWidth = inkedWidth();
    sel->SetValue(8);
    // Leftover pixels of the long name would keep the width near longWidth and fail this.
    EXPECT_LT(inkedWidth(), longWidth / 2);
}

}  // namespace
