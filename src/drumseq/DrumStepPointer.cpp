/*
 * Passes clock steps to StepPointer for drawing, gated by the pointer switch and the drum run
 * state.
 */
#include "drumseq/DrumStepPointer.h"

#include "editor/DrumTransport.h"
#include "midi/MidiInput.h"

DrumStepPointer::DrumStepPointer(QWidget* parent) : StepPointer(parent) { DrumStepPointerView::set(this); }

DrumStepPointer::~DrumStepPointer() { DrumStepPointerView::unset(this); }

void DrumStepPointer::Event_Open() { openDots(QSize(3, 6), QColor(0xFF, 0x00, 0x00), QColor(0xC0, 0xC0, 0xC0)); }

void DrumStepPointer::RunBar(int32_t step) {
    // A step arriving while either condition fails is dropped, not kept for later.
    if (pointerOn && DrumTransport::drumRunState != 0) showStep(step, MidiInput::drumPointerPositions);
}

// Unqualified, this call would recurse without end.
void DrumStepPointer::setVisible(bool visible) { StepPointer::setVisible(visible); }
