#include "controls/StepPointer.h"

StepPointer::StepPointer(QWidget* parent) : Canvas(parent) {
    // The strip draws nothing of its own when the platform repaints it: its
    // surface (the dots) is erased then, and the next clock draws them again.
    connect(this, &Canvas::Paint, this, [this] { shown_ = -1; });
}

void StepPointer::openDots(QSize size, QColor lit, QColor unlit) {
    DotP = QImage(size, QImage::Format_RGB32);
    DotP.fill(lit);
    DotC = QImage(size, QImage::Format_RGB32);
    DotC.fill(unlit);
    runpointer = true;
}

void StepPointer::showStep(int32_t step, const std::array<int32_t, 32>& places) {
    if (step < 0 || step > 31 || step == shown_) return;
    const int32_t before = step < 1 ? 31 : step - 1;
    drawPicture(&DotC, places[static_cast<std::size_t>(before)], 0);
    drawPicture(&DotP, places[static_cast<std::size_t>(step)], 0);
    shown_ = step;
}
