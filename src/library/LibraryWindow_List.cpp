// The library window's category labels, the list of the current category (its
// painting, selection and Auto Send), the renaming of a preset and of a
// category, the drag mode switches and the push buttons.
#include "library/Lbank.h"

#include "controls/EditField.h"
#include "controls/ListBox.h"
#include "core/A____A.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Vorn_Lib_Module.h"
#include "editor/KeysSuspended.h"
#include "editor/Menus_Module.h"
#include "editor/Vorn_FunctionsQt.h"
#include "library/LbankControls.h"
#include "library/Vorn_Lib_ModuleQt.h"
#include "protocol/RenameX.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/ZZZZZQt.h"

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

ProgRef Lbank::rowItem(int32_t row, int32_t* n) const {
    if (row < 0 || row >= LbGrid->rowCount()) return nullptr;
    const int32_t cat = A____A::Cur_Cat;
    if (cat < 0 || cat >= Vorn_Lib_Module::kCategories) return nullptr;
    bool ok = false;
    const int32_t index = LbGrid->Cell(row, 2).toInt(&ok);
    if (!ok || index < 0 || index >= Vorn_Lib_Module::LIB_SIZE[std::size_t(cat)]) return nullptr;
    if (n) *n = index;
    return Vorn_Lib_Module::VORN_LIB[std::size_t(cat)][std::size_t(index)];
}

// ---- Category labels ----

void Lbank::CatN_MouseExit(int32_t index) { CatN[std::size_t(index)]->setTextColour(kText); }

void Lbank::CatN_MouseEnter(int32_t index) { CatN[std::size_t(index)]->setTextColour(kHover); }

void Lbank::CatN_Open(int32_t index) { CatN[std::size_t(index)]->AcceptRawDataDrop(kDragFormat); }

// ---- The list ----

void Lbank::LbGrid_Open() { LbGrid->AcceptRawDataDrop(kDragFormat); }

void Lbank::LbGrid_DoubleClick() { LbGrid_DblClick(1); }

// Green text on black; the row at the selection index in black on the
// highlight, further selected rows keep their green.
bool Lbank::LbGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == LbGrid->ListIndex() ? kText : kListText);
    return false;
}

bool Lbank::LbGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column) {
    (void)row;
    (void)column;
    g.fillRect(g.clipBoundingRect(), kListBack);
    return false;
}

void Lbank::LbGrid_Change() {
    if (A____A::GONOT) return;
    const int row = LbGrid->ListIndex();
    if (row < 0 || LbGrid->rowCount() == 0) return;
    Change_LibSelection(row);
}

// With "Auto Send" ticked the chosen preset goes into the unit's edit buffer
// and onto the main window: a copy of its Data and Name, never the item.
void Lbank::Change_LibSelection(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) return;
    const ProgRef item = rowItem(row);
    if (!item || !AutoL->isChecked() || item->Data.empty()) return;
    auto ped = newProg();
    ped->Data = item->Data;
    ped->Name = item->Name;
    A____A::VORN_PED = ped;
    ZZZZZ::Send_Edit_Preset(A____A::VORN_PED);
}

// ---- Renaming a preset ----

void Lbank::LbGrid_DblClick(int32_t mode) {
    if (LbGrid->rowCount() == 0) return;
    const int row = LbGrid->ListIndex();
    if (row < 0 || mode != 1) return;
    int32_t n = 0;
    const ProgRef item = rowItem(row, &n);
    if (!item) return;
    RenameX* dialog = RenameX::get();
    if (!dialog) return;
    LbGrid->setEnabled(false);
    dialog->ShowMe(item->Name, "LBP", 0, n);
    // However the dialog ended, the list takes input again.
    LbGrid->setEnabled(true);
}

// ---- Renaming a category in place ----

bool Lbank::CatArr_MouseDown(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return true;
}

void Lbank::CatArr_MouseUp(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    CatN_DblClick(A____A::Cur_Cat);
}

// The field covers the label of category index and starts with its caption;
// putting the caption there renames nothing.
void Lbank::CatN_DblClick(int32_t index) {
    if (index < 0 || index >= Vorn_Lib_Module::kCategories) return;
    if (!RenTxT->isHidden() && RenTxTType == 2) RenTxT->hide();
    const LbankControls::CatN* label = CatN[std::size_t(index)];
    RenTxT->setGeometry(label->x(), label->y(), label->width(), RenTxT->height());
    RenTxTType = 2;
    RenTxTNo = A____A::Cur_Cat;
    fillingRenTxT_ = true;
    RenTxT->setText(label->text().trimmed());
    fillingRenTxT_ = false;
    RenTxT->show();
    RenTxT->setFocus();
}

// The name follows every change of the text; line breaks (pasted ones) are
// left out.
void Lbank::RenTxT_TextChange() {
    if (fillingRenTxT_ || RenTxTType != 2) return;
    if (RenTxTNo < 0 || RenTxTNo >= Vorn_Lib_Module::kCategories) return;
    const QString text = RenTxT->text();
    const QString name = oneLine(text);
    A____A::CatLabel[std::size_t(RenTxTNo)] = name.toLatin1().toStdString();
    CatN[std::size_t(RenTxTNo)]->setText(name);
    Vorn_Lib_Module::Libra_Changed(RenTxTNo);
    if (name != text) {
        const int cursor = int(oneLine(text.left(RenTxT->cursorPosition())).size());
        fillingRenTxT_ = true;
        RenTxT->setText(name);
        RenTxT->setCursorPosition(cursor);
        fillingRenTxT_ = false;
    }
}

bool Lbank::RenTxT_KeyDown(const std::string& key) {
    if (key == "\r") RenTxT->hide();
    return false;
}

void Lbank::AutoL_Action() { RenTxT->hide(); }

// ---- Drag mode ----

void Lbank::RadioButton1_Action(int32_t index) {
    (void)index;
    LbankControls::RadioButton1* dragAndDrop = RadioButton1[0];
    LbGrid->setRowDragging(dragAndDrop && dragAndDrop->isChecked());
}

// ---- Push buttons ----

void Lbank::PushBB_Action(int32_t index) {
    KeysSuspended keysOff;
    switch (index) {
    case 5:
        VTQ_FileM_Module::Set_FileDial(5, "");
        Vorn_Lib_Module::Load_VornLib_As();
        break;
    case 6:
        if (Vorn_Lib_Module::Libra_CheckYes()) mnuLibSave_Click();
        break;
    case 7: Vorn_Lib_Module::Libra_NewLibrary(); break;
    case 8:
        A____A::ADD_TO_LIB_ON = true;
        VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::AddCurrent);
        Menus_Module::Lmenu_mnuRecC_Click();
        break;
    default: break;
    }
}

void Lbank::mnuLibSave_Click() { Vorn_Lib_Module::Libra_SaveLibrary(); }
