// Shared helpers of the control tests: the skin loaded as at start-up, and
// mouse and wheel events delivered straight to one control.
#pragma once
#include "app/AppQt.h"
#include "controls/Pictures.h"
#include "controls/ControlFaces.h"
#include "controls/ValueLabels.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace controlstest {

inline void loadSkin() {
    Pictures::setSource(nullptr);
    Pictures::releaseAll();
    ValueLabels::LoadLabels();
    ControlFaces::loadKnobFrames();
    ControlFaces::loadLedFaces();
}

// Returns whether the control took the press.
inline bool press(QWidget* w, int x, int y) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

inline void drag(QWidget* w, int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void release(QWidget* w, int x, int y) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A move with no button held.
inline void hover(QWidget* w, int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// angleY > 0: the wheel turned away from the user. Returns whether the
// control took the event.
inline bool wheel(QWidget* w, int angleY, QPoint at = QPoint(5, 5)) {
    QWheelEvent e(QPointF(at), w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angleY), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// A press on w, as the platform delivers it (a control that takes the focus on
// a click takes it here), released off w, so that no click follows.
inline void pressAndSlideOff(QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-10, -10));
}

}  // namespace controlstest
