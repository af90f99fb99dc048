// A small arrow marker: a filled triangle in its own square, pointing the way
// its Facing says (0 right, 1 left, 2 up, 3 down). Its window binds MouseDown
// and MouseUp; a press that MouseDown keeps gets its MouseUp wherever the
// button is released. Unbound, a press falls through to the window.
#pragma once
#include "controls/BoundEvents.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>

class PopupArrow : public QWidget {
    Q_OBJECT
public:
    explicit PopupArrow(QWidget* parent = nullptr);

    std::function<bool(int32_t x, int32_t y)> MouseDown;
    std::function<void(int32_t x, int32_t y)> MouseUp;

    int Facing() const { return facing_; }
    void setFacing(int facing);
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int facing_ = 0;
    QColor colour_ = Qt::black;
    HeldPress press_;
};
