/*
 * Turns the splash picture into a modal dialog that closes itself. The constructor takes over the
 * inherited picture label and timer, starts the ticking and then fills in the version; afterwards
 * only timer ticks and user events drive the window.
 */
#include "editor/About.h"

#include "core/App.h"
#include "core/WindowAccess.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<About> g_about;
}

About* About::get() {
    return WindowAccess::getOrCreate(g_about, [] { return new About; });
}

About::About()
    : SplashPicture(Qt::Dialog | Qt::FramelessWindowHint,
                    Layout{QSize(428, 414), QPoint(92, 300), QPoint(120, 60)}) {
    setModal(true);
    LCD_ON1 = lcd_;
    Timer1 = tick_;
    connect(Timer1, &QTimer::timeout, this, &About::Timer1_Action);
    Timer1->start();
    Event_Open();
}

void About::Event_Open() {
    Labver->setText("Version " + QString::fromStdString(App::longVersion()));
    InitSplash();
}

void About::Timer1_Action() {
    ++tickCount;
    // The test is for equality, so later ticks leave the picture alone.
    if (tickCount == 2) LCD_ON1->setVisible(true);
}

// Return and Escape close the window; every key is reported as not handled.
void About::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Escape) close();
    e->ignore();
}

void About::mousePressEvent(QMouseEvent* e) {
    mouseDown_ = true;
    e->accept();
}

void About::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A release counts only after a press in this window; one left over from elsewhere does not
    // close it.
    if (mouseDown_) {
        mouseDown_ = false;
        close();
    }
}

bool About::event(QEvent* e) {
    // The visibility test keeps an already hidden window from being closed again.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        close();
        return true;
    }
    return SplashPicture::event(e);
}
