// The running step pointer of the drum beat window: a thin strip above the
// step grid with one dot per step, the current step's dot lit. The MIDI clock
// tells it the step (RunBar); the strip only draws, and only while its switch
// runpointer is on and the drum machine runs.
#pragma once
#include "controls/Canvas.h"

#include <cstdint>

class RunnerS : public Canvas {
    Q_OBJECT
public:
    explicit RunnerS(QWidget* parent = nullptr);

    // Drawing switched on; false until the strip's opening.
    bool runpointer = false;

    // The strip's opening, run once when the window has made it.
    void Event_Open();
    // Shows step (0 to 31) as the current one.
    void RunBar(int32_t step);
};
