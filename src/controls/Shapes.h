// Rectangles and lines that a window places as controls and that its code may
// move, show and hide at run time.
//
// A rectangle is filled with its colour inside a border of its own colour and
// width. Its window binds MouseDown (true keeps the press, so that MouseDrag
// follows for every move until the release) and MouseDrag; coordinates are
// the rectangle's own. A rectangle lying on another one, as a slider's knob on
// its track, can hand every press to the one beneath (passPressesTo), while
// keeping its own mouse cursor.
//
// A line is drawn between two points of its parent and takes no mouse input.
#pragma once
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class RectShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    explicit RectShape(QWidget* parent = nullptr);

    int Index = 0;

    void setFillColour(const QColor& c);
    void setBorder(const QColor& c, int width);
    QColor fillColour() const { return fill_; }
    QColor borderColour() const { return border_; }
    int borderWidth() const { return borderWidth_; }

    std::function<bool(int32_t x, int32_t y)> MouseDown;
    std::function<void(int32_t x, int32_t y)> MouseDrag;

    // Every press on this rectangle (and its drag) reaches `beneath` instead,
    // in beneath's coordinates. nullptr: the rectangle takes its own presses.
    void passPressesTo(RectShape* beneath) { beneath_ = beneath; }

    // The press handling, in this rectangle's coordinates (also what a
    // rectangle lying on it hands on).
    void press(QPoint at);
    void drag(QPoint at);
    void release();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint toBeneath(QPoint at) const;

    QColor fill_ = Qt::white;
    QColor border_ = Qt::black;
    int borderWidth_ = 1;
    QPointer<RectShape> beneath_;
    bool held_ = false;
};

class LineShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    LineShape(QPoint from, QPoint to, const QColor& colour, QWidget* parent = nullptr);

    int Index = 0;

    // The ends, in the parent's coordinates.
    int X1() const { return from_.x(); }
    int Y1() const { return from_.y(); }
    int X2() const { return to_.x(); }
    int Y2() const { return to_.y(); }
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }
    void setEnds(QPoint from, QPoint to);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPoint from_, to_;
    QColor colour_;
};
