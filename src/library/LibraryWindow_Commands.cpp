// The library window's editing commands (choosing the current category and
// the move target, move, copy, cut, paste, delete, Add Current's drum beat
// road), drag and drop, and the menu bar with its commands.
//
// Every command that starts from the list visits the selected rows in
// increasing row number and finds each row's item through its index in
// column 2, never through the row's position. Presets are only ever removed
// from the current category after they were filed elsewhere: what a full
// category refuses stays where it was, and the user is told once per command.
#include "library/LibraryWindow.h"

#include "controls/ListBox.h"
#include "core/Library.h"
#include "core/Clipboards.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/KeysSuspended.h"
#include "editor/WebPages.h"
#include "library/LibraryMenuBar.h"
#include "library/LibraryQt.h"
#include "library/LibraryWindowControls.h"

#include <QAction>
#include <QMimeData>

#include <algorithm>
#include <functional>

namespace {

// The private drag data of a library row: this text under this format.
const QString kDragFormat = QStringLiteral("Panel");
const QByteArray kDragText = QByteArrayLiteral("Lib Panel");

bool validCategory(int32_t cat) { return cat >= 0 && cat < Library::kCategories; }

// Files item into cat without showing anything; counts it in `notAdded` when
// cat was full. An item that is no whole preset is passed over silently.
bool fileCounting(const PresetRef& item, int32_t cat, int32_t& notAdded) {
    if (Library::addToCategoryQuietly(item, cat)) return true;
    if (isFull(item) && Library::isCategoryFull(cat)) ++notAdded;
    return false;
}

// The same filing through addToCategory, which shows the change.
bool addCounting(const PresetRef& item, int32_t cat, int32_t& notAdded) {
    if (Library::addToCategory(item, cat)) return true;
    if (isFull(item) && Library::isCategoryFull(cat)) ++notAdded;
    return false;
}

}  // namespace

std::vector<int32_t> LibraryWindow::selectedRows() const {
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < LbGrid->rowCount(); ++r)
        if (LbGrid->Selected(r)) rows.push_back(r);
    return rows;
}

void LibraryWindow::removeItems(std::vector<int32_t> items) {
    std::sort(items.begin(), items.end(), std::greater<>());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    const int32_t cat = Selection::currentCategory();
    for (int32_t n : items) Library::removeFromCategoryQuietly(n, cat);
    Library::showCategory(cat);
}

// ---- Categories and the move target ----

bool LibraryWindow::CatN_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (!validCategory(index)) return false;
    Library::showCategory(index);
    LbGrid->scrollToTop();
    return false;
}

bool LibraryWindow::CatNu_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (!validCategory(index)) return false;
    if (LibraryWindowControls::SSCommand1* b = SSCommand1[2]) b->move(b->x(), CatNu[std::size_t(index)]->y());
    moveTarget = index;
    return false;
}

// The move: the selected presets go to the end of the target, in row order,
// and leave the current category.
void LibraryWindow::SSCommand1_Action(int32_t index) {
    (void)index;
    const int32_t target = moveTarget;
    if (LbGrid->rowCount() == 0 || target == Selection::currentCategory() || !validCategory(target)) return;
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty()) return;
    std::vector<int32_t> moved;
    int32_t notAdded = 0;
    for (int32_t row : rows) {
        int32_t n = 0;
        if (const PresetRef item = rowItem(row, &n); item && fileCounting(item, target, notAdded)) moved.push_back(n);
    }
    LibraryView::get()->showCategoryCount(target, Library::countLabel(target));
    Library::tellCategoryChanged(target);
    if (!moved.empty()) removeItems(moved);
    Library::tellCategoryFull(target, notAdded);
}

// ---- Copy, paste, delete ----

void LibraryWindow::copySelection() {
    if (LbGrid->rowCount() == 0) return;
    std::vector<PresetRef> items;
    for (int32_t row : selectedRows())
        if (const PresetRef item = rowItem(row)) items.push_back(item);
    if (items.empty()) return;
    Clipboards::copyToLibraryClipboard(items);
    if (QAction* paste = EditPaste()) paste->setEnabled(true);
}

