// The filter sequencer window's step commands: the envelope lights, the rotate
// and offset sliders, the "Edit" pop-up, the bar editor's events with the line
// tool, and the bars following the preset's steps.
//
// Every change of a step goes through ParVS (or, for a light, the flag turned
// over) and leaves as one parameter change through Cube_Param_Module::
// SENDVORNPAR, which also tells the bars (stepStored).
#include "filterseq/SeqFlt.h"

#include "controls/Shapes.h"
#include "controls/StaticText.h"
#include "core/A____A.h"
#include "editor/Menus_Module.h"
#include "filterseq/FilterStep.h"
#include "filterseq/SeqFiltCont.h"
#include "protocol/Cube_Param_Module.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kFilterKind = 9;

int32_t& stepValue(int32_t step) { return A____A::GPVal[std::size_t(FilterStep::kFirstParam + step)]; }

void sendStep(int32_t step) { Cube_Param_Module::SENDVORNPAR(FilterStep::kFirstParam + step, stepValue(step)); }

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

void SeqFlt::ParVS(int32_t step, int32_t level) {
    if (step < 0 || step >= FilterStep::kSteps) return;
    stepValue(step) = FilterStep::withLevel(stepValue(step), level);
    sendStep(step);
}

void SeqFlt::stepStored(int32_t step, int32_t value) {
    if (!SFC || step < 0 || step >= FilterStep::kSteps) return;
    SFC->SetValue(step, FilterStep::level(value));
}

void SeqFlt::loadSteps() {
    for (int32_t s = 0; s < FilterStep::kSteps; ++s) stepStored(s, stepValue(s));
}

// ---- Envelope lights ----

bool SeqFlt::Gen_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (index < 0 || index >= FilterStep::kSteps) return false;
    stepValue(index) = FilterStep::flipped(stepValue(index));
    sendStep(index);
    return false;
}

// ---- Sliders ----

bool SeqFlt::Rectangle1_MouseDown(int32_t x, int32_t y) {
    if (!onKnob(RHSV, x + Rectangle1->x(), y + Rectangle1->y())) return false;
    for (std::size_t i = 0; i < HSMem.size(); ++i) HSMem[i] = SFC->Value[i];
    return true;
}

// The rotate knob snaps under the last light left of the pointer; position k
// gives step i the snapshot's level of step (i + k) mod 32.
void SeqFlt::Rectangle1_MouseDrag(int32_t x, int32_t y) {
    (void)y;
    int32_t k = HSValue;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i)
        if (Gen[i]->x() < x + Rectangle1->x()) k = i;
    HSValue = k;
    if (k == xv) return;
    RHSV->move(Gen[k]->x() + 5, RHSV->y());
    xv = k;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i) {
        int32_t j = i + k;
        if (j > 31) j -= 32;
        ParVS(i, HSMem[std::size_t(j)]);
    }
}

bool SeqFlt::Rectangle2_MouseDown(int32_t x, int32_t y) {
    if (!onKnob(RVSV, x + Rectangle2->x(), y + Rectangle2->y())) return false;
    for (std::size_t i = 0; i < HSMem.size(); ++i) HSMem[i] = SFC->Value[i];
    HS1Mem = VSValue;
    return true;
}

// The offset is the knob's travel since its press, added to every snapshot
// level.
void SeqFlt::Rectangle2_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    if (y <= 3 || y >= 104) return;
    VSValue = 103 - y;
    if (VSValue == xv) return;
    RVSV->move(RVSV->x(), Rectangle2->y() + 99 - VSValue);
    xv = VSValue;
    for (int32_t i = 0; i < FilterStep::kSteps; ++i)
        ParVS(i, std::clamp(HSMem[std::size_t(i)] + VSValue - HS1Mem, 0, FilterStep::kMaxLevel));
}

// ---- "Edit" and its pop-up ----

void SeqFlt::BarLab_MouseEnter(int32_t index) {
    if (SeqFltControls::BarLab* label = BarLab[index]) setBold(label, true);
}

void SeqFlt::BarLab_MouseExit(int32_t index) {
    if (SeqFltControls::BarLab* label = BarLab[index]) setBold(label, false);
}

bool SeqFlt::BarLab_MouseDown(int32_t index, int32_t x, int32_t y) {
    ParGrp_Click(kFilterKind);
    PopMenuPar->addSeparator();
    PopMenuPar->addAction("Slider Mode");
    PopMenuPar->addAction("Draw Mode");
    PopMenuPar->addAction("Line Mode");
    QWidget* label = BarLab[index];
    PopMenuPar->popup(label ? label->mapToGlobal(QPoint(x, y)) : QCursor::pos());
    return false;
}

