#include "filterseq/Runner.h"

#include "midi/Module2.h"

Runner::Runner(QWidget* parent) : StepPointer(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Runner1View::set(this);
}

Runner::~Runner() { Runner1View::unset(this); }

void Runner::Event_Open() { openDots(QSize(2, 4), QColor(0xF8, 0xDC, 0x7E), QColor(0x83, 0x67, 0x07)); }

void Runner::RunBar(int32_t step) {
    if (runpointer) showStep(step, Module2::FSngPos);
}

void Runner::setVisible(bool visible) { StepPointer::setVisible(visible); }
