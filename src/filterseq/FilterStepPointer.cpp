/*
 * Passes the clock's step on to the inherited dot drawing, and keeps the strip registered as a
 * view from its construction to its destruction.
 */
#include "filterseq/FilterStepPointer.h"

#include "midi/MidiInput.h"

FilterStepPointer::FilterStepPointer(QWidget* parent) : StepPointer(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Clicks on the strip go to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FilterStepPointerView::set(this);
}

FilterStepPointer::~FilterStepPointer() { FilterStepPointerView::unset(this); }

void FilterStepPointer::Event_Open() { openDots(QSize(2, 4), QColor(0xF8, 0xDC, 0x7E), QColor(0x83, 0x67, 0x07)); }

void FilterStepPointer::RunBar(int32_t step) {
    if (pointerOn) showStep(step, MidiInput::filterPointerPositions);
}

void FilterStepPointer::setVisible(bool visible) { StepPointer::setVisible(visible); }
