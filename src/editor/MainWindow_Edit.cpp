// The main window's parameter editing (knobs, value texts, switches, the drum
// send LEDs, the arrow keys, the transparency button) and its preset list with
// the bank and library views.
#include "editor/MainWindow.h"

#include "controls/CategorySelector.h"
#include "controls/EffectSwitch.h"
#include "controls/ListBox.h"
#include "controls/MenuCommand.h"
#include "controls/Parameter.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "controls/ValuePopup.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/WindowAccess.h"
#include "editor/MainCommands.h"
#include "editor/TransparencyPopup.h"
#include "library/LibraryWindow.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "protocol/RenameDialog.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitWrites.h"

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

std::string nameOf(const PresetRef& preset) { return preset ? preset->Name : std::string(); }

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
void sendIntoEditBuffer(const PresetRef& stored) {
    auto edit = newPresetRecord();
    edit->Data = stored->Data;
    UnitData::setEditBufferPreset(edit);
    UnitWrites::sendEditPreset(edit);
}

}  // namespace

// ---------------------------------------------------------------- parameter editing

// The platform asks a parameter control to paint: it redraws itself from its
// stored state.
void MainWindow::ParC_Paint(int index) {
    if (Parameter* c = ParC[index]) c->Repaint();
}

void MainWindow::ParC_ShowMenu(int index) {
    if (!among(kParCLists, index)) return;
    if (ValuePopup* s = ValuePopup::get()) s->showPresetList(index);
}

// A user's edit of preset parameter `index`: stored and sent at once. An
// effect-type change asks the unit for the whole preset a moment later (the
// unit sets the effect's knobs for the new type); a delay change is followed
// by the switch word of the four effect blocks.
void MainWindow::ParC_ValueChanged(int index) {
    Parameter* c = ParC[index];
    if (!c || EchoGuard::isSet()) return;
    lastSentValue = c->Value;
    ParameterChange::sendPresetParameter(index, c->Value);
    if (index == 4)
        WindowControls::setMode(TimerReqD, TimerMode::Single);
    else if (index == 8 || index == 9 || index == 10)
        ParameterChange::setEffectSwitches();
}

// The mouse over a parameter control: the arrow keys now step it.
void MainWindow::ParC_MouseEnter(int index) {
    activeControl = index;
    ArrowK->setFocus();
}

void MainWindow::ParM_Paint(int index) {
    if (GlobalParameter* c = ParM[index]) c->Repaint();
}

void MainWindow::ParM_ValueChanged(int index) {
    GlobalParameter* c = ParM[index];
    if (!c || EchoGuard::isSet()) return;
    lastSentValue = c->Value;
    ParameterChange::sendGlobalSetting(index, c->Value);
}

void MainWindow::ParM_ShowMenu(int index) {
    if (!among(kParMLists, index)) return;
    if (ValuePopup* s = ValuePopup::get()) s->showGlobalList(index);
}

void MainWindow::ParM_MouseEnter(int index) {
    activeControl = 100 + index;
    ArrowK->setFocus();
}

// The four switches are one parameter: any of them sends the whole word.
void MainWindow::ParFX_ValueChanged(int index) {
    (void)index;
    ParameterChange::setEffectSwitches();
}

void MainWindow::ParFX_Paint(int index) {
    if (EffectSwitch* s = ParFX[index]) s->Repaint();
}

// The pressed look of a drum send LED: its face one pixel lower and to the
// right (the window's backdrop where it rested), framed light grey with a
// black edge at the top and left. Keeps the press, so that the release
// arrives.
bool MainWindow::ParLedQ_MouseDown(int index, int x, int y) {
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
void MainWindow::ParLedQ_MouseUp(int index, int x, int y) {
    (void)x;
    (void)y;
    if (PictureCanvas* led = ParLedQ[index]) led->setBackdrop(led->Backdrop());
    ParameterChange::sendPresetParameter(11, 100 * index);
}

// The Up and Down keys reach the hidden list ArrowK, which rests on its row
// "0": Up moves to "1", Down to "-1". That step goes to the knob the mouse
// entered last, and the list goes back to its resting row. The list selects
// the key's row once more after this event, so it goes back only when it has
// done with the key; going back raises no change.
void MainWindow::ArrowK_Change() {
    const int row = ArrowK->ListIndex();
    if (row == 1 || row == -1) return;
    const int step = ArrowK->Cell(row, 0).toInt();
    if (among(kParCKnobs, activeControl)) {
        if (Parameter* c = ParC[activeControl]) c->Increment(step);
    } else if (among(kParMKnobs, activeControl - 100)) {
        if (GlobalParameter* m = ParM[activeControl - 100]) m->Increment(step);
    }
    QTimer::singleShot(0, ArrowK, [list = ArrowK] {
        const QSignalBlocker resting(list);
        list->selectRow(1);
    });
}

bool MainWindow::ChangeTrans11_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    TransparencyPopup::showFor(this, 5);
    return false;
}

