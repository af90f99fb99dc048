// The library window's category labels, the list of the current category (its
// painting, selection and Auto Send), the renaming of a preset and of a
// category, the drag mode switches and the push buttons.
#include "library/LibraryWindow.h"

#include "controls/EditField.h"
#include "controls/ListBox.h"
#include "core/CategoryNames.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/ComputerKeys.h"
#include "editor/KeysSuspended.h"
#include "editor/MainCommands.h"
#include "library/LibraryQt.h"
#include "library/LibraryWindowControls.h"
#include "midi/EchoGuard.h"
#include "protocol/PendingRequests.h"
#include "protocol/RenameDialog.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitWrites.h"

#include <QCheckBox>
#include <QPainter>

namespace {

// The flavour under which library rows are dragged.
const QString kDragFormat = QStringLiteral("Panel");

const QColor kHover(0x00, 0x00, 0x80);
const QColor kText(0x00, 0x00, 0x00);
const QColor kListText(0x00, 0xFF, 0x80);
const QColor kListBack(0x00, 0x00, 0x00);

// A category name is one line of the settings file.
QString oneLine(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

}  // namespace

PresetRef LibraryWindow::rowItem(int32_t row, int32_t* n) const {
    if (row < 0 || row >= LbGrid->rowCount()) return nullptr;
    const int32_t cat = Selection::currentCategory();
    if (cat < 0 || cat >= Library::kCategories) return nullptr;
    bool ok = false;
    const int32_t index = LbGrid->Cell(row, 2).toInt(&ok);
    if (!ok || index < 0 || index >= Library::categorySizes()[std::size_t(cat)]) return nullptr;
    if (n) *n = index;
    return Library::categoryItems()[std::size_t(cat)][std::size_t(index)];
}

// ---- Category labels ----

void LibraryWindow::CatN_MouseExit(int32_t index) { CatN[std::size_t(index)]->setTextColour(kText); }

void LibraryWindow::CatN_MouseEnter(int32_t index) { CatN[std::size_t(index)]->setTextColour(kHover); }

void LibraryWindow::CatN_Open(int32_t index) { CatN[std::size_t(index)]->AcceptRawDataDrop(kDragFormat); }

// ---- The list ----

void LibraryWindow::LbGrid_Open() { LbGrid->AcceptRawDataDrop(kDragFormat); }

void LibraryWindow::LbGrid_DoubleClick() { LbGrid_DblClick(1); }

// Green text on black; the row at the selection index in black on the
// highlight, further selected rows keep their green.
bool LibraryWindow::LbGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == LbGrid->ListIndex() ? kText : kListText);
    return false;
}

bool LibraryWindow::LbGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column) {
    (void)row;
    (void)column;
    g.fillRect(g.clipBoundingRect(), kListBack);
    return false;
}

void LibraryWindow::LbGrid_Change() {
    if (EchoGuard::isSet()) return;
    const int row = LbGrid->ListIndex();
    if (row < 0 || LbGrid->rowCount() == 0) return;
    handleSelectedRow(row);
}

// With "Auto Send" ticked the chosen preset goes into the unit's edit buffer
// and onto the main window: a copy of its Data and Name, never the item.
void LibraryWindow::handleSelectedRow(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) return;
    const PresetRef item = rowItem(row);
    if (!item || !AutoL->isChecked() || item->Data.empty()) return;
    auto preset = newPresetRecord();
    preset->Data = item->Data;
    preset->Name = item->Name;
    UnitData::setEditBufferPreset(preset);
    UnitWrites::sendEditPreset(UnitData::editBufferPreset());
}

// ---- Renaming a preset ----

void LibraryWindow::LbGrid_DblClick(int32_t mode) {
    if (LbGrid->rowCount() == 0) return;
    const int row = LbGrid->ListIndex();
    if (row < 0 || mode != 1) return;
    int32_t n = 0;
    const PresetRef item = rowItem(row, &n);
    if (!item) return;
    RenameDialog* dialog = RenameDialog::get();
    if (!dialog) return;
    LbGrid->setEnabled(false);
    dialog->showFor(item->Name, RenameKind::LibraryPreset, Bank::User, n);
    // However the dialog ended, the list takes input again.
    LbGrid->setEnabled(true);
}

// ---- Renaming a category in place ----

bool LibraryWindow::CatArr_MouseDown(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return true;
}

void LibraryWindow::CatArr_MouseUp(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    CatN_DblClick(Selection::currentCategory());
}

// The field covers the label of category index and starts with its caption;
// putting the caption there renames nothing.
void LibraryWindow::CatN_DblClick(int32_t index) {
    if (index < 0 || index >= Library::kCategories) return;
    if (!RenTxT->isHidden() && renameMode == 2) RenTxT->hide();
    const LibraryWindowControls::CatN* label = CatN[std::size_t(index)];
    RenTxT->setGeometry(label->x(), label->y(), label->width(), RenTxT->height());
    renameMode = 2;
    renamedCategory = Selection::currentCategory();
    fillingRenTxT_ = true;
    RenTxT->setText(label->text().trimmed());
    fillingRenTxT_ = false;
    RenTxT->show();
    RenTxT->setFocus();
}

// The name follows every change of the text; line breaks (pasted ones) are
// left out.
void LibraryWindow::RenTxT_TextChange() {
    if (fillingRenTxT_ || renameMode != 2) return;
    if (renamedCategory < 0 || renamedCategory >= Library::kCategories) return;
    const QString text = RenTxT->text();
    const QString name = oneLine(text);
    CategoryNames::rename(renamedCategory, name.toLatin1().toStdString());
    CatN[std::size_t(renamedCategory)]->setText(name);
    Library::tellCategoryChanged(renamedCategory);
    if (name != text) {
        const int cursor = int(oneLine(text.left(RenTxT->cursorPosition())).size());
        fillingRenTxT_ = true;
        RenTxT->setText(name);
        RenTxT->setCursorPosition(cursor);
        fillingRenTxT_ = false;
    }
}

bool LibraryWindow::RenTxT_KeyDown(const std::string& key) {
    if (key == "\r") RenTxT->hide();
    return false;
}

void LibraryWindow::AutoL_Action() { RenTxT->hide(); }

// ---- Drag mode ----

void LibraryWindow::RadioButton1_Action(int32_t index) {
    (void)index;
    LibraryWindowControls::RadioButton1* dragAndDrop = RadioButton1[0];
    LbGrid->setRowDragging(dragAndDrop && dragAndDrop->isChecked());
}

// ---- Push buttons ----

void LibraryWindow::PushBB_Action(int32_t index) {
    KeysSuspended keysOff;
    switch (index) {
    case 5:
        Library::openLibraryFile();
        break;
    case 6:
        if (Library::checkNotEmpty()) runSaveCommand();
        break;
    case 7: Library::startNewLibrary(); break;
    case 8:
        PendingRequests::requestLibraryAdd();
        UnitLink::awaitAnswer(UnitLink::EditCommand::AddCurrent);
        MainCommands::requestCurrentPreset();
        break;
    default: break;
    }
}

void LibraryWindow::runSaveCommand() { Library::saveLibrary(); }
