// The effect window's own opening, knob change and row selection. What the
// knobs 5 to 7 are (shown or not, range, value texts, caption) follows the
// effect type, and only the main window works that out; this window copies
// the main window's effect controls (type selector ParC 4, knobs ParC 5 to 7,
// captions LabFX 5 to 7) at these three moments instead.
//
// Each moment copies in its own order, and the order matters: SetMinMax
// never clamps nor redraws, and SetValue draws only a value that differs from
// the one last drawn (paintedValue) unless a reset (paintedValue -1) came first.
#include "templates/EffectTemplateWindow.h"

#include "controls/Parameter.h"
#include "core/TemplateStore.h"
#include "templates/Templates.h"

#include <QCheckBox>

namespace {

constexpr int kTypeSelector = 4;
constexpr int kFirstKnob = 5;
constexpr int kLastKnob = 7;

}  // namespace

void EffectTemplateWindow::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
    for (int j = kTypeSelector; j <= kLastKnob; ++j)
        mirror(j, {Mirror::Picture, Mirror::Reset, Mirror::LabelRow, Mirror::Range, Mirror::Value, Mirror::Visibility});
    mirror(kTypeSelector, {Mirror::Caption});
    for (int j = kFirstKnob; j <= kLastKnob; ++j) mirrorLabFX(j);
    Templates::loadAutomaticTemplates(kind());
}

// A knob sends its own parameter and nothing more. A new effect type is sent,
// then the four controls and three captions take what the main window made of
// it. No edit-buffer request follows (that is the main window's selector's).
void EffectTemplateWindow::ParC_ValueChanged(int index) {
    if (!sendKnob(index) || index != kTypeSelector) return;
    for (int j = kTypeSelector; j <= kLastKnob; ++j) {
        // A knob whose value texts come from another row now redraws its
        // value even when the value stays: its text would be the old row's.
        mirror(j, {Mirror::LabelRowRedrawn, Mirror::Range, Mirror::Value, Mirror::Visibility});
    }
    mirror(kTypeSelector, {Mirror::Caption});
    for (int j = kFirstKnob; j <= kLastKnob; ++j) mirrorLabFX(j);
}

// The row's name in the rename field (none: emptied); an empty entry changes
// nothing; with Auto Send ticked the template is applied. Then, either way,
// the four controls and the captions show the main window's effect settings,
// each redrawn: without Auto Send nothing is previewed.
void EffectTemplateWindow::handleSelectedRow(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) {
        showRowName(-1);
        return;
    }
    if (row >= Templates::kMaxTemplates) return;
    const std::string entry = TemplateStore::entries(kind())[static_cast<std::size_t>(row)];
    if (entry.empty()) return;
    showRowName(row);
    if (AutoL->isChecked()) Templates::applyTemplate(kind(), entry);
    for (int j = kFirstKnob; j <= kLastKnob; ++j)
        if (Parameter* knob = ParC[j]) knob->setVisible(false);
    for (int j = kTypeSelector; j <= kLastKnob; ++j)
        mirror(j, {Mirror::Reset, Mirror::Visibility, Mirror::Range, Mirror::LabelRow, Mirror::Value});
    for (int j = kFirstKnob; j <= kLastKnob; ++j) mirrorLabFX(j);
}