// ---------------------------------------------------------------- preset list and bank views

// A right click on a user-bank row offers to copy that preset, to paste and
// write the preset clipboard there, and to send the preset into the edit
// buffer. The click goes on to the list, which selects the row.
bool MainWindow::PrGrid_CellClick(int row, int column, int x, int y) {
    if (!CatText->isHidden()) return false;
    if (!PrGrid->IsContextualClick() || Selection::shownPresetBank() != Bank::User || row < 0 || row > 99) return false;
    popupBank = Bank::User;
    popupRow = row;
    const std::string name = trimmed(nameOf(UnitData::presetBanks()[popupBank][std::size_t(popupRow)]));
    using MainCommands::BankItemCommand;
    PopMenuBank->clear();
    MenuCommand::add(PopMenuBank, itemText(latin1("Copy " + name)), BankItemCommand::Copy);
    if (isFull(Clipboards::preset()))
        MenuCommand::add(PopMenuBank, itemText(latin1("Paste + Write " + trimmed(Clipboards::preset()->Name))),
                         BankItemCommand::PasteAndWrite);
    else
        PopMenuBank->addAction(QString());
    MenuCommand::add(PopMenuBank, itemText(latin1("Send " + name + " to the Edit Buffer")), BankItemCommand::Send);
    const QRect cell = PrGrid->visualRect(PrGrid->model()->index(row, column));
    PopMenuBank->popup(PrGrid->viewport()->mapToGlobal(cell.topLeft() + QPoint(x, y)));
    return false;
}

// The list never sorts.
bool MainWindow::PrGrid_HeaderPressed(int column) {
    (void)column;
    return true;
}

// Cyan names on black; the selected row's text black on the list's highlight.
bool MainWindow::PrGrid_CellTextPaint(QPainter& g, int row, int column, int x, int y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == PrGrid->ListIndex() ? QColor(0, 0, 0) : QColor(0, 255, 255));
    return false;
}

bool MainWindow::PrGrid_CellBackgroundPaint(QPainter& g, int row, int column) {
    (void)row;
    (void)column;
    g.fillRect(g.clipBoundingRect(), Qt::black);
    return false;
}

// A row chosen: in a bank view that preset becomes the unit's current one; in
// the library view the item is sent into the unit's edit buffer. Nothing while
// received values are being shown.
void MainWindow::PrGrid_Change() {
    if (EchoGuard::isSet()) return;
    ButtonCM[3]->Reset();
    const int row = PrGrid->ListIndex();
    if (PrGrid->rowCount() == 0 || row < 0) return;
    if (CatText->isHidden()) {
        makePresetCurrent(row);
        return;
    }
    // A row stands for whatever item holds its place now; a place emptied
    // since the list was filled sends nothing and leaves the edit buffer.
    const int cat = CatText->Value;
    if (cat < 0 || cat >= Library::kCategories || row >= Library::categorySizes()[std::size_t(cat)]) return;
    const PresetRef& item = Library::categoryItems()[std::size_t(cat)][std::size_t(row)];
    if (!item) return;
    sendIntoEditBuffer(item);
}

// Renames the selected preset of the bank shown, in memory only.
void MainWindow::PrGrid_DoubleClick() {
    if (!CatText->isHidden()) return;
    const int row = PrGrid->ListIndex();
    const Bank bank = Selection::shownPresetBank();
    if (row < 0 || row > 99 || !UnitData::isBank(bank)) return;
    if (RenameDialog* dialog = RenameDialog::get())
        dialog->showFor(nameOf(UnitData::presetBanks()[bank][std::size_t(row)]), RenameKind::BankPreset, bank, row);
}

// The pointer over the list: the arrow keys step no parameter.
void MainWindow::PrGrid_MouseEnter() { activeControl = 0; }

// The chosen item's command, for the row the pop-up was opened on; the empty
// item of an empty clipboard has none and does nothing.
void MainWindow::PopMenuBank_Action(std::optional<MainCommands::BankItemCommand> command) {
    if (!command) return;
    switch (*command) {
    case MainCommands::BankItemCommand::Copy: MainCommands::copyClickedPreset(popupBank, popupRow); break;
    case MainCommands::BankItemCommand::PasteAndWrite: MainCommands::pasteOverClickedPreset(popupBank, popupRow); break;
    case MainCommands::BankItemCommand::Send: MainCommands::sendClickedPreset(popupBank, popupRow); break;
    }
}

// The caption of the narrow check box ticks it.
bool MainWindow::UseLoadCap_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    UseLoad->setChecked(!UseLoad->isChecked());
    return false;
}

// The 32 categories, "n. name", under the selector, each item carrying its
// category. Built whole before anything else runs.
void MainWindow::CatText_ShowMenu() {
    CatMenu->clear();
    for (int32_t i = 0; i < Library::kCategories; ++i)
        MenuCommand::add(CatMenu, QString::number(i) + ". " + itemText(latin1(CategoryNames::names()[std::size_t(i)])), i);
    CatMenu->popup(CatText->mapToGlobal(QPoint(0, CatText->height())));
}

