/*
 * One shared pop-up edits the opacity of whichever window showFor was last given. showFor stores
 * the target and slot, then brings slider and text up to date. From there each slider change runs
 * Slider1_ValueChanged, which updates the text, the target window and the slot in WindowOpacity.
 * Losing activation only hides the pop-up, so the next call can use the same object again.
 */
#include "editor/TransparencyPopup.h"

#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"
#include "editor/WindowOpacity.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QSlider>

namespace {
// A QPointer clears itself when the widget is deleted, so it cannot be left dangling.
QPointer<TransparencyPopup> g_transparencyPopup;
}

TransparencyPopup* TransparencyPopup::get() {
    return WindowAccess::getOrCreate(g_transparencyPopup, [] { return new TransparencyPopup; }, [](TransparencyPopup* w) {
        w->Event_Open();
        w->show();
    });
}

TransparencyPopup::TransparencyPopup() {
    Layout();
    createControls();
}

// No title bar, no buttons, not resizable; the window system places it.
void TransparencyPopup::Layout() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QString());
}

// The slider's start value is set before its change is bound, so making the
// pop-up changes no window.
void TransparencyPopup::createControls() {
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

    connect(Slider1, &QSlider::valueChanged, this, &TransparencyPopup::Slider1_ValueChanged);
}

void TransparencyPopup::Event_Open() { setFixedSize(160, 35); }

void TransparencyPopup::showFor(QWidget* target, int32_t slot) {
    // Tested before get(), so a bad slot does not even create the pop-up.
    if (slot < 0 || slot >= WindowOpacity::kSlots) return;
    TransparencyPopup* w = get();
    if (!w) return;
    // Target and slot must be in place before setValue below: a changed value runs
    // Slider1_ValueChanged at once, which would otherwise write to the previous window and slot.
    w->targetWindow = target;
    w->transparencySlot = slot;
    if (const int32_t chosen = WindowOpacity::chosen()[std::size_t(slot)]; chosen > 0) w->Slider1->setValue(chosen);
    // setValue emits nothing when the value is unchanged, so the text is also set here; otherwise
    // a new pop-up could still show its initial "0".
    w->StaticT->setText(QString::number(w->Slider1->value()) + " %");
    ScreenPlace::keepOnScreen(w);
    WindowAccess::bringToFront(w);
}

void TransparencyPopup::Slider1_ValueChanged(int value) {
    StaticT->setText(QString::number(value) + " %");
    // Qt takes opacity as 0.0 to 1.0, so 45 becomes 0.45. The target may have been deleted
    // meanwhile, which leaves the QPointer null.
    if (targetWindow) targetWindow->setWindowOpacity(value / 100.0);
    WindowOpacity::choose(transparencySlot, value);
}

void TransparencyPopup::Event_Deactivate() { hide(); }

void TransparencyPopup::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // This event arrives on gaining activation as well as on losing it; the second test lets only
    // the loss hide the pop-up.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) Event_Deactivate();
}
