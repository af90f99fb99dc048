// The filter sequencer window's step commands: the envelope lights, the rotate
// and offset sliders, the "Edit" pop-up, the bar editor's events with the line
// tool, and the bars following the preset's steps.
//
// Every change of a step goes through storeStepLevel (or, for a light, the flag turned
// over) and leaves as one parameter change through ParameterChange::
// sendPresetParameter, which also tells the bars (stepStored).
#include "filterseq/FilterSequencerWindow.h"

#include "controls/MenuCommand.h"
#include "controls/Shapes.h"
#include "controls/StaticText.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "editor/MainCommands.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterStep.h"
#include "protocol/ParameterChange.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

int32_t stepValue(int32_t step) { return CurrentValues::presetValues()[std::size_t(FilterStep::kFirstParam + step)]; }

// Step `step` := value, stored, shown and sent.
void sendStep(int32_t step, int32_t value) { ParameterChange::sendPresetParameter(FilterStep::kFirstParam + step, value); }

// A press at (x, y) of the window lies on the knob, edges included.
bool onKnob(const QWidget* knob, int32_t x, int32_t y) {
    return knob->x() <= x && x <= knob->x() + knob->width() && knob->y() <= y && y <= knob->y() + knob->height();
}

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

// ---- Storing steps ----

void FilterSequencerWindow::storeStepLevel(int32_t step, int32_t level) {
    if (step < 0 || step >= FilterStep::kSteps) return;
    sendStep(step, FilterStep::withLevel(stepValue(step), level));
}

void FilterSequencerWindow::stepStored(int32_t step, int32_t value) {
    if (!SFC || step < 0 || step >= FilterStep::kSteps) return;
    SFC->SetValue(step, FilterStep::level(value));
}

void FilterSequencerWindow::loadSteps() {
    for (int32_t s = 0; s < FilterStep::kSteps; ++s) stepStored(s, stepValue(s));
}

// ---- Envelope lights ----

bool FilterSequencerWindow::Gen_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (index < 0 || index >= FilterStep::kSteps) return false;
    sendStep(index, FilterStep::flipped(stepValue(index)));
    return false;
}

// ---- Sliders ----

bool FilterSequencerWindow::Rectangle1_MouseDown(int32_t x, int32_t y) {
    if (!onKnob(RHSV, x + Rectangle1->x(), y + Rectangle1->y())) return false;
    for (std::size_t i = 0; i < levelsAtRotatePress.size(); ++i) levelsAtRotatePress[i] = SFC->Value[i];
    return true;
}

// The rotate knob snaps under the last light left of the pointer; position k
// gives step i the snapshot's level of step (i + k) mod 32.
void FilterSequencerWindow::Rectangle1_MouseDrag(int32_t x, int32_t y) {
    (void)y;
    int32_t k = rotateStep;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i)
        if (Gen[i]->x() < x + Rectangle1->x()) k = i;
    rotateStep = k;
    if (k == lastSliderPosition) return;
    RHSV->move(Gen[k]->x() + 5, RHSV->y());
    lastSliderPosition = k;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i) {
        int32_t j = i + k;
        if (j > 31) j -= 32;
        storeStepLevel(i, levelsAtRotatePress[std::size_t(j)]);
    }
}

bool FilterSequencerWindow::Rectangle2_MouseDown(int32_t x, int32_t y) {
    if (!onKnob(RVSV, x + Rectangle2->x(), y + Rectangle2->y())) return false;
    for (std::size_t i = 0; i < levelsAtRotatePress.size(); ++i) levelsAtRotatePress[i] = SFC->Value[i];
    offsetAtPress = offsetLevel;
    return true;
}

// The offset is the knob's travel since its press, added to every snapshot
// level.
void FilterSequencerWindow::Rectangle2_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    if (y <= 3 || y >= 104) return;
    offsetLevel = 103 - y;
    if (offsetLevel == lastSliderPosition) return;
    RVSV->move(RVSV->x(), Rectangle2->y() + 99 - offsetLevel);
    lastSliderPosition = offsetLevel;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i)
        storeStepLevel(i, std::clamp(levelsAtRotatePress[std::size_t(i)] + offsetLevel - offsetAtPress, 0, FilterStep::kMaxLevel));
}

// ---- "Edit" and its pop-up ----

void FilterSequencerWindow::BarLab_MouseEnter(int32_t index) {
    if (FilterSequencerControls::BarLab* label = BarLab[index]) setBold(label, true);
}

void FilterSequencerWindow::BarLab_MouseExit(int32_t index) {
    if (FilterSequencerControls::BarLab* label = BarLab[index]) setBold(label, false);
}