// The category the chosen item carries is shown; choosing the one shown
// changes nothing, and an item without a category does nothing.
void MainWindow::CatMenu_Action(std::optional<int32_t> category) {
    if (category && *category >= 0 && *category < Library::kCategories) CatText->SetValue(*category);
}

// The library view shows another category.
void MainWindow::CatText_ValueChanged() { fillLibrary(); }

// One row per item of the category, numbered from "000". Filled in one pass,
// so that no dump, timer or wheel step meets a half-built list, and without
// raising the list's selection change; no row is selected afterwards.
void MainWindow::fillLibrary() {
    const QSignalBlocker quiet(PrGrid);
    PrGrid->DeleteAllRows();
    PrGrid->setColumnCount(3);
    PrGrid->setColumnWidths("40,200,0");
    libRows_.clear();
    const int cat = CatText->Value;
    if (cat < 0 || cat >= Library::kCategories) return;
    const int count = std::clamp(Library::categorySizes()[std::size_t(cat)], 0, Library::kItemsPerCategory);
    const auto& items = Library::categoryItems()[std::size_t(cat)];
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
void MainWindow::libraryCategoryChanged(int32_t cat) {
    if (CatText->isHidden() || (cat != -1 && cat != CatText->Value)) return;
    const int row = PrGrid->ListIndex();
    const PresetRef selected = row >= 0 && std::size_t(row) < libRows_.size() ? libRows_[std::size_t(row)] : nullptr;
    const int top = PrGrid->verticalScrollBar()->value();
    {
        // The selector names the category anew (it may have been renamed).
        const QSignalBlocker quiet(CatText);
        CatText->paintedValue = -1;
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
void MainWindow::PushB_Action(int index) {
    ButtonCM[3]->Reset();
    if (const Bank bank = UnitData::bankNumbered(index); UnitData::isBank(bank)) {
        showBank(bank);
        UseLoad->show();
        UseLoadCap->show();
        CatText->hide();
    } else if (index == 2) {
        if (!SectionFiles::libraryTextLoaded()) Library::loadAutomaticLibraryOnce();
        if (CatText->isHidden()) {
            UseLoad->hide();
            UseLoadCap->hide();
            CatText->show();
            // Drawn anew, which announces the category and fills the list.
            CatText->paintedValue = -1;
            CatText->SetValue(CatText->Value);
        } else {
            WindowAccess::bringToFront(LibraryWindow::get());
        }
    }
}

// Fills the list with the bank, then makes preset Selection::currentPreset()
// of that bank current.
void MainWindow::showBank(Bank bank) {
    if (!UnitData::isBank(bank)) return;
    fillBank(bank);
    makePresetCurrent(Selection::currentPreset());
}

// The 100 presets of a bank, "U-00" or "F-00" on, with the bank's number in the
// hidden third column. Filled in one pass with the list hidden, and without
// raising the list's selection change; no row is selected afterwards.
void MainWindow::fillBank(Bank bank) {
    const QSignalBlocker quiet(PrGrid);
    PrGrid->setVisible(false);
    PrGrid->DeleteAllRows();
    PrGrid->setColumnCount(3);
    PrGrid->setColumnWidths("40,200,0");
    PrGrid->setRowCount(100);
    Selection::showPresetBank(bank);
    const char* format = bank == Bank::User ? "U-%02d" : "F-%02d";
    for (int i = 0; i < 100; ++i) {
        PrGrid->setCell(i, 1, latin1(nameOf(UnitData::presetBanks()[bank][std::size_t(i)])));
        PrGrid->setCell(i, 0, numbered(format, i));
        PrGrid->setCell(i, 2, QString::number(UnitData::numberOf(bank)));
    }
    PrGrid->setVisible(true);
}

// Makes preset `index` of the bank shown current on the unit (select, then ask
// for its edit buffer 150 ms later), or, with "Use Loaded Presets" ticked,
// sends the stored preset into the unit's edit buffer and shows it at once;
// the unit's current preset number then stays.
void MainWindow::makePresetCurrent(int index) {
    const Bank bank = Selection::shownPresetBank();
    if (index < 0 || index > 99 || EchoGuard::isSet() || !UnitData::isBank(bank)) return;
    if (UseLoad->isChecked()) {
        if (const PresetRef& stored = UnitData::presetBanks()[bank][std::size_t(index)]) sendIntoEditBuffer(stored);
        return;
    }
    Selection::selectPreset(index);
    CurPNo->setText(numbered(bank == Bank::User ? "U-%02d" : "F-%02d", index));
    UnitLink::selectPreset(bank, index);
    WindowControls::setMode(ReqTimer, TimerMode::Single);
}
