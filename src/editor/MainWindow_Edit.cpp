// The main window's parameter editing (knobs, value texts, switches, the drum
// send LEDs, the arrow keys, the transparency button) and its preset list with
// the bank and library views.
#include "editor/LMain.h"

#include "controls/ButtonClass.h"
#include "controls/ListBox.h"
#include "controls/ParamLib.h"
#include "controls/Parameter.h"
#include "controls/ParameterSW.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/Selector.h"
#include "controls/StaticText.h"
#include "core/A____A.h"
#include "core/L_File_load.h"
#include "core/Vorn_Lib_Module.h"
#include "core/WindowAccess.h"
#include "editor/Menus_Module.h"
#include "editor/TransWin.h"
#include "library/Lbank.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/RenameX.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/ZZZZZQt.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>

using WindowControls::TimerMode;

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A menu item shows its text as it is: an ampersand is no mnemonic here.
QString itemText(const QString& text) {
    QString t = text;
    return t.replace('&', "&&");
}

// A stored name without its leading and trailing blanks.
std::string trimmed(const std::string& name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string nameOf(const ProgRef& prog) { return prog ? prog->Name : std::string(); }

QString numbered(const char* format, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, n);
    return QString::fromLatin1(buf);
}

// The parameter controls the arrow keys step: the knobs.
constexpr std::array<int, 17> kParCKnobs = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 19, 20, 21, 22};
constexpr std::array<int, 3> kParMKnobs = {2, 7, 11};
// The value texts whose ShowMenu opens the value pop-up.
constexpr std::array<int, 4> kParCLists = {0, 4, 13, 17};
constexpr std::array<int, 6> kParMLists = {3, 4, 5, 6, 10, 12};

template <std::size_t N> bool among(const std::array<int, N>& set, int i) {
    return std::find(set.begin(), set.end(), i) != set.end();
}

// The unit's edit buffer becomes a copy of a stored preset's data (its name
// is the one inside the data), shown at once.
void sendIntoEditBuffer(const ProgRef& stored) {
    auto edit = newProg();
    edit->Data = stored->Data;
    A____A::VORN_PED = edit;
    ZZZZZ::Send_Edit_Preset(edit);
}

}  // namespace

// ---------------------------------------------------------------- parameter editing

// The platform asks a parameter control to paint: it redraws itself from its
// stored state.
void LMain::ParC_Paint(int index) {
    if (Parameter* c = ParC[index]) c->Repaint();
}

void LMain::ParC_ShowMenu(int index) {
    if (!among(kParCLists, index)) return;
    A____A::ListTag = index;
    if (Selector* s = Selector::get()) s->ShowMePR();
}

// A user's edit of preset parameter `index`: stored and sent at once. An
// effect-type change asks the unit for the whole preset a moment later (the
// unit sets the effect's knobs for the new type); a delay change is followed
// by the switch word of the four effect blocks.
void LMain::ParC_ValueChanged(int index) {
    Parameter* c = ParC[index];
    if (!c || A____A::GONOT) return;
    A____A::ValTab = c->Value;
    Cube_Param_Module::SENDVORNPAR(index, c->Value);
    if (index == 4)
        WindowControls::setMode(TimerReqD, TimerMode::Single);
    else if (index == 8 || index == 9 || index == 10)
        Cube_Param_Module::SetFXSwitch();
}

// The mouse over a parameter control: the arrow keys now step it.
void LMain::ParC_MouseEnter(int index) {
    ActCnt = index;
    ArrowK->setFocus();
}

void LMain::ParM_Paint(int index) {
    if (ParameterM* c = ParM[index]) c->Repaint();
}

void LMain::ParM_ValueChanged(int index) {
    ParameterM* c = ParM[index];
    if (!c || A____A::GONOT) return;
    A____A::ValTab = c->Value;
    Cube_Param_Module::SENDVORNMAIN(index, c->Value);
}

void LMain::ParM_ShowMenu(int index) {
    if (!among(kParMLists, index)) return;
    A____A::ListTag = index;
    if (Selector* s = Selector::get()) s->ShowMeGL();
}

void LMain::ParM_MouseEnter(int index) {
    ActCnt = 100 + index;
    ArrowK->setFocus();
}

// The four switches are one parameter: any of them sends the whole word.
void LMain::ParFX_ValueChanged(int index) {
    (void)index;
    Cube_Param_Module::SetFXSwitch();
}

