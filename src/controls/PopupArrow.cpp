/*
 * Paints a triangle centred in the widget and hands mouse presses and releases to press_ together
 * with the bound handlers. The setters only store a value and ask for a repaint, so the shape is
 * worked out afresh at each paint.
 */
#include "controls/PopupArrow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

PopupArrow::PopupArrow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void PopupArrow::setFacing(int facing) {
    facing_ = facing;
    update();
}

void PopupArrow::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void PopupArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    // The triangle fills the middle of the square, two thirds of its side.
    const qreal s = std::min(w, h) * 2.0 / 3.0, cx = w / 2.0, cy = h / 2.0, r = s / 2.0;
    QPolygonF tri;
    // A 24 by 12 widget gives s = 8 and r = 4 around (12, 6), so facing 0 has corners (8, 2), (8,
    // 10) and (16, 6). Values outside 1 to 3 also point right.
    switch (facing_) {
    case 1: tri << QPointF(cx + r, cy - r) << QPointF(cx + r, cy + r) << QPointF(cx - r, cy); break;
    case 2: tri << QPointF(cx - r, cy + r) << QPointF(cx + r, cy + r) << QPointF(cx, cy - r); break;
    case 3: tri << QPointF(cx - r, cy - r) << QPointF(cx + r, cy - r) << QPointF(cx, cy + r); break;
    default: tri << QPointF(cx - r, cy - r) << QPointF(cx - r, cy + r) << QPointF(cx + r, cy); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawPolygon(tri);
}

void PopupArrow::mousePressEvent(QMouseEvent* e) { press_.press(e, MouseDown); }

void PopupArrow::mouseReleaseEvent(QMouseEvent* e) { press_.release(e, MouseUp); }
