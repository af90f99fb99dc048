// Where the program places its windows: the rule that keeps a window wholly
// inside a screen's free area, and the windows that the program shows again
// where they were (template windows, pick lists, the transparency pop-up),
// which come back onto a screen that has become smaller.
#include "../controls/ControlsTest.h"
#include "ResetAll.h"

#include "app/Wiring.h"
#include "ccmap/ControllerPickList.h"
#include "ccmap/ParameterPickList.h"
#include "core/ScreenPlace.h"
#include "editor/TransparencyPopup.h"
#include "templates/AmpTemplateWindow.h"
#include "templates/TemplateListWindow.h"
#include "templates/Templates.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ScreenPlace::ScopedRoom;

TEST(ScreenPlace, AWindowIsMovedInByTheLeastDistance) {
    const QRect room(0, 24, 1400, 800);  // a panel above
    struct Case {
        const char* what;
        QPoint at;
        QSize size;
        QPoint want;
    };
    const Case cases[] = {
        {"inside: stays", QPoint(100, 100), QSize(400, 300), QPoint(100, 100)},
        {"touching the right and bottom edges: stays", QPoint(1000, 524), QSize(400, 300), QPoint(1000, 524)},
        {"over the right edge", QPoint(1360, 100), QSize(410, 254), QPoint(990, 100)},
        {"over the bottom edge", QPoint(100, 700), QSize(400, 300), QPoint(100, 524)},
        {"left of the screen and under the panel", QPoint(-50, 0), QSize(400, 300), QPoint(0, 24)},
        {"larger than the room: its top-left corner in it", QPoint(300, 300), QSize(1600, 900), QPoint(0, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = ScreenPlace::inside(c.at, c.size, room);
        EXPECT_EQ(at, c.want);
        if (c.size.width() <= room.width() && c.size.height() <= room.height()) {
            EXPECT_TRUE(room.contains(QRect(at, c.size)));
        }
    }
}

TEST(ScreenPlace, BesideAWindowOnItsRightElseItsLeftElseOnTheScreen) {
    const QRect room(0, 0, 1400, 900);
    const QSize size(410, 254);
    struct Case {
        const char* what;
        QRect anchor;
        QPoint want;
    };
    const Case cases[] = {
        {"room on the right", QRect(40, 30, 500, 300), QPoint(540, 30)},
        {"room on the left only", QRect(800, 30, 500, 300), QPoint(390, 30)},
        {"room on the left only, an exact fit", QRect(410, 30, 996, 300), QPoint(0, 30)},
        {"room on neither side", QRect(40, 30, 996, 300), QPoint(990, 30)},
        {"neither, the anchor low on the screen", QRect(40, 800, 996, 300), QPoint(990, 646)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenPlace::beside(c.anchor, size, room), c.want);
    }
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        controlstest::loadSkin();
        Wiring::connectWindows();
        target.resize(300, 200);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TransparencyPopup*>(w)) delete w;
        delete ControllerPickList::existing();
        delete ParameterPickList::existing();
        delete AmpTemplateWindow::existing();
        delete StepTemplateWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetAll();
    }
    QWidget target;
};

// A window the program shows again comes back where it was left; where that
// place no longer lies wholly on the screen, it is moved onto it.
TEST_F(Placement, WindowsShownAgainLieWhollyOnASmallerScreen) {
    struct Case {
        const char* what;
        std::function<QWidget*(QWidget& target)> show;  // the program's way of showing it
    };
    const Case cases[] = {
        {"transparency pop-up",
         [](QWidget& target) {
             TransparencyPopup::showFor(&target, 5);
             return static_cast<QWidget*>(TransparencyPopup::get());
         }},
        {"Controller Select",
         [](QWidget&) {
             ControllerPickList* l = ControllerPickList::get();
             l->showPick();
             return static_cast<QWidget*>(l);
         }},
        {"Parameter Select",
         [](QWidget&) {
             ParameterPickList* l = ParameterPickList::get();
             l->showPick();
             return static_cast<QWidget*>(l);
         }},
        {"Amp Templates",
         [](QWidget&) {
             Templates::showTemplateWindow(TemplateKind::Amp);
             return static_cast<QWidget*>(AmpTemplateWindow::existing());
         }},
        {"Step Templates",
         [](QWidget&) {
             Templates::showTemplateWindow(TemplateKind::FilterSteps);
             return static_cast<QWidget*>(StepTemplateWindow::get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> w = c.show(target);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        w->hide();
        w->move(1500, 900);  // where a larger screen had room for it
        const QRect small(0, 24, 1024, 576);
        const ScopedRoom room(small);
        EXPECT_EQ(c.show(target), w.data());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(small.contains(w->frameGeometry()))
            << w->frameGeometry().x() << "," << w->frameGeometry().y();
        EXPECT_EQ(w->frameGeometry().bottomRight(), small.bottomRight());

        // Shown while it is on the screen, it stays where it is, also where
        // it hangs over an edge (the user put it there).
        w->move(900, 100);
        const QPoint left = w->pos();
        c.show(target);
        EXPECT_EQ(w->pos(), left);
    }
}

// Before its first showing a window is the window system's to place.
TEST_F(Placement, AWindowNeverShownIsLeftWhereItIs) {
    const ScopedRoom room(QRect(0, 24, 1024, 576));
    QWidget w;
    w.resize(200, 100);
    w.move(2000, 0);
    ScreenPlace::keepOnScreen(&w);
    EXPECT_EQ(w.pos(), QPoint(2000, 0));
}

}  // namespace
