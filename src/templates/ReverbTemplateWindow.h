// "Reverb Templates": the reverb templates (TemplateKind::Reverb) beside the reverb time,
// high frequency and volume knobs (ParC 21, 22, 20) and the reverb's on/off
// switch (ParFX 3). Opening copies the main window's reverb knobs and loads
// "kcubrev.dat"; a selected template is applied with Auto Send ticked, else
// only shown on the knobs.
#pragma once
#include "templates/TemplateKnobWindow.h"

class ReverbTemplateWindow final : public TemplateKnobWindow {
    Q_OBJECT
public:
    // The window, made and shown on the first call (its opening runs then);
    // never made while the program quits (nullptr then when there is none).
    static ReverbTemplateWindow* get();
    static ReverbTemplateWindow* existing();

    // Mirrors the three knobs (their value box width too) from the main
    // window, then loads the automatic template file.
    void Event_Open() override;
    // Sets and sends the knob's parameter, and nothing else.
    void ParC_ValueChanged(int index) override;

private:
    ReverbTemplateWindow();
};
