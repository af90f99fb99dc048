/*
 * Two simple widgets: a bordered rectangle that can take drags, and a one-pixel line that lets the
 * mouse through. A RectShape with beneath_ set passes press, drag and release on to that shape, so
 * held_ changes in the last shape of the chain.
 */
#include "controls/Shapes.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// ---- RectShape ----

RectShape::RectShape(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void RectShape::setFillColour(const QColor& c) {
    fill_ = c;
    update();
}

void RectShape::setBorder(const QColor& c, int width) {
    border_ = c;
    borderWidth_ = width < 0 ? 0 : width;
    update();
}

void RectShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The border colour fills everything first, so a translucent fill would let it show through.
    p.fillRect(rect(), border_);
    p.fillRect(rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_), fill_);
}

// Works when both shapes share a parent: (5, 5) in a shape at (30, 10) becomes (15, 5) in one at
// (20, 10).
QPoint RectShape::toBeneath(QPoint at) const { return at + pos() - beneath_->pos(); }

void RectShape::press(QPoint at) {
    if (beneath_) return beneath_->press(toBeneath(at));
    // Drags are reported only after a bound MouseDown has answered true.
    held_ = MouseDown && MouseDown(at.x(), at.y());
}

void RectShape::drag(QPoint at) {
    if (beneath_) return beneath_->drag(toBeneath(at));
    if (held_ && MouseDrag) MouseDrag(at.x(), at.y());
}

void RectShape::release() {
    if (beneath_) return beneath_->release();
    held_ = false;
}

void RectShape::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return e->ignore();
    press(e->position().toPoint());
}

void RectShape::mouseMoveEvent(QMouseEvent* e) { drag(e->position().toPoint()); }

void RectShape::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) release();
}

// ---- LineShape ----

LineShape::LineShape(QPoint from, QPoint to, const QColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setEnds(from, to);
}

void LineShape::setEnds(QPoint from, QPoint to) {
    from_ = from;
    to_ = to;
    // Both end pixels inside, whichever way the line runs.
    setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
    // Needed even when the geometry stays the same, as when a diagonal flips within its rectangle.
    update();
}

void LineShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(colour_, 1));
    // The ends are kept in the parent's coordinates, so the widget's position is taken off.
    p.drawLine(from_ - pos(), to_ - pos());
}
