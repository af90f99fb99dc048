#include "drumseq/RunnerS.h"

#include "editor/L_Menu_Module.h"
#include "midi/Module2.h"

RunnerS::RunnerS(QWidget* parent) : StepPointer(parent) { RunnerSView::set(this); }

RunnerS::~RunnerS() { RunnerSView::unset(this); }

void RunnerS::Event_Open() { openDots(QSize(3, 6), QColor(0xFF, 0x00, 0x00), QColor(0xC0, 0xC0, 0xC0)); }

void RunnerS::RunBar(int32_t step) {
    if (runpointer && L_Menu_Module::ParLedSeqOn != 0) showStep(step, Module2::BSngPos);
}

void RunnerS::setVisible(bool visible) { StepPointer::setVisible(visible); }
