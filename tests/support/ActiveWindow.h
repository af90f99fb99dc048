// Making a window the active one, as the user's click on it does: keys and
// shortcuts then go to it. The platform (offscreen in the tests) makes it
// active in an event of its own, which the test waits for.
#pragma once
#include <QTest>
#include <QWidget>

namespace testwindows {

// How long the platform is given: generous, for a loaded machine; only a
// failing test waits that long.
inline constexpr int kActivationMs = 60000;

// w, shown, becomes the active window; false when it is hidden or the
// platform did not make it active in time.
[[nodiscard]] inline bool activate(QWidget* w) {
    if (!w || !w->isVisible()) return false;
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, kActivationMs);
}

}  // namespace testwindows
