// "Effect Templates": the effect templates (TemplateKind::Effect) beside the effect type
// selector (ParC 4), the effect knobs (ParC 5, 6, 7) with their captions
// (LabFX 5, 6, 7) and the effect's on/off switch (ParFX 1). What the knobs
// are depends on the effect type, which only the main window works out: this
// window copies the main window's effect controls rather than compute them.
//
// The frame (layout, drawing, switch, Auto Send, Add Current, rename field,
// menu, hiding, the file at quit) is the knob windows' own. Its opening,
// knob change and row selection are in EffectTemplateWindow_Effect.cpp.
#pragma once
#include "templates/TemplateKnobWindow.h"

class EffectTemplateWindow final : public TemplateKnobWindow {
    Q_OBJECT
public:
    // The window, made and shown on the first call (its opening runs then);
    // never made while the program quits (nullptr then when there is none).
    static EffectTemplateWindow* get();
    static EffectTemplateWindow* existing();

    void Event_Open() override;
    void ParC_ValueChanged(int index) override;
    void handleSelectedRow(int32_t row) override;

private:
    EffectTemplateWindow();
};