void LMain::ParFX_Paint(int index) {
    if (ParameterSW* s = ParFX[index]) s->Repaint();
}

// The pressed look of a drum send LED: its face one pixel lower and to the
// right (the window's backdrop where it rested), framed light grey with a
// black edge at the top and left. Keeps the press, so that the release
// arrives.
bool LMain::ParLedQ_MouseDown(int index, int x, int y) {
    (void)x;
    (void)y;
    PictureCanvas* led = ParLedQ[index];
    if (!led) return true;
    const int w = led->width(), h = led->height();
    QPainter g(&led->Graphics());
    if (const Pictures::Picture back = Pictures::kcback()) g.drawImage(QPoint(0, 0), *back, led->geometry());
    if (const Pictures::Picture& face = led->Backdrop()) g.drawImage(QPoint(1, 1), *face);
    g.setPen(QColor(0xBF, 0xBF, 0xBF));
    g.drawRect(0, 0, w - 1, h - 1);
    g.setPen(Qt::black);
    g.drawLine(0, 0, 0, h);
    g.drawLine(0, 0, w, 0);
    return true;
}

// Released anywhere: the plain face again, and the drum send jumps to the
// lowest value of the LED's band (0, 100 or 200), which also lights it.
void LMain::ParLedQ_MouseUp(int index, int x, int y) {
    (void)x;
    (void)y;
    if (PictureCanvas* led = ParLedQ[index]) led->setBackdrop(led->Backdrop());
    Cube_Param_Module::SENDVORNPAR(11, 100 * index);
}

// The Up and Down keys reach the hidden list ArrowK, which rests on its row
// "0": Up moves to "1", Down to "-1". That step goes to the knob the mouse
// entered last, and the list goes back to its resting row. The list selects
// the key's row once more after this event, so it goes back only when it has
// done with the key; going back raises no change.
void LMain::ArrowK_Change() {
    const int row = ArrowK->ListIndex();
    if (row == 1 || row == -1) return;
    const int step = ArrowK->Cell(row, 0).toInt();
    if (among(kParCKnobs, ActCnt)) {
        if (Parameter* c = ParC[ActCnt]) c->Increment(step);
    } else if (among(kParMKnobs, ActCnt - 100)) {
        if (ParameterM* m = ParM[ActCnt - 100]) m->Increment(step);
    }
    QTimer::singleShot(0, ArrowK, [list = ArrowK] {
        const QSignalBlocker resting(list);
        list->selectRow(1);
    });
}

bool LMain::ChangeTrans11_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    TransWin::ShowMe(this, 5);
    return false;
}

// ---------------------------------------------------------------- preset list and bank views

// A right click on a user-bank row offers to copy that preset, to paste and
// write the preset clipboard there, and to send the preset into the edit
// buffer. The click goes on to the list, which selects the row.
bool LMain::PrGrid_CellClick(int row, int column, int x, int y) {
    if (!CatText->isHidden()) return false;
    if (!PrGrid->IsContextualClick() || A____A::Cur_PBN != 0 || row < 0 || row > 99) return false;
    popBank = 0;
    popProg = row;
    const std::string name = trimmed(nameOf(A____A::VORN_PRG[std::size_t(popBank)][std::size_t(popProg)]));
    PopMenuBank->clear();
    PopMenuBank->addAction(itemText(latin1("Copy " + name)));
    PopMenuBank->addAction(isFull(A____A::COPY_PRG) ? itemText(latin1("Paste + Write " + trimmed(A____A::COPY_PRG->Name)))
                                                    : QString());
    PopMenuBank->addAction(itemText(latin1("Send " + name + " to the Edit Buffer")));
    const QRect cell = PrGrid->visualRect(PrGrid->model()->index(row, column));
    PopMenuBank->popup(PrGrid->viewport()->mapToGlobal(cell.topLeft() + QPoint(x, y)));
    return false;
}

// The list never sorts.
bool LMain::PrGrid_HeaderPressed(int column) {
    (void)column;
    return true;
}

// Cyan names on black; the selected row's text black on the list's highlight.
bool LMain::PrGrid_CellTextPaint(QPainter& g, int row, int column, int x, int y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == PrGrid->ListIndex() ? QColor(0, 0, 0) : QColor(0, 255, 255));
    return false;
}

