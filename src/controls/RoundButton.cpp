/*
 * Turns mouse, enter and leave events into looks, and paints the face picture and caption that
 * belong to the current look. Handlers choose a look through showLook, which marks it pending and
 * schedules a paint. That paint uses up the mark, so a later paint without a new choice falls back
 * to the resting look given by Value.
 */
#include "controls/RoundButton.h"

#include "controls/Pictures.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

RoundButton::RoundButton(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

// update() only schedules the paint, so of several looks chosen in a row the last one is drawn.
void RoundButton::showLook(Look l) {
    look_ = l;
    lookPending_ = true;
    update();
}

void RoundButton::Event_Paint() { showLook(Value ? Look::Latched : Look::Normal); }
void RoundButton::Event_MouseEnter() { showLook(Value ? Look::Latched : Look::Hover); }
void RoundButton::Event_MouseExit() { showLook(Value ? Look::Latched : Look::Normal); }
void RoundButton::Event_MouseDown(int32_t, int32_t) { showLook(Look::Pressed); }

void RoundButton::Event_MouseUp(int32_t x, int32_t y) {
    showLook(Look::Normal);
    // Both far edges count as inside: at width 20, x = 20 still clicks.
    if (x >= 0 && x <= width() && y >= 0 && y <= height()) {
        emit Click();
        // Value is read after Click because a slot run by the signal may have just latched the
        // button.
        if (Value) showLook(Look::Latched);
    }
}

void RoundButton::Reset() {
    // An unlatched button raises no OnReset, and Value is already false when its slots run.
    if (!Value) return;
    Value = false;
    showLook(Look::AfterReset);
    emit OnReset();
}

void RoundButton::paintEvent(QPaintEvent*) {
    // A paint the platform asks for shows the resting look; a look that a
    // handler chose stays until then.
    if (!lookPending_) look_ = Value ? Look::Latched : Look::Normal;
    lookPending_ = false;

    Pictures::Picture face;
    QPoint at(0, 0);
    QColor ink(0xFF, 0xCC, 0x66);
    int baseline = 18;
    switch (look_) {
    case Look::Normal: face = Pictures::kcroundbut(); break;
    case Look::Hover: face = Pictures::kcroundbut(); ink = QColor(0xFF, 0xE7, 0xB3); break;
    case Look::Latched: face = Pictures::kcroundbutOn(); ink = QColor(0x80, 0xFF, 0xFF); break;
    // Only the face moves by a pixel here; the caption keeps its place.
    case Look::Pressed: face = Pictures::kcroundbutOn(); at = QPoint(1, 1); break;
    case Look::AfterReset: face = Pictures::kcroundbut(); baseline = 17; break;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Without a picture the caption is still drawn.
    if (face) p.drawImage(at, *face);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QPoint(offset, baseline), Caption);
}

void RoundButton::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    e->accept();
}

void RoundButton::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void RoundButton::enterEvent(QEnterEvent* e) {
    Event_MouseEnter();
    QWidget::enterEvent(e);
}

void RoundButton::leaveEvent(QEvent* e) {
    Event_MouseExit();
    QWidget::leaveEvent(e);
}
