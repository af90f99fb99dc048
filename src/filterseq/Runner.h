// The running step pointer of the filter sequencer window ("Runner1"): a thin
// strip above the bar editor with one dot per step, the current step's dot
// lit and the one before it put back to unlit. The MIDI clock tells it the
// step (RunBar); the strip only draws, and only while its switch runpointer
// is on, whether or not the drum machine runs.
//
// The dots are drawn straight onto the strip when RunBar runs and are not
// kept: when the platform repaints the strip it shows its plain background
// until the next clock draws them again. The strip registers as the view
// Runner1View for as long as it exists, so the MIDI transport reaches it and
// no clock reaches a strip that is gone.
#pragma once
#include "controls/Canvas.h"
#include "core/Views.h"

#include <QImage>

#include <cstdint>

class Runner : public Canvas, public Runner1View {
    Q_OBJECT
public:
    explicit Runner(QWidget* parent = nullptr);
    ~Runner() override;

    // Drawing switched on; false until the strip's opening.
    bool runpointer = false;
    // The lit and the unlit dot, 2 x 4 each; made by the opening.
    QImage DotP;
    QImage DotC;

    // The strip's opening, run once when its window has made it: makes the
    // two dots and switches drawing on.
    void Event_Open();
    // Shows step (0 to 31) as the current one: the dot of the step before it
    // (31 before 0) unlit, its own lit, at the places Module2::FSngPos gives.
    // Nothing else on the strip changes.
    void RunBar(int32_t step) override;
    // Hidden by a received MIDI stop, shown again by a start.
    void setVisible(bool visible) override;
};
