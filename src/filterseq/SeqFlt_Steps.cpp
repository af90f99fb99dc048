// The filter sequencer window's step commands: the envelope lights, the rotate
// and offset sliders, the "Edit" pop-up and the bar editor's events.
// Stand-ins until the step editing is built: each does nothing, and each press
// handler lets the press go (false).
#include "filterseq/SeqFlt.h"

void SeqFlt::BarLab_MouseExit(int32_t index) { (void)index; }

void SeqFlt::BarLab_MouseEnter(int32_t index) { (void)index; }

bool SeqFlt::BarLab_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

bool SeqFlt::Gen_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

void SeqFlt::Rectangle1_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

bool SeqFlt::Rectangle1_MouseDown(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return false;
}

void SeqFlt::Rectangle2_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

bool SeqFlt::Rectangle2_MouseDown(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return false;
}

void SeqFlt::PopMenuPar_Action(const QString& item) { (void)item; }

void SeqFlt::SFC_ValueChanged(int32_t bar) { (void)bar; }

void SeqFlt::SFC_Paint() {}

void SeqFlt::SFC_LineDRAG(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
}

void SeqFlt::SFC_LineCancel() {}

void SeqFlt::SFC_LineOFF(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
}

void SeqFlt::SFC_LineON(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
}

void SeqFlt::SFC_LinePOINT(int32_t bar, int32_t value) {
    (void)bar;
    (void)value;
}

void SeqFlt::SFC_MouseExit() {}

void SeqFlt::ParGrp_Click(int32_t kind) { (void)kind; }

void SeqFlt::ParVS(int32_t step, int32_t level) {
    (void)step;
    (void)level;
}
