// A small canvas that shows a backdrop picture: the LEDs and transport buttons
// of the main window, the transparency button. Its window binds MouseDown and
// MouseUp; whatever a handler draws on Graphics() lies over the backdrop until
// the backdrop is set again (which is how a pressed look is wiped).
#pragma once
#include "controls/BoundEvents.h"
#include "controls/Pictures.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    // MouseDown answers whether the canvas keeps the press (so that MouseUp
    // follows, wherever the pointer is released).
    std::function<bool(int32_t x, int32_t y)> MouseDown;
    std::function<void(int32_t x, int32_t y)> MouseUp;

    const Pictures::Picture& Backdrop() const { return backdrop_; }
    // Shows pic (none: nothing) and wipes what was drawn over the old one.
    void setBackdrop(Pictures::Picture pic);

    // The drawing surface over the backdrop, of the canvas's size; a painter
    // may be opened on it while the canvas lives. The canvas shows it at the
    // next paint.
    QImage& Graphics();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Pictures::Picture backdrop_;
    QImage graphics_;
    HeldPress press_;
};