void SeqFlt::ParGrp_Click(int32_t kind) {
    if (kind != 0 && kind != 2 && kind != 3 && kind != 4 && kind != kFilterKind) return;
    A____A::COPYPARTYPE = kind;
    PopMenuPar->clear();
    PopMenuPar->addAction("Copy Filter Sequencer");
    PopMenuPar->addAction(A____A::COPYPAR[std::size_t(kind)].empty() ? QString() : "Paste  Filter Sequencer");
    PopMenuPar->addAction("Filter Sequencer Templates");
}

void SeqFlt::PopMenuPar_Action(const QString& item) {
    const QString key = item.left(4).toLower();
    if (key == "copy")
        Menus_Module::Lmenu_mnuCopyPar_Click();
    else if (key == "past")
        Menus_Module::Lmenu_mnuPastePar_Click();
    else if (key == "filt" || key == "effe" || key == "amp " || key == "dela")
        Menus_Module::Lmenu_mnuTempl_Click();
    else if (key == "slid")
        Menus_Module::Lmenu_mnuFD_Click(0);
    else if (key == "draw")
        Menus_Module::Lmenu_mnuFD_Click(1);
    else if (key == "line")
        Menus_Module::Lmenu_mnuFD_Click(2);
}

// ---- The bar editor's events ----

void SeqFlt::SFC_ValueChanged(int32_t bar) {
    if (bar < 0 || bar >= FilterStep::kSteps) return;
    ParVS(bar, SFC->Value[std::size_t(bar)]);
}

void SeqFlt::SFC_Paint() {
    for (int32_t i = 0; i < FilterStep::kSteps; ++i) SFC->PaintMe(i);
}

namespace {
// Where a step and a level lie in the window: the middle of the step's light,
// and the height at which the editor reads the level.
QPoint screenPoint(const SeqFlt& w, int32_t bar, int32_t level) {
    return {w.Gen[bar]->x() + 6, w.SFC->y() + 109 - level};
}
}  // namespace

void SeqFlt::SFC_LineON(int32_t bar, int32_t value) {
    const QPoint at = screenPoint(*this, bar, value);
    LineM->setEnds(at, at);
    LineM->show();
    xv = value;
    StatV->setText(QString::number(value));
    StatV->move(LineM->X2(), LineM->Y2());
    StatV->show();
}

// The read-out shows the range with the lower level first.
void SeqFlt::SFC_LineDRAG(int32_t bar, int32_t value) {
    LineM->setEnds(LineM->from(), screenPoint(*this, bar, value));
    const QString low = QString::number(LineM->Y1() < LineM->Y2() ? value : xv);
    const QString high = QString::number(LineM->Y1() < LineM->Y2() ? xv : value);
    StatV->setText(low + " : " + high);
    StatV->move(LineM->X2(), LineM->Y2() - 20);
}

void SeqFlt::SFC_LinePOINT(int32_t bar, int32_t value) {
    StatV->move(Gen[bar]->x(), SFC->y() + 109 - value - 20);
    StatV->setText(QString::number(value));
    StatV->show();
}

void SeqFlt::SFC_LineCancel() {
    LineM->hide();
    StatV->hide();
}

void SeqFlt::SFC_MouseExit() { StatV->hide(); }

// The ramp from the line's ends (kept in the editor): both ends exact, every
// step between on the line (levels truncated), flags kept.
void SeqFlt::SFC_LineOFF(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
    LineM->hide();
    StatV->hide();
    int32_t a = SFC->XXX1;
    int32_t b = SFC->XXX2;
    if (b < a) {
        std::swap(a, b);
        std::swap(SFC->YYY1, SFC->YYY2);
    }
    const int32_t lo = std::min(SFC->YYY1, SFC->YYY2);
    const int32_t hi = std::max(SFC->YYY1, SFC->YYY2);
    if (a == b) return;
    const float slope = static_cast<float>(static_cast<double>(hi - lo) / static_cast<double>(b - a));
    auto rampLevel = [&](int32_t k) { return static_cast<int32_t>(lo + k * static_cast<double>(slope)); };
    if (SFC->YYY1 <= SFC->YYY2) {
        for (int32_t s = a; s < b; ++s) ParVS(s, rampLevel(s - a));
        ParVS(b, hi);
    } else {
        for (int32_t s = b; s >= a; --s) ParVS(s, rampLevel(b - s));
        ParVS(a, SFC->YYY1);
    }
}
