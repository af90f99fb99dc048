// The running step pointer of the drum beat window: a thin strip above the
// step grid with one dot per step, the current step's dot lit. The MIDI clock
// tells it the step (RunBar); the strip only draws, and only while its switch
// runpointer is on and the drum machine runs.
//
// The dots are drawn straight onto the strip when RunBar runs and are not
// kept: when the platform repaints the strip it shows its plain background
// until the next clock draws them again. The strip registers as the view
// RunnerSView for as long as it exists, so the MIDI transport reaches it.
#pragma once
#include "controls/Canvas.h"
#include "core/Views.h"

#include <QImage>

#include <cstdint>

class RunnerS : public Canvas, public RunnerSView {
    Q_OBJECT
public:
    explicit RunnerS(QWidget* parent = nullptr);
    ~RunnerS() override;

    // Drawing switched on; false until the strip's opening.
    bool runpointer = false;
    // The lit and the unlit dot, 3 x 6 each; made by the opening.
    QImage DotP;
    QImage DotC;

    // The strip's opening, run once when the window has made it: switches
    // drawing on and makes the two dots.
    void Event_Open();
    // Shows step (0 to 31) as the current one: the dot of the step before it
    // (31 before 0) unlit, its own lit. Nothing else on the strip changes.
    void RunBar(int32_t step) override;
    // Shown by a received MIDI start and the drum start command.
    void setVisible(bool visible) override;
};
