// "Amp Templates": the amp templates (TemplateKind::Amp) beside the amp model selector
// (ParC 0), the drive, bass, mid and treble knobs (ParC 1, 2, 16, 3) and the
// amp's on/off switch (ParFX 0). Opening copies the main window's amp
// controls and loads "kcubamp.dat"; a selected template is applied with Auto
// Send ticked, else only shown on the knobs.
#pragma once
#include "templates/TemplateKnobWindow.h"

class AmpTemplateWindow final : public TemplateKnobWindow {
    Q_OBJECT
public:
    // The window, made and shown on the first call (its opening runs then);
    // never made while the program quits (nullptr then when there is none).
    static AmpTemplateWindow* get();
    static AmpTemplateWindow* existing();

    // Mirrors the selector and the four knobs from the main window (the
    // selector also its caption), then loads the automatic template file.
    void Event_Open() override;
    // Sets and sends the knob's parameter; a step of the selector redraws it
    // with the value the main window now shows.
    void ParC_ValueChanged(int index) override;

private:
    AmpTemplateWindow();
};
