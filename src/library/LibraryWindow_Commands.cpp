// The library window's editing commands (choosing the current category and
// the move target, move, copy, cut, paste, delete, Add Current's drum beat
// road), drag and drop, and the menu bar with its commands.
//
// Every command that starts from the list visits the selected rows in
// increasing row number and finds each row's item through its index in
// column 2, never through the row's position. Presets are only ever removed
// from the current category after they were filed elsewhere: what a full
// category refuses stays where it was, and the user is told once per command.
#include "library/Lbank.h"

#include "controls/ListBox.h"
#include "core/A____A.h"
#include "core/Module1.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Vorn_Lib_Module.h"
#include "editor/KeysSuspended.h"
#include "editor/WebPages.h"
#include "library/LbankControls.h"
#include "library/MenuLib.h"
#include "library/Vorn_Lib_ModuleQt.h"

#include <QAction>
#include <QMimeData>

#include <algorithm>
#include <functional>

namespace {

// The private drag data of a library row: this text under this format.
const QString kDragFormat = QStringLiteral("Panel");
const QByteArray kDragText = QByteArrayLiteral("Lib Panel");

bool validCat(int32_t cat) { return cat >= 0 && cat < Vorn_Lib_Module::kCategories; }

// Files item into cat without showing anything; counts it in `notAdded` when
// cat was full. An item that is no whole preset is passed over silently.
bool fileCounting(const ProgRef& item, int32_t cat, int32_t& notAdded) {
    if (Vorn_Lib_Module::AddPresetToLibLg(item, cat)) return true;
    if (isFull(item) && Vorn_Lib_Module::CategoryFull(cat)) ++notAdded;
    return false;
}

// The same filing through Libra_AddItem, which shows the change.
bool addCounting(const ProgRef& item, int32_t cat, int32_t& notAdded) {
    if (Vorn_Lib_Module::Libra_AddItem(item, cat)) return true;
    if (isFull(item) && Vorn_Lib_Module::CategoryFull(cat)) ++notAdded;
    return false;
}

}  // namespace

std::vector<int32_t> Lbank::selectedRows() const {
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < LbGrid->rowCount(); ++r)
        if (LbGrid->Selected(r)) rows.push_back(r);
    return rows;
}

void Lbank::removeItems(std::vector<int32_t> items) {
    std::sort(items.begin(), items.end(), std::greater<>());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    const int32_t cat = A____A::Cur_Cat;
    for (int32_t n : items) Vorn_Lib_Module::Libra_DeleteItems(n, cat);
    Vorn_Lib_Module::Libra_DisplayCat(cat);
}

// ---- Categories and the move target ----

bool Lbank::CatN_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (!validCat(index)) return false;
    Vorn_Lib_Module::Libra_DisplayCat(index);
    LbGrid->scrollToTop();
    return false;
}

bool Lbank::CatNu_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (!validCat(index)) return false;
    if (LbankControls::SSCommand1* b = SSCommand1[2]) b->move(b->x(), CatNu[std::size_t(index)]->y());
    Cur_MoveTo = index;
    return false;
}

// The move: the selected presets go to the end of the target, in row order,
// and leave the current category.
void Lbank::SSCommand1_Action(int32_t index) {
    (void)index;
    const int32_t target = Cur_MoveTo;
    if (LbGrid->rowCount() == 0 || target == A____A::Cur_Cat || !validCat(target)) return;
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty()) return;
    std::vector<int32_t> moved;
    int32_t notAdded = 0;
    for (int32_t row : rows) {
        int32_t n = 0;
        if (const ProgRef item = rowItem(row, &n); item && fileCounting(item, target, notAdded)) moved.push_back(n);
    }
    LibraryView::get()->setCatNuText(target, Vorn_Lib_Module::CountLabel(target));
    Vorn_Lib_Module::Libra_Changed(target);
    if (!moved.empty()) removeItems(moved);
    Vorn_Lib_Module::Libra_TellFull(target, notAdded);
}

// ---- Copy, paste, delete ----

void Lbank::mnuLCopyAction() {
    if (LbGrid->rowCount() == 0) return;
    std::vector<ProgRef> items;
    for (int32_t row : selectedRows())
        if (const ProgRef item = rowItem(row)) items.push_back(item);
    if (items.empty()) return;
    const std::size_t room = A____A::COPY_VORN.size();
    A____A::copy_vorn_COUNT = 0;
    for (const ProgRef& item : items) {
        if (std::size_t(A____A::copy_vorn_COUNT) >= room) break;
        auto copy = newProg();
        copy->Data = item->Data;
        copy->Name = item->Name;
        copy->Cat = item->Cat;
        A____A::COPY_VORN[std::size_t(A____A::copy_vorn_COUNT++)] = std::move(copy);
    }
    if (QAction* paste = EditPaste()) paste->setEnabled(true);
}