bool FilterSequencerWindow::BarLab_MouseDown(int32_t index, int32_t x, int32_t y) {
    using MainCommands::GroupCommand;
    ParGrp_Click(TemplateKind::FilterSteps);
    PopMenuPar->addSeparator();
    MenuCommand::add(PopMenuPar, "Slider Mode", GroupCommand::SliderTool);
    MenuCommand::add(PopMenuPar, "Draw Mode", GroupCommand::DrawTool);
    MenuCommand::add(PopMenuPar, "Line Mode", GroupCommand::LineTool);
    QWidget* label = BarLab[index];
    PopMenuPar->popup(label ? label->mapToGlobal(QPoint(x, y)) : QCursor::pos());
    return false;
}

void FilterSequencerWindow::ParGrp_Click(TemplateKind kind) {
    using MainCommands::GroupCommand;
    if (!Clipboards::isParameterGroup(kind)) return;
    popupGroup = kind;
    PopMenuPar->clear();
    MenuCommand::add(PopMenuPar, "Copy Filter Sequencer", GroupCommand::Copy);
    if (Clipboards::parameters(popupGroup).empty())
        PopMenuPar->addAction(QString());
    else
        MenuCommand::add(PopMenuPar, "Paste  Filter Sequencer", GroupCommand::Paste);
    MenuCommand::add(PopMenuPar, "Filter Sequencer Templates", GroupCommand::ShowTemplates);
}

// The chosen item's command, for the group the pop-up was built for; an item
// without one (the empty row of an empty clipboard) does nothing.
void FilterSequencerWindow::PopMenuPar_Action(std::optional<MainCommands::GroupCommand> command) {
    if (command) MainCommands::runGroupCommand(*command, popupGroup);
}

// ---- The bar editor's events ----

void FilterSequencerWindow::SFC_ValueChanged(int32_t bar) {
    if (bar < 0 || bar >= FilterStep::kSteps) return;
    storeStepLevel(bar, SFC->Value[std::size_t(bar)]);
}

void FilterSequencerWindow::SFC_Paint() {
    for (int32_t i = 0; i < FilterStep::kSteps; ++i) SFC->PaintMe(i);
}

namespace {
// Where a step and a level lie in the window: the middle of the step's light,
// and the height at which the editor reads the level.
QPoint screenPoint(const FilterSequencerWindow& w, int32_t bar, int32_t level) {
    return {w.Gen[bar]->x() + 6, w.SFC->y() + 109 - level};
}
}  // namespace

void FilterSequencerWindow::SFC_LineON(int32_t bar, int32_t value) {
    const QPoint at = screenPoint(*this, bar, value);
    LineM->setEnds(at, at);
    LineM->show();
    lastSliderPosition = value;
    StatV->setText(QString::number(value));
    StatV->move(LineM->X2(), LineM->Y2());
    StatV->show();
}

// The read-out shows the range with the lower level first.
void FilterSequencerWindow::SFC_LineDRAG(int32_t bar, int32_t value) {
    LineM->setEnds(LineM->from(), screenPoint(*this, bar, value));
    const QString low = QString::number(LineM->Y1() < LineM->Y2() ? value : lastSliderPosition);
    const QString high = QString::number(LineM->Y1() < LineM->Y2() ? lastSliderPosition : value);
    StatV->setText(low + " : " + high);
    StatV->move(LineM->X2(), LineM->Y2() - 20);
}

void FilterSequencerWindow::SFC_LinePOINT(int32_t bar, int32_t value) {
    StatV->move(Gen[bar]->x(), SFC->y() + 109 - value - 20);
    StatV->setText(QString::number(value));
    StatV->show();
}

void FilterSequencerWindow::SFC_LineCancel() {
    LineM->hide();
    StatV->hide();
}

void FilterSequencerWindow::SFC_MouseExit() { StatV->hide(); }

// The ramp from the line's ends (kept in the editor): both ends exact, every
// step between on the line (levels truncated), flags kept.
void FilterSequencerWindow::SFC_LineOFF(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
    LineM->hide();
    StatV->hide();
    int32_t a = SFC->lineStartBar;
    int32_t b = SFC->lineEndBar;
    if (b < a) {
        std::swap(a, b);
        std::swap(SFC->lineStartLevel, SFC->lineEndLevel);
    }
    const int32_t lo = std::min(SFC->lineStartLevel, SFC->lineEndLevel);
    const int32_t hi = std::max(SFC->lineStartLevel, SFC->lineEndLevel);
    if (a == b) return;
    const float slope = static_cast<float>(static_cast<double>(hi - lo) / static_cast<double>(b - a));
    auto rampLevel = [&](int32_t k) { return static_cast<int32_t>(lo + k * static_cast<double>(slope)); };
    if (SFC->lineStartLevel <= SFC->lineEndLevel) {
        for (int32_t s = a; s < b; ++s) storeStepLevel(s, rampLevel(s - a));
        storeStepLevel(b, hi);
    } else {
        for (int32_t s = b; s >= a; --s) storeStepLevel(s, rampLevel(b - s));
        storeStepLevel(a, SFC->lineStartLevel);
    }
}
