#include "editor/TransWin.h"

#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"
#include "core/ZZZZZ.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QSlider>

namespace {
QPointer<TransWin> g_transwin;
}

TransWin* TransWin::get() {
    return WindowAccess::getOrCreate(g_transwin, [] { return new TransWin; }, [](TransWin* w) {
        w->Event_Open();
        w->show();
    });
}

TransWin::TransWin() {
    Layout();
    CreateControls();
}

// No title bar, no buttons, not resizable; the window system places it.
void TransWin::Layout() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QString());
}

// The slider's start value is set before its change is bound, so making the
// pop-up changes no window.
void TransWin::CreateControls() {
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName("Slider1");
    Slider1->setGeometry(9, 6, 100, 23);
    Slider1->setRange(10, 100);
    Slider1->setValue(100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(20);
    Slider1->setTracking(true);

    StaticT = new QLabel("0", this);
    StaticT->setObjectName("StaticT");
    StaticT->setGeometry(121, 6, 34, 20);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    // Set semi-condensed, as the main window's system texts, so that
    // "100 %" fits the width the layout gives.
    font.setStretch(QFont::SemiCondensed);
    StaticT->setFont(font);
    QPalette pal = StaticT->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    StaticT->setPalette(pal);
    StaticT->setAlignment(Qt::AlignCenter);

    connect(Slider1, &QSlider::valueChanged, this, &TransWin::Slider1_ValueChanged);
}

void TransWin::Event_Open() { setFixedSize(160, 35); }

void TransWin::ShowMe(QWidget* target, int32_t slot) {
    if (slot < 0 || slot >= int32_t(ZZZZZ::TransPar.size())) return;
    TransWin* w = get();
    if (!w) return;
    w->FFF = target;
    w->PIndex = slot;
    if (ZZZZZ::TransPar[std::size_t(slot)] > 0) w->Slider1->setValue(ZZZZZ::TransPar[std::size_t(slot)]);
    w->StaticT->setText(QString::number(w->Slider1->value()) + " %");
    ScreenPlace::keepOnScreen(w);
    WindowAccess::bringToFront(w);
}

void TransWin::Slider1_ValueChanged(int value) {
    StaticT->setText(QString::number(value) + " %");
    if (FFF) FFF->setWindowOpacity(value / 100.0);
    ZZZZZ::TransPar[std::size_t(PIndex)] = value;
}

void TransWin::Event_Deactivate() { hide(); }

void TransWin::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) Event_Deactivate();
}
