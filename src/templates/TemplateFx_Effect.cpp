// The effect window's own opening, knob change and row selection. For now
// each does the part it shares with the other knob windows; the copying of
// the main window's effect controls (type selector, knobs 5 to 7 with their
// ranges, label rows and visibility, the captions LabFX) is not done yet, so
// the knobs stay hidden as laid out.
#include "templates/TemplateFx.h"

#include "core/A____A.h"
#include "templates/Templates_ModuleQt.h"

#include <QCheckBox>

void TemplateFx::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
    Templates_Module::OpenAutoTempl(kind());
}

void TemplateFx::ParC_ValueChanged(int index) { sendKnob(index); }

// The row's name in the rename field (none: emptied); an empty entry changes
// nothing; with Auto Send ticked the template is applied. Without Auto Send
// nothing is previewed.
void TemplateFx::Change_LibSelection(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) {
        showRowName(-1);
        return;
    }
    if (row >= Templates_Module::kMaxTemplates) return;
    const std::string entry = A____A::TEMPPAR[static_cast<std::size_t>(kind())][static_cast<std::size_t>(row)];
    if (entry.empty()) return;
    showRowName(row);
    if (AutoL->isChecked()) Templates_Module::SENDTempl(kind(), entry);
}