// The clipboard's presets go to the end of the current category, in their
// order; the list is rebuilt once, after the last one.
void LibraryWindow::pasteClipboard() {
    const int32_t cat = Selection::currentCategory();
    int32_t filed = 0, notAdded = 0;
    for (const PresetRef& item : Clipboards::libraryPresets())
        if (fileCounting(item, cat, notAdded)) ++filed;
    if (filed > 0) Library::showCategory(cat);
    Library::tellCategoryFull(cat, notAdded);
}

void LibraryWindow::deleteSelection() {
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
void LibraryWindow::fileEditBufferPreset() {
    const PresetRef& preset = UnitData::editBufferPreset();
    if (!preset || preset->Data.empty()) return;
    auto item = newPresetRecord();
    item->Data = preset->Data;
    item->Name = preset->Name;
    item->Category = Selection::currentCategory();
    int32_t notAdded = 0;
    addCounting(item, Selection::currentCategory(), notAdded);
    Library::tellCategoryFull(Selection::currentCategory(), notAdded);
}

// ---- Drag and drop ----

// A drag of row `row` carries a copy of its item in the drag buffer.
bool LibraryWindow::LbGrid_DragRow(QMimeData& data, int32_t row) {
    int32_t k = 0;
    const PresetRef item = rowItem(row, &k);
    Clipboards::clearDrag();
    if (!item || !Clipboards::dragPreset(item)) return false;
    dragPosition = k;
    data.setData(kDragFormat, kDragText);
    dragData_ = &data;
    return true;
}

// A drop of the window's own drag on the name label of another category moves
// the selected presets there.
void LibraryWindow::CatN_DropObject(int32_t index, const QMimeData& data, int32_t action) {
    (void)action;
    if (Clipboards::draggedPresets().empty() || dragData_ != &data) return;
    if (!data.hasFormat(kDragFormat) || data.data(kDragFormat) != kDragText) return;
    const int32_t target = index;
    if (!validCategory(target) || target == Selection::currentCategory()) return;
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty()) return;

    int32_t notAdded = 0;
    if (rows.size() == 1) {
        // The dragged row's item, as the drag buffer holds it.
        const PresetRef copy = Clipboards::draggedPresets()[0];
        if (copy) copy->Category = target;
        const bool filed = addCounting(copy, target, notAdded);
        Clipboards::clearDrag();
        if (filed) Library::removeFromCategory(dragPosition, Selection::currentCategory());
        Library::showCategory(Selection::currentCategory());
    } else {
        std::vector<int32_t> moved;
        for (int32_t row : rows) {
            int32_t n = 0;
            const PresetRef item = rowItem(row, &n);
            Clipboards::clearDrag();
            if (!item || !Clipboards::dragPreset(item)) continue;
            const PresetRef copy = Clipboards::draggedPresets()[0];
            copy->Category = target;
            if (fileCounting(copy, target, notAdded)) moved.push_back(n);
        }
        // The target is shown once for the whole drop, as by the move: the
        // main window may show that category, and filling it again for every
        // preset would hold the program for as long as rows times items.
        LibraryView::get()->showCategoryCount(target, Library::countLabel(target));
        Library::tellCategoryChanged(target);
        removeItems(moved);
    }
    Library::tellCategoryFull(target, notAdded);
}

// A drop on the list changes nothing.
void LibraryWindow::LbGrid_DropObject(const QMimeData& data, int32_t action) {
    (void)data;
    (void)action;
}

// ---- Menu bar ----

QAction* LibraryWindow::menuItem(const QString& name) const { return bar_ ? bar_->item(name) : nullptr; }

