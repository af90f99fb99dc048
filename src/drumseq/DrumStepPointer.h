// The running step pointer of the drum beat window: a thin strip above the
// step grid with one dot per step, the current step's dot lit. The MIDI clock
// tells it the step (RunBar); the strip only draws, and only while its switch
// pointerOn is on and the drum machine runs.
//
// How the dots are drawn, kept and repainted: controls/StepPointer.h. The
// strip registers as the view DrumStepPointerView for as long as it exists, so the
// MIDI transport reaches it.
#pragma once
#include "controls/StepPointer.h"
#include "core/Views.h"

#include <cstdint>

class DrumStepPointer : public StepPointer, public DrumStepPointerView {
    Q_OBJECT
public:
    explicit DrumStepPointer(QWidget* parent = nullptr);
    ~DrumStepPointer() override;

    // The strip's opening, run once when the window has made it: switches
    // drawing on and makes the two dots (3 x 6 each).
    void Event_Open();
    // Shows step (0 to 31) as the current one at the places MidiInput::drumPointerPositions
    // gives (StepPointer::showStep).
    void RunBar(int32_t step) override;
    // Shown by a received MIDI start and the drum start command.
    void setVisible(bool visible) override;
};
