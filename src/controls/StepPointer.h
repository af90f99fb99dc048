// The running step pointer of a sequencer window: a thin strip with a dot
// place for each of the 32 steps, on which the current step's dot is lit and
// the one before it put back to unlit. The MIDI clock tells it the step
// (moveToStep); the strip only draws, and only while its switch pointerOn is on.
// The drum beat window's pointer ("RunnerS", above the lanes) and the filter
// sequencer window's ("Runner1", above the bar editor) are this one strip
// with two settings: which view the clock reaches it through, the size and
// colours of its dots, and what else it waits for before it draws; its window
// tells it where the dots lie.
// A strip registers as its view for as long as it exists, so the MIDI
// transport reaches it and no clock reaches a strip that is gone.
//
// The dots are drawn straight onto the strip's surface and are not kept: when
// the platform repaints the strip it erases them, and the strip shows its
// plain background until the next clock draws them again. A clock of the step
// already on the strip draws nothing, so the six clocks of one step draw once
// (and after an erase the first of them draws again); each drawing repaints
// only the two dots' pixels.
//
// Each dot place that holds a dot is shown by a small opaque child of the
// strip, which paints the strip's pixels of its place. A dot covers its place
// whole, so repainting it needs nothing of what lies under the strip: the
// platform paints just the child, and neither the window's backdrop nor the
// controls under the strip (the step numbers, the bar editor's top row) are
// painted again for it. An erase hides the children.
#pragma once
#include "controls/Canvas.h"
#include "core/Views.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>

class StepPointer : public Canvas, public FilterStepPointerView, public DrumStepPointerView {
    Q_OBJECT
public:
    // What sets one window's pointer apart.
    struct Settings {
        // The view the clock reaches it through: DrumStepPointerView when
        // true, else FilterStepPointerView.
        bool drum = false;
        QSize dotSize;
        QColor lit;
        QColor unlit;
        // What the strip waits for besides its switch before it draws; none:
        // it draws whenever the switch is on.
        std::function<bool()> mayDraw;
        // The strip takes no keyboard focus and lets the mouse through to
        // what lies under it.
        bool passesMouse = false;
    };

    explicit StepPointer(Settings settings, QWidget* parent = nullptr);
    ~StepPointer() override;

    // The strip's opening, run once when its window has made it: makes the
    // two dots and switches drawing on.
    void Event_Open();
    // Shows step (0 to 31) as the current one at the places of the settings
    // (showStep), while the switch is on and mayDraw allows.
    void moveToStep(int32_t step) override;
    // Shown and hidden by a received MIDI start and stop and by the drum
    // start and stop commands.
    void setVisible(bool visible) override;
    // Each step's dot x on the strip: its window sets them when it opens
    // (after the strip is made); all 0 before. Read at every step.
    void setPlaces(const std::array<int32_t, 32>& places) { places_ = places; }
    const std::array<int32_t, 32>& places() const { return places_; }
    // Whether the clock drives it: its window's opening sets it, its closing
    // clears it.
    void setDriven(bool driven) { driven_ = driven; }
    bool driven() const override { return driven_; }

    // Drawing switched on; false until the strip's opening.
    bool pointerOn = false;

private:
    class Dot;
    // Shows step (0 to 31) as the current one: the dot of the step before it
    // (31 before 0) unlit, then its own lit, each at its x in the settings'
    // places. Nothing else on the strip changes. Does nothing for a step out
    // of range or for the step that is already on the strip.
    void showStep(int32_t step);
    // Puts a dot picture at step's place and shows it.
    void showDot(const QImage& picture, int32_t step, int32_t x);
    void eraseDots();

    Settings settings_;
    std::array<int32_t, 32> places_{};
    // The lit and the unlit dot; made by the opening.
    QImage litDot_;
    QImage unlitDot_;

    // The step whose two dots are on the surface; -1 when none is (before
    // the first drawing, after an erase).
    int32_t shown_ = -1;
    std::array<Dot*, 32> dots_{};
    bool driven_ = false;
};
