#include "app/Splash.h"

#include "app/AppQt.h"
#include "controls/Pictures.h"
#include "core/App.h"
#include "core/WindowAccess.h"
#include "editor/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<Splash> g_splash;
}

Splash* Splash::get() {
    return WindowAccess::getOrCreate(g_splash, [] { return new Splash; }, [](Splash* w) { w->show(); });
}

Splash::Splash()
    : SplashPicture(Qt::SplashScreen | Qt::FramelessWindowHint,
                    Layout{QSize(436, 401), QPoint(79, 302), QPoint(121, 61)}) {
    LCD_ON = lcd_;
    Timer3 = tick_;
    connect(Timer3, &QTimer::timeout, this, &Splash::Timer3_Action);
    Timer3->start();
    Event_Open();
}

void Splash::Event_Open() {
    Labver->setText("Version " + QString::fromStdString(App::longVersion()));
    Timer3->setSingleShot(false);
    InitSplash();
}

void Splash::Timer3_Action() {
    ++tickCount;
    if (tickCount == 3) {
        LCD_ON->setVisible(true);
        tickCount = 7;
    }
    if (tickCount == 9 && App::isOpening()) {
        tickCount = 8;  // the open step is still running: hand over on a later tick
        return;
    }
    if (tickCount == 9) {
        Timer3->stop();
        if (MainWindow* main = MainWindow::get()) main->show();
        // A notice that the open step left on screen without waiting for it
        // (no MIDI system) stays in front of the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) w->raise();
        close();
    }
}

// The splash's backdrop is the splash picture itself.
void Splash::Event_Paint(QPainter& g) {
    if (shapedPicture.isNull()) {
        const QPixmap backdrop = SplashPicture::kcflash();
        if (!backdrop.isNull()) Pictures::draw(g, QPoint(0, 0), backdrop);
        return;
    }
    SplashPicture::Event_Paint(g);
}