bool LMain::PrGrid_CellBackgroundPaint(QPainter& g, int row, int column) {
    (void)row;
    (void)column;
    g.fillRect(g.clipBoundingRect(), Qt::black);
    return false;
}

// A row chosen: in a bank view that preset becomes the unit's current one; in
// the library view the item is sent into the unit's edit buffer. Nothing while
// received values are being shown.
void LMain::PrGrid_Change() {
    if (A____A::GONOT) return;
    ButtonCM[3]->Reset();
    const int row = PrGrid->ListIndex();
    if (PrGrid->rowCount() == 0 || row < 0) return;
    if (CatText->isHidden()) {
        Prog_Change(row);
        return;
    }
    // A row stands for whatever item holds its place now; a place emptied
    // since the list was filled sends nothing and leaves the edit buffer.
    const int cat = CatText->Value;
    if (cat < 0 || cat >= Vorn_Lib_Module::kCategories || row >= Vorn_Lib_Module::LIB_SIZE[std::size_t(cat)]) return;
    const ProgRef& item = Vorn_Lib_Module::VORN_LIB[std::size_t(cat)][std::size_t(row)];
    if (!item) return;
    sendIntoEditBuffer(item);
}

// Renames the selected preset of the bank shown, in memory only.
void LMain::PrGrid_DoubleClick() {
    if (!CatText->isHidden()) return;
    const int row = PrGrid->ListIndex();
    const int bank = A____A::Cur_PBN;
    if (row < 0 || row > 99 || bank < 0 || bank > 1) return;
    if (RenameX* dialog = RenameX::get())
        dialog->ShowMe(nameOf(A____A::VORN_PRG[std::size_t(bank)][std::size_t(row)]), "KC", bank, row);
}

// The pointer over the list: the arrow keys step no parameter.
void LMain::PrGrid_MouseEnter() { ActCnt = 0; }

void LMain::PopMenuBank_Action(const QString& item) {
    if (item.startsWith('C'))
        Menus_Module::Lmenu_mnuPopCopy_Click();
    else if (item.startsWith('P'))
        Menus_Module::Lmenu_mnuPopPaste_Click();
    else if (item.startsWith('S'))
        Menus_Module::Lmenu_mnuPopSend_Click();
}

// The caption of the narrow check box ticks it.
bool LMain::UseLoadCap_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    UseLoad->setChecked(!UseLoad->isChecked());
    return false;
}

// The 32 categories, "n. name", under the selector. Built whole before
// anything else runs.
void LMain::CatText_ShowMenu() {
    CatMenu->clear();
    for (int i = 0; i < Vorn_Lib_Module::kCategories; ++i)
        CatMenu->addAction(QString::number(i) + ". " + itemText(latin1(A____A::CatLabel[std::size_t(i)])));
    CatMenu->popup(CatText->mapToGlobal(QPoint(0, CatText->height())));
}

// The category is the number the item begins with ("7. ..." or "12. ...").
// Choosing the one shown changes nothing.
void LMain::CatMenu_Action(const QString& item) {
    int n = 0;
    for (const QChar ch : item.left(2)) {
        if (!ch.isDigit()) break;
        n = n * 10 + ch.digitValue();
    }
    if (n >= 0 && n < Vorn_Lib_Module::kCategories) CatText->SetValue(n);
}

// The library view shows another category.
void LMain::CatText_ValueChanged() { fillLibrary(); }

// One row per item of the category, numbered from "000". Filled in one pass,
// so that no dump, timer or wheel step meets a half-built list, and without
// raising the list's selection change; no row is selected afterwards.
void LMain::fillLibrary() {
    const QSignalBlocker quiet(PrGrid);
    PrGrid->DeleteAllRows();
    PrGrid->setColumnCount(3);
    PrGrid->setColumnWidths("40,200,0");
    libRows_.clear();
    const int cat = CatText->Value;
    if (cat < 0 || cat >= Vorn_Lib_Module::kCategories) return;
    const int count = std::clamp(Vorn_Lib_Module::LIB_SIZE[std::size_t(cat)], 0, Vorn_Lib_Module::kItemsPerCategory);
    const auto& items = Vorn_Lib_Module::VORN_LIB[std::size_t(cat)];
    libRows_.assign(items.begin(), items.begin() + count);
    PrGrid->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        PrGrid->setCell(i, 0, numbered("%03d", i));
        PrGrid->setCell(i, 1, latin1(nameOf(libRows_[std::size_t(i)])));
    }
}

