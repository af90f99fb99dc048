// The running step pointer of the filter sequencer window ("Runner1"): a thin
// strip above the bar editor with one dot per step, the current step's dot
// lit and the one before it put back to unlit. The MIDI clock tells it the
// step (RunBar); the strip only draws, and only while its switch runpointer
// is on, whether or not the drum machine runs.
//
// The strip answers Runner1View (core/Views.h) from its making to its end, so
// the clock reaches it only while it exists.
#pragma once
#include "controls/Canvas.h"
#include "core/Views.h"

#include <QImage>

#include <cstdint>

class Runner : public Canvas {
    Q_OBJECT
public:
    explicit Runner(QWidget* parent = nullptr);

    // The lit and the unlit dot, made by the opening.
    QImage DotP;
    QImage DotC;
    // Drawing switched on; false until the opening.
    bool runpointer = false;

    // The strip's opening, run once when its window has made it.
    void Event_Open();
    // Shows step (0 to 31) as the current one: the unlit dot at the step
    // before it (step 31 before step 0), the lit dot at the step, at the
    // places Module2::FSngPos gives. Nothing else of the strip changes.
    void RunBar(int32_t step);

private:
    // What the clock sees of the strip.
    class Clock : public Runner1View {
    public:
        explicit Clock(Runner* strip) : strip_(strip) {}
        void RunBar(int32_t step) override { strip_->RunBar(step); }
        void setVisible(bool visible) override { strip_->setVisible(visible); }

    private:
        Runner* strip_;
    };
    Clock clock_{this};
    ScopedView<Runner1View> registered_{clock_};
};
