#include "drumseq/RunnerS.h"

#include "editor/L_Menu_Module.h"
#include "midi/Module2.h"

namespace {

QImage dot(QColor colour) {
    QImage d(3, 6, QImage::Format_RGB32);
    d.fill(colour);
    return d;
}

}  // namespace

RunnerS::RunnerS(QWidget* parent) : Canvas(parent) {
    // The strip draws nothing of its own when the platform repaints it; its
    // surface (the dots) is erased then.
    connect(this, &Canvas::Paint, this, [] {});
    RunnerSView::set(this);
}

RunnerS::~RunnerS() { RunnerSView::unset(this); }

void RunnerS::Event_Open() {
    runpointer = true;
    DotP = dot(QColor(0xFF, 0x00, 0x00));
    DotC = dot(QColor(0xC0, 0xC0, 0xC0));
}

void RunnerS::RunBar(int32_t step) {
    if (!runpointer || L_Menu_Module::ParLedSeqOn == 0) return;
    if (step < 0 || step > 31) return;
    const int32_t before = step < 1 ? 31 : step - 1;
    drawPicture(&DotC, Module2::BSngPos[static_cast<std::size_t>(before)], 0);
    drawPicture(&DotP, Module2::BSngPos[static_cast<std::size_t>(step)], 0);
}

void RunnerS::setVisible(bool visible) { Canvas::setVisible(visible); }
