// Where the program places a window itself (beside another window, under a
// control, centred over the window in front, or shown again where it was):
// always wholly inside the available area of a screen, the screen less its
// panels and docks. Where a window's own rule would put it partly off the
// screen, it is moved in by the least distance; a window larger than the
// area keeps its top-left corner in it.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace ScreenPlace {

// The available area of the screen that holds point p, or of the screen
// nearest to it.
QRect availableAt(QPoint p);

// The top-left corner that puts a window of frame size `size`, wanted with
// its corner at `at`, wholly inside `room`.
QPoint inside(QPoint at, QSize size, const QRect& room);

// The top-left corner of a window of frame size `size` beside the frame
// `anchor`, level with its top: on its right where `room` has space for it
// there, else on its left, else moved inside `room` from the right.
QPoint beside(const QRect& anchor, QSize size, const QRect& room);

// Moves the window w so that its frame's top-left corner is at `at`, or as
// near as keeps it wholly on the screen it is wanted on.
void moveOnScreen(QWidget* w, QPoint at);

// Moves the window w beside the window `anchor` (see beside).
void moveBeside(QWidget* w, const QWidget* anchor);

// Before the program shows the hidden window w again: where the place it was
// left at does not lie wholly on a screen (its screen is gone or smaller), it
// is moved in. A window never shown is left to the window system.
void keepOnScreen(QWidget* w);

// While one lives, every screen's available area is `room` (tests).
class ScopedRoom {
public:
    explicit ScopedRoom(const QRect& room);
    ~ScopedRoom();
    ScopedRoom(const ScopedRoom&) = delete;
    ScopedRoom& operator=(const ScopedRoom&) = delete;

private:
    std::optional<QRect> previous_;
};

}  // namespace ScreenPlace
