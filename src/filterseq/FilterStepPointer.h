// The running step pointer of the filter sequencer window ("Runner1"): a thin
// strip above the bar editor with one dot per step, the current step's dot
// lit and the one before it put back to unlit. The MIDI clock tells it the
// step (RunBar); the strip only draws, and only while its switch pointerOn
// is on, whether or not the drum machine runs.
//
// How the dots are drawn, kept and repainted: controls/StepPointer.h. The
// strip registers as the view FilterStepPointerView for as long as it exists, so the
// MIDI transport reaches it and no clock reaches a strip that is gone.
#pragma once
#include "controls/StepPointer.h"
#include "core/Views.h"

#include <cstdint>

class FilterStepPointer : public StepPointer, public FilterStepPointerView {
    Q_OBJECT
public:
    explicit FilterStepPointer(QWidget* parent = nullptr);
    ~FilterStepPointer() override;

    // The strip's opening, run once when its window has made it: makes the
    // two dots (2 x 4 each) and switches drawing on.
    void Event_Open();
    // Shows step (0 to 31) as the current one at the places MidiInput::filterPointerPositions
    // gives (StepPointer::showStep).
    void RunBar(int32_t step) override;
    // Hidden by a received MIDI stop, shown again by a start.
    void setVisible(bool visible) override;
};
