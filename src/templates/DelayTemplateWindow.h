// "Delay Templates": the delay templates (TemplateKind::Delay) beside the delay time,
// repeats and volume knobs (ParC 8, 9, 10) and the delay's on/off switch
// (ParFX 2). Opening copies the main window's delay knobs and loads
// "kcubdly.dat"; a selected template is applied with Auto Send ticked, else
// only shown on the knobs.
#pragma once
#include "templates/TemplateKnobWindow.h"

class DelayTemplateWindow final : public TemplateKnobWindow {
    Q_OBJECT
public:
    // The window, made and shown on the first call (its opening runs then);
    // never made while the program quits (nullptr then when there is none).
    static DelayTemplateWindow* get();
    static DelayTemplateWindow* existing();

    // Mirrors the three knobs (their value box width too) from the main
    // window, then loads the automatic template file.
    void Event_Open() override;
    // Sets and sends the knob's parameter, then the on/off word (preset
    // parameter 15) as the main window's switches show it.
    void ParC_ValueChanged(int index) override;

private:
    DelayTemplateWindow();
};
