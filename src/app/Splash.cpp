#include "app/intr.h"

#include "app/AppQt.h"
#include "core/App.h"
#include "core/WindowAccess.h"
#include "editor/LMain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<intr> g_splash;
}

intr* intr::get() {
    return WindowAccess::getOrCreate(g_splash, [] { return new intr; }, [](intr* w) { w->show(); });
}

intr::intr()
    : SplashPicture(Qt::SplashScreen | Qt::FramelessWindowHint,
                    Layout{QSize(436, 401), QPoint(79, 302), QPoint(121, 61)}) {
    LCD_ON = lcd_;
    Timer3 = tick_;
    connect(Timer3, &QTimer::timeout, this, &intr::Timer3_Action);
    Timer3->start();
    Event_Open();
}

void intr::Event_Open() {
    Labver->setText("Version " + QString::fromStdString(App::LongVersion()));
    Timer3->setSingleShot(false);
    InitSplash();
}

void intr::Timer3_Action() {
    ++g3;
    if (g3 == 3) {
        LCD_ON->setVisible(true);
        g3 = 7;
    }
    if (g3 == 9 && App::isOpening()) {
        g3 = 8;  // the open step is still running: hand over on a later tick
        return;
    }
    if (g3 == 9) {
        Timer3->stop();
        if (LMain* main = LMain::get()) main->show();
        // A notice that the open step left on screen without waiting for it
        // (no MIDI system) stays in front of the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) w->raise();
        close();
    }
}

// The splash's backdrop is the splash picture itself.
void intr::Event_Paint(QPainter& g) {
    if (Pic.isNull()) {
        const QPixmap backdrop = SplashPicture::kcflash();
        if (!backdrop.isNull()) g.drawPixmap(0, 0, backdrop);
        return;
    }
    SplashPicture::Event_Paint(g);
}