void LibraryWindow::AddMenuHandlers() {
    const struct {
        const char* name;
        bool (LibraryWindow::*command)();
    } commands[] = {
        {"FileNewLibrary", &LibraryWindow::FileNewLibrary_Action},
        {"FileSaveLibraryFile", &LibraryWindow::FileSaveLibraryFile_Action},
        {"FileLoadFromUserBankData", &LibraryWindow::FileLoadFromUserBankData_Action},
        {"FileExit", &LibraryWindow::FileExit_Action},
        {"FileLoadLibraryFile", &LibraryWindow::FileLoadLibraryFile_Action},
        {"EditPaste", &LibraryWindow::EditPaste_Action},
        {"EditCut", &LibraryWindow::EditCut_Action},
        {"EditDelete", &LibraryWindow::EditDelete_Action},
        {"EditRename", &LibraryWindow::EditRename_Action},
        {"EditRenameCategory", &LibraryWindow::EditRenameCategory_Action},
        {"EditCopyPresetOnly", &LibraryWindow::EditCopyPresetOnly_Action},
        {"HelpEditorWebPage", &LibraryWindow::HelpEditorWebPage_Action},
        {"EditSelectAll", &LibraryWindow::EditSelectAll_Action},
        {"MnuCopy", &LibraryWindow::MnuCopy_Action},
    };
    for (const auto& c : commands)
        if (QAction* item = menuItem(c.name))
            connect(item, &QAction::triggered, this, [this, fn = c.command] { (this->*fn)(); });
    // No command is bound to it: it offers nothing.
    if (QAction* drumBeat = EditCopyDrumBeatOnly()) drumBeat->setEnabled(false);
}

bool LibraryWindow::FileNewLibrary_Action() {
    KeysSuspended keysOff;
    Library::startNewLibrary();
    return false;
}

bool LibraryWindow::FileSaveLibraryFile_Action() {
    KeysSuspended keysOff;
    runSaveCommand();
    return false;
}

bool LibraryWindow::FileLoadFromUserBankData_Action() {
    loadFromUserBank();
    return false;
}

bool LibraryWindow::FileExit_Action() {
    hide();
    return false;
}

bool LibraryWindow::FileLoadLibraryFile_Action() {
    KeysSuspended keysOff;
    Library::openLibraryFile();
    return false;
}

bool LibraryWindow::EditPaste_Action() {
    pasteClipboard();
    return false;
}

bool LibraryWindow::EditCut_Action() {
    copySelection();
    deleteSelection();
    return false;
}

bool LibraryWindow::EditDelete_Action() {
    deleteSelection();
    return false;
}

bool LibraryWindow::EditRename_Action() {
    LbGrid_DblClick(1);
    return false;
}

bool LibraryWindow::EditRenameCategory_Action() {
    CatN_DblClick(Selection::currentCategory());
    return false;
}

bool LibraryWindow::EditCopyPresetOnly_Action() {
    copyPresetOnly();
    return false;
}

bool LibraryWindow::HelpEditorWebPage_Action() {
    WebPages::Open(WebPages::kEditorPage);
    return false;
}

bool LibraryWindow::EditSelectAll_Action() { return false; }

bool LibraryWindow::MnuCopy_Action() {
    copySelection();
    return false;
}

// A copy of each of the 100 user presets, data and name as the bank holds
// them, goes to the end of the current category, as far as it has room.
void LibraryWindow::loadFromUserBank() {
    const int32_t cat = Selection::currentCategory();
    if (!validCategory(cat)) return;
    LbGrid->setVisible(false);
    int32_t notAdded = 0;
    for (int i = 0; i < 100; ++i) fileCounting(UnitData::presetBanks()[Bank::User][std::size_t(i)], cat, notAdded);
    Library::showCategory(cat);
    LbGrid->setVisible(true);
    Library::tellCategoryFull(cat, notAdded);
}

// The preset of the first selected row becomes the preset clipboard, for the
// main window's paste commands; nothing of the library changes.
void LibraryWindow::copyPresetOnly() {
    if (LbGrid->rowCount() == 0) return;
    const PresetRef item = rowItem(LbGrid->ListIndex());
    if (!item) return;
    auto preset = newPresetRecord();
    preset->Data = item->Data;
    preset->Name = item->Name;
    Clipboards::copyPreset(preset);
}
