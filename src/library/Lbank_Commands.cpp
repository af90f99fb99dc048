// The library window's editing commands (choosing the current category and
// the move target, move, copy, paste, delete, Add Current's drum beat road),
// drag and drop, and the menu bar. Stand-ins: each does nothing (the menu
// actions return false) until the library commands are built.
#include "library/Lbank.h"

bool Lbank::CatN_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

void Lbank::CatN_DropObject(int32_t index, const QMimeData& data, int32_t action) {
    (void)index;
    (void)data;
    (void)action;
}

bool Lbank::CatNu_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

void Lbank::LbGrid_DropObject(const QMimeData& data, int32_t action) {
    (void)data;
    (void)action;
}

bool Lbank::LbGrid_DragRow(QMimeData& data, int32_t row) {
    (void)data;
    (void)row;
    return false;
}

void Lbank::SSCommand1_Action(int32_t index) { (void)index; }

void Lbank::mnuLCopyAction() {}

void Lbank::mnuLPaste_Click() {}

void Lbank::mnuLDelAction() {}

void Lbank::AddCurrentPrDb() {}

// ---- Menu bar ----

void Lbank::AddMenuHandlers() {}

bool Lbank::_FileNewLibrary_Action() { return false; }
bool Lbank::_FileSaveLibraryFile_Action() { return false; }
bool Lbank::_FileLoadFromUserBankData_Action() { return false; }
bool Lbank::_FileExit_Action() { return false; }
bool Lbank::_FileLoadLibraryFile_Action() { return false; }
bool Lbank::_EditPaste_Action() { return false; }
bool Lbank::_EditCut_Action() { return false; }
bool Lbank::_EditDelete_Action() { return false; }
bool Lbank::_EditRename_Action() { return false; }
bool Lbank::_EditRenameCategory_Action() { return false; }
bool Lbank::_EditCopyPresetOnly_Action() { return false; }
bool Lbank::_HelpEditorWebPage_Action() { return false; }
bool Lbank::_EditSellectAll_Action() { return false; }
bool Lbank::_MnuCopy_Action() { return false; }
