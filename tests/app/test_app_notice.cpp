// The notices of the MIDI system in a whole run ("The JACK server has
// stopped ...", messages lost on an input): each stands beside the window it
// is about, "Midi Setup", or beside a modal window while one is up, and goes
// back beside its own window once the modal one has gone; a new notice takes
// the place of the one shown, so that the user never meets two that say
// different things about the same MIDI system.
#include "AppRunKit.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/PreferencesWindow.h"
#include "core/Views.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"

#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace {

using apprun::runOnceWithMainWindow;
using testwait::waitFor;

// Only a failing case waits this long.
constexpr int kDeadlineMs = 60000;

std::string describe(const QRect& r) {
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// Whether `at` stands beside `frame`: clear of it, and near one of its edges
// (the notice keeps a gap of 8 pixels from the size it asks for, which may
// be more than the size it has).
bool besideOf(const QRect& at, const QRect& frame) {
    constexpr int kNear = 40;
    return !at.intersects(frame) && at.intersects(frame.adjusted(-kNear, -kNear, kNear, kNear));
}

int noticesShown() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
}

class MidiNotices : public ::testing::Test {
protected:
    void SetUp() override {
        apprun::application();
        resetAll();
        apprun::freshConfigHome(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { resetAll(); }

    // "Midi Setup" shown in the screen's top left corner, as the user opens it.
    static MidiSetupWindow* shownSetup() {
        MidiSetupWindow* setup = MidiSetupWindow::existing();
        if (!setup) return nullptr;
        setup->show();
        setup->move(setup->screen()->availableGeometry().topLeft() + QPoint(20, 20));
        return waitFor([&] { return setup->isVisible() && setup->windowHandle(); }, kDeadlineMs) ? setup : nullptr;
    }
};

// "Midi Setup" is up in one corner and Preferences, a modal window, in the
// other when the JACK server stops: the notice stands beside Preferences,
// its transient child. Preferences closes: the notice goes back beside
// "Midi Setup", whose child it is again.
TEST_F(MidiNotices, ANoticeGoesBackBesideItsOwnWindowWhenTheModalWindowCloses) {
    const int rc = runOnceWithMainWindow([](MainWindow*) {
        MidiSetupWindow* setup = shownSetup();
        ASSERT_NE(setup, nullptr);
        PreferencesWindow* prefs = PreferencesWindow::get();
        ASSERT_NE(prefs, nullptr);
        prefs->show();
        const QRect room = setup->screen()->availableGeometry();
        prefs->move(room.bottomRight() - QPoint(prefs->frameGeometry().width(), prefs->frameGeometry().height()) -
                    QPoint(20, 20));
        ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == prefs; }, kDeadlineMs));
        ASSERT_FALSE(prefs->frameGeometry().intersects(setup->frameGeometry().adjusted(-200, -200, 200, 200)))
            << "the screen has no room for the two apart";

        MidiSetupView::get()->showMidiSystemLost();
        const QPointer<QMessageBox> notice = setup->notice;
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(waitFor([&] { return notice->isVisible() && notice->windowHandle(); }, kDeadlineMs));
        ASSERT_TRUE(waitFor(
            [&] {
                return notice->windowHandle()->transientParent() == prefs->windowHandle() &&
                       besideOf(notice->frameGeometry(), prefs->frameGeometry());
            },
            kDeadlineMs))
            << "the notice at " << describe(notice->frameGeometry()) << " is not beside Preferences at "
            << describe(prefs->frameGeometry());

        const QRect prefsAt = prefs->frameGeometry();
        prefs->close();
        const bool back = waitFor(
            [&] {
                return notice && notice->windowHandle()->transientParent() == setup->windowHandle() &&
                       besideOf(notice->frameGeometry(), setup->frameGeometry());
            },
            kDeadlineMs);
        ASSERT_NE(notice, nullptr) << "the notice went with Preferences";
        EXPECT_TRUE(back) << "the notice at " << describe(notice->frameGeometry()) << " stays where Preferences was, at "
                          << describe(prefsAt) << ", instead of beside Midi Setup at "
                          << describe(setup->frameGeometry()) << "; its transient parent is "
                          << (notice->windowHandle()->transientParent() == setup->windowHandle() ? "Midi Setup"
                                                                                                 : "another window");
        EXPECT_TRUE(notice->isVisible());
    });
    EXPECT_EQ(rc, 0);
}

// A notice of the MIDI system is up when another comes: the new one takes
// its place, and one notice is shown, the new one.
TEST_F(MidiNotices, ASecondNoticeTakesThePlaceOfTheFirst) {
    struct Told {
        const char* what;
        std::function<void()> tell;
    };
    const Told stopped{"the server stopped", [] { MidiSetupView::get()->showMidiSystemLost(); }};
    const Told lost{"messages lost on the unit's input",
                    [] { MidiSetupView::get()->showInputLost(MidiPorts::InputPort::Unit); }};
    for (const auto& order : {std::pair{stopped, lost}, std::pair{lost, stopped}}) {
        const Told& first = order.first;
        const Told& second = order.second;
        SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
        const int rc = runOnceWithMainWindow([&](MainWindow*) {
            MidiSetupWindow* setup = shownSetup();
            ASSERT_NE(setup, nullptr);
            first.tell();
            const QPointer<QMessageBox> firstNotice = setup->notice;
            ASSERT_NE(firstNotice, nullptr);
            ASSERT_TRUE(waitFor([&] { return firstNotice->isVisible(); }, kDeadlineMs));
            const std::string firstText = firstNotice->text().toStdString();

            second.tell();
            const QPointer<QMessageBox> secondNotice = setup->notice;
            ASSERT_NE(secondNotice, nullptr);
            ASSERT_TRUE(waitFor([&] { return secondNotice->isVisible(); }, kDeadlineMs));
            EXPECT_NE(secondNotice->text().toStdString(), firstText);
            EXPECT_TRUE(firstNotice.isNull() || !firstNotice->isVisible())
                << "the first notice is left beside the second: " << firstText;
            EXPECT_EQ(noticesShown(), 1);
        });
        EXPECT_EQ(rc, 0);
    }
}

}  // namespace
