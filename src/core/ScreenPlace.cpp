#include "core/ScreenPlace.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace ScreenPlace {

namespace {

std::optional<QRect> g_room;

// How far p lies outside r, along each axis added up (0 inside).
int distance(QPoint p, const QRect& r) {
    const int dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const int dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx + dy;
}

// The size of w's frame. The window system tells a window's frame only once
// it has shown; before that, w is taken to get the frame a shown window of
// the program has (of the same kind: framed or not).
QSize frameSizeOf(const QWidget* w) {
    const QSize own = w->frameGeometry().size();
    const bool framed = !(w->windowFlags() & Qt::FramelessWindowHint);
    if (w->testAttribute(Qt::WA_WState_Created) || !framed) return own;
    for (const QWidget* t : QApplication::topLevelWidgets())
        if (t != w && t->isVisible() && t->isWindow() && !(t->windowFlags() & Qt::FramelessWindowHint) &&
            t->windowType() == w->windowType())
            return own + (t->frameGeometry().size() - t->geometry().size());
    return own;
}

}  // namespace

QRect availableAt(QPoint p) {
    if (g_room) return *g_room;
    QScreen* nearest = nullptr;
    int best = INT_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
        const int d = distance(p, s->geometry());
        if (d < best) {
            best = d;
            nearest = s;
        }
    }
    if (!nearest) nearest = QGuiApplication::primaryScreen();
    return nearest ? nearest->availableGeometry() : QRect();
}

QPoint inside(QPoint at, QSize size, const QRect& room) {
    if (room.isEmpty()) return at;
    // The right and bottom edges first, so that a window larger than the
    // room keeps its left and top edges in it.
    const int x = std::max(std::min(at.x(), room.right() + 1 - size.width()), room.left());
    const int y = std::max(std::min(at.y(), room.bottom() + 1 - size.height()), room.top());
    return {x, y};
}

QPoint beside(const QRect& anchor, QSize size, const QRect& room) {
    const QPoint right(anchor.right() + 1, anchor.top());
    const QPoint left(anchor.left() - size.width(), anchor.top());
    const bool roomRight = right.x() + size.width() - 1 <= room.right();
    const bool roomLeft = left.x() >= room.left();
    return inside(!roomRight && roomLeft ? left : right, size, room);
}

void moveOnScreen(QWidget* w, QPoint at) {
    if (!w) return;
    const QSize size = frameSizeOf(w);
    w->move(inside(at, size, availableAt(QRect(at, size).center())));
}

void moveBeside(QWidget* w, const QWidget* anchor) {
    if (!w || !anchor) return;
    const QRect frame = anchor->frameGeometry();
    w->move(beside(frame, frameSizeOf(w), availableAt(frame.center())));
}

void keepOnScreen(QWidget* w) {
    if (!w || w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)) return;
    const QRect frame = w->frameGeometry();
    const QPoint at = inside(frame.topLeft(), frame.size(), availableAt(frame.center()));
    if (at != frame.topLeft()) w->move(at);
}

ScopedRoom::ScopedRoom(const QRect& room) : previous_(g_room) { g_room = room; }

ScopedRoom::~ScopedRoom() { g_room = previous_; }

}  // namespace ScreenPlace
