#include "filterseq/Runner.h"

#include "midi/Module2.h"

namespace {

QImage dot(QColor colour) {
    QImage d(2, 4, QImage::Format_RGB32);
    d.fill(colour);
    return d;
}

}  // namespace

Runner::Runner(QWidget* parent) : Canvas(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The strip draws nothing of its own when the platform repaints it; its
    // surface (the dots) is erased then.
    connect(this, &Canvas::Paint, this, [] {});
    Runner1View::set(this);
}

Runner::~Runner() { Runner1View::unset(this); }

void Runner::Event_Open() {
    DotP = dot(QColor(0xF8, 0xDC, 0x7E));
    DotC = dot(QColor(0x83, 0x67, 0x07));
    runpointer = true;
}

void Runner::RunBar(int32_t step) {
    if (!runpointer || step < 0 || step > 31) return;
    const int32_t before = step < 1 ? 31 : step - 1;
    drawPicture(&DotC, Module2::FSngPos[static_cast<std::size_t>(before)], 0);
    drawPicture(&DotP, Module2::FSngPos[static_cast<std::size_t>(step)], 0);
}

void Runner::setVisible(bool visible) { Canvas::setVisible(visible); }
