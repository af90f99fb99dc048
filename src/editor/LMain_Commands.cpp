// The main window's command buttons, its "Edit" labels with the group pop-up,
// the click on the preset name and the drum transport buttons.
#include "editor/LMain.h"

// Keeps the press, so that the release arrives.
bool LMain::BarLab_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return true;
}

void LMain::BarLab_MouseUp(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
}

void LMain::BarLab_MouseEnter(int index) { (void)index; }

void LMain::BarLab_MouseExit(int index) { (void)index; }

bool LMain::CurDName_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

bool LMain::CurDNo_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

bool LMain::CurPName_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    return false;
}

void LMain::PopMenuPar_Action(const QString& item) { (void)item; }

void LMain::ButtonCM_Click(int index) { (void)index; }

void LMain::ButtonCM_OnReset(int index) { (void)index; }

// Keeps the press, so that the release arrives.
bool LMain::SeqBut_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return true;
}

void LMain::SeqBut_MouseUp(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
}

void LMain::ParGrp_Click(int kind) { (void)kind; }

void LMain::WriteCommand() {}
