// The transparency pop-up: its layout, its first showing, the slider setting
// the target window's opacity and the slot's entry, hiding when it loses
// activation, and coming back at the stored value.
#include "ResetAll.h"
#include "editor/TransparencyPopup.h"
#include "editor/WindowOpacity.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the transparency pop-up through its static showFor entry against a real, exposed target
// window. The tests compare three places that must agree: the slider with its label, the target's
// window opacity, and the slot's entry in the table behind WindowOpacity::chosen. Because the
// pop-up is one widget that hides and returns, pop looks it up among the application's top-level
// widgets. Deleting it and resetting after each test keeps widget and stored values out of the
// next one.
class TransparencyPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        target.resize(300, 200);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, 30000));
    }
    // A hidden pop-up still exists, so it is deleted here; when a test built none, pop gives
    // nullptr and the delete does nothing.
    void TearDown() override {
        delete pop();
        resetAll();
    }
    static TransparencyPopup* pop() {
        // The list holds hidden windows too, so a pop-up that has hidden itself is still found.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TransparencyPopup*>(w)) return t;
        return nullptr;
    }
    QWidget target;
};

TEST_F(TransparencyPopupTest, ABorderlessPopUpWithItsSliderAndValue) {
    TransparencyPopup::showFor(&target, 5);
    TransparencyPopup* w = pop();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(160, 35));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_EQ(w->Slider1->geometry(), QRect(9, 6, 100, 23));
    EXPECT_EQ(w->Slider1->orientation(), Qt::Horizontal);
    EXPECT_EQ(w->Slider1->minimum(), 10);
    EXPECT_EQ(w->Slider1->maximum(), 100);
    EXPECT_EQ(w->Slider1->singleStep(), 1);
    EXPECT_EQ(w->Slider1->pageStep(), 20);
    EXPECT_TRUE(w->Slider1->hasTracking());
    EXPECT_EQ(w->StaticT->geometry(), QRect(121, 6, 34, 20));
    EXPECT_EQ(w->StaticT->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w->StaticT->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The widest text fits.
    w->Slider1->setValue(100);
    EXPECT_LE(w->StaticT->fontMetrics().horizontalAdvance(w->StaticT->text()), w->StaticT->width());

    // The picture is written only when KCUBE_TEST_TMP names a directory that exists or can be
    // made.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("transwin.png"));
}

TEST_F(TransparencyPopupTest, FirstShowingIsAtOneHundredAndChangesNothing) {
    TransparencyPopup::showFor(&target, 5);
    TransparencyPopup* w = pop();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Slider1->value(), 100);
    EXPECT_EQ(w->StaticT->text(), "100 %");
    EXPECT_EQ(target.windowOpacity(), 1.0);
    // The empty braces make eleven zeros: showing the pop-up at 100 has stored nothing in the
    // table.
    EXPECT_EQ(WindowOpacity::chosen(), (std::array<int32_t, 11>{}));
}

TEST_F(TransparencyPopupTest, TheSliderSetsTheTargetsOpacityAndTheSlotDownToTen) {
    TransparencyPopup::showFor(&target, 5);
    TransparencyPopup* w = pop();
    ASSERT_NE(w, nullptr);
    struct Case { int set; int value; };
    // The last case lies below the slider's minimum of 10, so QSlider clamps 3 to 10 and the
    // label, the opacity and the slot follow the clamped value.
    for (const Case c : {Case{40, 40}, Case{73, 73}, Case{10, 10}, Case{3, 10}}) {
        SCOPED_TRACE(c.set);
        w->Slider1->setValue(c.set);
        // Opacity may come back rounded to a 255th: 0.73 is 186.15 of 255, and 186 / 255 = 0.7294
        // is within the tolerance.
        EXPECT_NEAR(target.windowOpacity(), c.value / 100.0, 1.0 / 255);
        EXPECT_EQ(w->StaticT->text(), QString::number(c.value) + " %");
        EXPECT_EQ(WindowOpacity::chosen()[5], c.value);
    }
    // Only the slot being edited.
    for (std::size_t i = 0; i < WindowOpacity::chosen().size(); ++i)
        if (i != 5) {
            EXPECT_EQ(WindowOpacity::chosen()[i], 0) << i;
        }
}

TEST_F(TransparencyPopupTest, LosingActivationHidesItAndTheNextShowingComesBackAtTheStoredValue) {
    TransparencyPopup::showFor(&target, 5);
    TransparencyPopup* w = pop();
    ASSERT_NE(w, nullptr);
    // The pop-up must have become active first, otherwise it would have no activation to lose
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    w->Slider1->setValue(40);

    target.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target, 30000));
    EXPECT_FALSE(w->isVisible());
    EXPECT_NEAR(target.windowOpacity(), 0.4, 1.0 / 255);

    TransparencyPopup::showFor(&target, 5);
    EXPECT_EQ(pop(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Slider1->value(), 40);
    EXPECT_EQ(w->StaticT->text(), "40 %");
}

// A new pop-up (the old one gone) takes the slot's value and applies it.
TEST_F(TransparencyPopupTest, AStoredValueIsTakenByTheSlider) {
    WindowOpacity::choose(5, 40);
    TransparencyPopup::showFor(&target, 5);
    TransparencyPopup* w = pop();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Slider1->value(), 40);
    EXPECT_EQ(w->StaticT->text(), "40 %");
    EXPECT_NEAR(target.windowOpacity(), 0.4, 1.0 / 255);
}

TEST_F(TransparencyPopupTest, ASlotOutsideTheTableDoesNothing) {
    // The table's slots run from 0 to 10, so -1 and 11 are the nearest values outside on either
    // side.
    for (int slot : {-1, 11, 1000}) {
        SCOPED_TRACE(slot);
        TransparencyPopup::showFor(&target, slot);
        EXPECT_EQ(pop(), nullptr);
    }
    EXPECT_EQ(WindowOpacity::chosen(), (std::array<int32_t, 11>{}));
    EXPECT_EQ(target.windowOpacity(), 1.0);
}

}  // namespace