// The library changed: the category shown is named and filled again. The
// selected row follows its item to its new place, and goes when the item
// left the category; nothing is sent, as the unit's edit buffer still holds
// it.
void LMain::libraryCategoryChanged(int32_t cat) {
    if (CatText->isHidden() || (cat != -1 && cat != CatText->Value)) return;
    const int row = PrGrid->ListIndex();
    const ProgRef selected = row >= 0 && std::size_t(row) < libRows_.size() ? libRows_[std::size_t(row)] : nullptr;
    const int top = PrGrid->verticalScrollBar()->value();
    {
        // The selector names the category anew (it may have been renamed).
        const QSignalBlocker quiet(CatText);
        CatText->mValue = -1;
        CatText->SetValue(CatText->Value);
    }
    fillLibrary();
    const auto at = selected ? std::find(libRows_.begin(), libRows_.end(), selected) : libRows_.end();
    if (at != libRows_.end()) {
        const QSignalBlocker quiet(PrGrid);
        PrGrid->selectRow(int(at - libRows_.begin()));
    }
    PrGrid->verticalScrollBar()->setValue(top);
}

// "User", "Factory", "Library". Every press ends the once-a-second polling.
// The first Library press reads the automatic library file (once a run,
// whichever comes first, this or the library window); pressed while the
// library view is shown, it brings up the library window.
void LMain::PushB_Action(int index) {
    ButtonCM[3]->Reset();
    if (index == 0 || index == 1) {
        BankLab_Click(index);
        UseLoad->show();
        UseLoadCap->show();
        CatText->hide();
    } else if (index == 2) {
        if (!L_File_load::PreloadLibDone) Vorn_Lib_Module::LoadAutomaticLibraryOnce();
        if (CatText->isHidden()) {
            UseLoad->hide();
            UseLoadCap->hide();
            CatText->show();
            // Drawn anew, which announces the category and fills the list.
            CatText->mValue = -1;
            CatText->SetValue(CatText->Value);
        } else {
            WindowAccess::bringToFront(Lbank::get());
        }
    }
}

// Fills the list with bank 0 (user) or 1 (factory), then makes preset Cur_PST
// of that bank current.
void LMain::BankLab_Click(int bank) {
    if (bank != 0 && bank != 1) return;
    fillBank(bank);
    Prog_Change(A____A::Cur_PST);
}

// The 100 presets of a bank, "U-00" or "F-00" on, with the bank's number in the
// hidden third column. Filled in one pass with the list hidden, and without
// raising the list's selection change; no row is selected afterwards.
void LMain::fillBank(int bank) {
    const QSignalBlocker quiet(PrGrid);
    PrGrid->setVisible(false);
    PrGrid->DeleteAllRows();
    PrGrid->setColumnCount(3);
    PrGrid->setColumnWidths("40,200,0");
    PrGrid->setRowCount(100);
    A____A::Cur_PBN = bank;
    const char* format = bank == 0 ? "U-%02d" : "F-%02d";
    for (int i = 0; i < 100; ++i) {
        PrGrid->setCell(i, 1, latin1(nameOf(A____A::VORN_PRG[std::size_t(bank)][std::size_t(i)])));
        PrGrid->setCell(i, 0, numbered(format, i));
        PrGrid->setCell(i, 2, bank == 0 ? "0" : "1");
    }
    PrGrid->setVisible(true);
}

// Makes preset `index` of the bank shown current on the unit (select, then ask
// for its edit buffer 150 ms later), or, with "Use Loaded Presets" ticked,
// sends the stored preset into the unit's edit buffer and shows it at once;
// the unit's current preset number then stays.
void LMain::Prog_Change(int index) {
    const int bank = A____A::Cur_PBN;
    if (index < 0 || index > 99 || A____A::GONOT || bank < 0 || bank > 1) return;
    if (UseLoad->isChecked()) {
        if (const ProgRef& stored = A____A::VORN_PRG[std::size_t(bank)][std::size_t(index)]) sendIntoEditBuffer(stored);
        return;
    }
    A____A::Cur_PST = index;
    CurPNo->setText(numbered(bank == 0 ? "U-%02d" : "F-%02d", index));
    // The select message numbers the banks the other way round: 1 user, 0 factory.
    VORN_MIDI_Module::Select_User_Preset(bank == 0 ? 1 : 0, index);
    WindowControls::setMode(ReqTimer, TimerMode::Single);
}
