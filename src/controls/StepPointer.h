// What the running step pointers of the two sequencer windows share: a thin
// strip with a dot place for each of the 32 steps, on which the current step's
// dot is lit and the one before it put back to unlit.
//
// The dots are drawn straight onto the strip's surface and are not kept: when
// the platform repaints the strip it erases them, and the strip shows its
// plain background until the next clock draws them again. A clock of the step
// already on the strip draws nothing, so the six clocks of one step draw once
// (and after an erase the first of them draws again); each drawing repaints
// only the two dots' pixels.
//
// Each dot place that holds a dot is shown by a small opaque child of the
// strip, which paints the strip's pixels of its place. A dot covers its place
// whole, so repainting it needs nothing of what lies under the strip: the
// platform paints just the child, and neither the window's backdrop nor the
// controls under the strip (the step numbers, the bar editor's top row) are
// painted again for it. An erase hides the children.
#pragma once
#include "controls/Canvas.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>

class StepPointer : public Canvas {
    Q_OBJECT
public:
    explicit StepPointer(QWidget* parent = nullptr);

    // Drawing switched on; false until the strip's opening.
    bool pointerOn = false;
    // The lit and the unlit dot; made by the opening.
    QImage litDot;
    QImage unlitDot;

protected:
    // The opening's part: makes the two dots, of one size, and switches
    // drawing on.
    void openDots(QSize size, QColor lit, QColor unlit);
    // Shows step (0 to 31) as the current one: the dot of the step before it
    // (31 before 0) unlit, then its own lit, each at its x in places. Nothing
    // else on the strip changes. Does nothing for a step out of range or for
    // the step that is already on the strip.
    void showStep(int32_t step, const std::array<int32_t, 32>& places);

private:
    class Dot;
    // Puts a dot picture at step's place and shows it.
    void showDot(const QImage& picture, int32_t step, int32_t x);
    void eraseDots();

    // The step whose two dots are on the surface; -1 when none is (before
    // the first drawing, after an erase).
    int32_t shown_ = -1;
    std::array<Dot*, 32> dots_{};
};
