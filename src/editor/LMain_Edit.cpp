// The main window's parameter editing (knobs, value texts, switches, the drum
// send LEDs, the arrow keys, the transparency button) and its preset list with
// the bank and library views.
#include "editor/LMain.h"

#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/ParameterSW.h"

// ---------------------------------------------------------------- parameter editing

// The platform asks a parameter control to paint: it redraws itself from its
// stored state.
void LMain::ParC_Paint(int index) {
    if (Parameter* c = ParC[index]) c->Repaint();
}

void LMain::ParC_ShowMenu(int index) { (void)index; }

void LMain::ParC_ValueChanged(int index) { (void)index; }

void LMain::ParC_MouseEnter(int index) { (void)index; }

void LMain::ParM_Paint(int index) {
    if (ParameterM* c = ParM[index]) c->Repaint();
}

void LMain::ParM_ValueChanged(int index) { (void)index; }

void LMain::ParM_ShowMenu(int index) { (void)index; }

void LMain::ParM_MouseEnter(int index) { (void)index; }

void LMain::ParFX_ValueChanged(int index) { (void)index; }

void LMain::ParFX_Paint(int index) {
    if (ParameterSW* s = ParFX[index]) s->Repaint();
}

// Keeps the press, so that the release arrives.
bool LMain::ParLedQ_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return true;
}

void LMain::ParLedQ_MouseUp(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
}

void LMain::ArrowK_Change() {}

bool LMain::ChangeTrans11_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    return false;
}

// ---------------------------------------------------------------- preset list and bank views

bool LMain::PrGrid_CellClick(int row, int column, int x, int y) {
    (void)row;
    (void)column;
    (void)x;
    (void)y;
    return false;
}

// The list never sorts.
bool LMain::PrGrid_HeaderPressed(int column) {
    (void)column;
    return true;
}

bool LMain::PrGrid_CellTextPaint(QPainter& g, int row, int column, int x, int y) {
    (void)g;
    (void)row;
    (void)column;
    (void)x;
    (void)y;
    return false;
}

bool LMain::PrGrid_CellBackgroundPaint(QPainter& g, int row, int column) {
    (void)g;
    (void)row;
    (void)column;
    return false;
}

void LMain::PrGrid_Change() {}

void LMain::PrGrid_DoubleClick() {}

void LMain::PrGrid_MouseEnter() {}

void LMain::PopMenuBank_Action(const QString& item) { (void)item; }

bool LMain::UseLoadCap_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    return false;
}

void LMain::CatText_ShowMenu() {}

void LMain::CatText_ValueChanged() {}

void LMain::CatMenu_Action(const QString& item) { (void)item; }

void LMain::PushB_Action(int index) { (void)index; }

void LMain::BankLab_Click(int bank) { (void)bank; }

void LMain::Prog_Change(int index) { (void)index; }