// The clipboard's presets go to the end of the current category, in their
// order; the list is rebuilt once, after the last one.
void Lbank::mnuLPaste_Click() {
    const int32_t cat = A____A::Cur_Cat;
    const int32_t count = std::clamp<int32_t>(A____A::copy_vorn_COUNT, 0, int32_t(A____A::COPY_VORN.size()));
    int32_t filed = 0, notAdded = 0;
    for (int32_t i = 0; i < count; ++i)
        if (fileCounting(A____A::COPY_VORN[std::size_t(i)], cat, notAdded)) ++filed;
    if (filed > 0) Vorn_Lib_Module::Libra_DisplayCat(cat);
    Vorn_Lib_Module::Libra_TellFull(cat, notAdded);
}

void Lbank::mnuLDelAction() {
    if (LbGrid->rowCount() == 0) return;
    std::vector<int32_t> items;
    for (int32_t row : selectedRows()) {
        int32_t n = 0;
        if (rowItem(row, &n)) items.push_back(n);
    }
    if (items.empty()) return;
    removeItems(std::move(items));
}

// Add Current answered by a drum beat dump: the edit-buffer preset as it
// stands goes to the end of the current category.
void Lbank::AddCurrentPrDb() {
    const ProgRef& ped = A____A::VORN_PED;
    if (!ped || ped->Data.empty()) return;
    auto item = newProg();
    item->Data = ped->Data;
    item->Name = ped->Name;
    item->Cat = A____A::Cur_Cat;
    int32_t notAdded = 0;
    addCounting(item, A____A::Cur_Cat, notAdded);
    Vorn_Lib_Module::Libra_TellFull(A____A::Cur_Cat, notAdded);
}

// ---- Drag and drop ----

// A drag of row `row` carries a copy of its item in the drag buffer.
bool Lbank::LbGrid_DragRow(QMimeData& data, int32_t row) {
    int32_t k = 0;
    const ProgRef item = rowItem(row, &k);
    A____A::drag_prg_count = 0;
    if (!item || !Vorn_Lib_Module::DragProgram(item)) return false;
    dragPosition = k;
    data.setData(kDragFormat, kDragText);
    dragData_ = &data;
    return true;
}

// A drop of the window's own drag on the name label of another category moves
// the selected presets there.
void Lbank::CatN_DropObject(int32_t index, const QMimeData& data, int32_t action) {
    (void)action;
    if (A____A::drag_prg_count <= 0 || dragData_ != &data) return;
    if (!data.hasFormat(kDragFormat) || data.data(kDragFormat) != kDragText) return;
    const int32_t target = index;
    if (!validCat(target) || target == A____A::Cur_Cat) return;
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty()) return;

    int32_t notAdded = 0;
    if (rows.size() == 1) {
        // The dragged row's item, as the drag buffer holds it.
        const ProgRef copy = A____A::Drag_Prg[0];
        if (copy) copy->Cat = target;
        const bool filed = addCounting(copy, target, notAdded);
        A____A::drag_prg_count = 0;
        if (filed) Vorn_Lib_Module::Libra_DeleteItem(dragPosition, A____A::Cur_Cat);
        Vorn_Lib_Module::Libra_DisplayCat(A____A::Cur_Cat);
    } else {
        std::vector<int32_t> moved;
        for (int32_t row : rows) {
            int32_t n = 0;
            const ProgRef item = rowItem(row, &n);
            A____A::drag_prg_count = 0;
            if (!item || !Vorn_Lib_Module::DragProgram(item)) continue;
            const ProgRef& copy = A____A::Drag_Prg[0];
            copy->Cat = target;
            if (fileCounting(copy, target, notAdded)) moved.push_back(n);
        }
        // The target is shown once for the whole drop, as by the move: the
        // main window may show that category, and filling it again for every
        // preset would hold the program for as long as rows times items.
        LibraryView::get()->setCatNuText(target, Vorn_Lib_Module::CountLabel(target));
        Vorn_Lib_Module::Libra_Changed(target);
        removeItems(moved);
    }
    Vorn_Lib_Module::Libra_TellFull(target, notAdded);
}

// A drop on the list changes nothing.
void Lbank::LbGrid_DropObject(const QMimeData& data, int32_t action) {
    (void)data;
    (void)action;
}

// ---- Menu bar ----

QAction* Lbank::menuItem(const QString& name) const { return bar_ ? bar_->item(name) : nullptr; }

void Lbank::AddMenuHandlers() {
    const struct {
        const char* name;
        bool (Lbank::*command)();
    } commands[] = {
        {"FileNewLibrary", &Lbank::_FileNewLibrary_Action},
        {"FileSaveLibraryFile", &Lbank::_FileSaveLibraryFile_Action},
        {"FileLoadFromUserBankData", &Lbank::_FileLoadFromUserBankData_Action},
        {"FileExit", &Lbank::_FileExit_Action},
        {"FileLoadLibraryFile", &Lbank::_FileLoadLibraryFile_Action},
        {"EditPaste", &Lbank::_EditPaste_Action},
        {"EditCut", &Lbank::_EditCut_Action},
        {"EditDelete", &Lbank::_EditDelete_Action},
        {"EditRename", &Lbank::_EditRename_Action},
        {"EditRenameCategory", &Lbank::_EditRenameCategory_Action},
        {"EditCopyPresetOnly", &Lbank::_EditCopyPresetOnly_Action},
        {"HelpEditorWebPage", &Lbank::_HelpEditorWebPage_Action},
        {"EditSellectAll", &Lbank::_EditSellectAll_Action},
        {"MnuCopy", &Lbank::_MnuCopy_Action},
    };
    for (const auto& c : commands)
        if (QAction* item = menuItem(c.name))
            connect(item, &QAction::triggered, this, [this, fn = c.command] { (this->*fn)(); });
    // No command is bound to it: it offers nothing.
    if (QAction* drumBeat = EditCopyDrumBeatOnly()) drumBeat->setEnabled(false);
}

bool Lbank::_FileNewLibrary_Action() {
    KeysSuspended keysOff;
    Vorn_Lib_Module::Libra_NewLibrary();
    return false;
}

bool Lbank::_FileSaveLibraryFile_Action() {
    KeysSuspended keysOff;
    mnuLibSave_Click();
    return false;
}

bool Lbank::_FileLoadFromUserBankData_Action() {
    loadFromUserBank();
    return false;
}

bool Lbank::_FileExit_Action() {
    hide();
    return false;
}

bool Lbank::_FileLoadLibraryFile_Action() {
    KeysSuspended keysOff;
    VTQ_FileM_Module::Set_FileDial(5, "");
    Vorn_Lib_Module::Load_VornLib_As();
    return false;
}

bool Lbank::_EditPaste_Action() {
    mnuLPaste_Click();
    return false;
}

bool Lbank::_EditCut_Action() {
    mnuLCopyAction();
    mnuLDelAction();
    return false;
}

bool Lbank::_EditDelete_Action() {
    mnuLDelAction();
    return false;
}

bool Lbank::_EditRename_Action() {
    LbGrid_DblClick(1);
    return false;
}

bool Lbank::_EditRenameCategory_Action() {
    CatN_DblClick(A____A::Cur_Cat);
    return false;
}

bool Lbank::_EditCopyPresetOnly_Action() {
    copyPresetOnly();
    return false;
}

bool Lbank::_HelpEditorWebPage_Action() {
    WebPages::Open(WebPages::kEditorPage);
    return false;
}

bool Lbank::_EditSellectAll_Action() { return false; }

bool Lbank::_MnuCopy_Action() {
    mnuLCopyAction();
    return false;
}

// A copy of each of the 100 user presets, data and name as the bank holds
// them, goes to the end of the current category, as far as it has room.
void Lbank::loadFromUserBank() {
    const int32_t cat = A____A::Cur_Cat;
    if (!validCat(cat)) return;
    LbGrid->setVisible(false);
    int32_t notAdded = 0;
    for (int i = 0; i < 100; ++i) fileCounting(A____A::VORN_PRG[0][std::size_t(i)], cat, notAdded);
    Vorn_Lib_Module::Libra_DisplayCat(cat);
    LbGrid->setVisible(true);
    Vorn_Lib_Module::Libra_TellFull(cat, notAdded);
}

// The preset of the first selected row becomes the preset clipboard, for the
// main window's paste commands; nothing of the library changes.
void Lbank::copyPresetOnly() {
    if (LbGrid->rowCount() == 0) return;
    const ProgRef item = rowItem(LbGrid->ListIndex());
    if (!item) return;
    auto prog = newProg();
    prog->Data = item->Data;
    prog->Name = item->Name;
    Module1::copy_program_from(prog);
}
