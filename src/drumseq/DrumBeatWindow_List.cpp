// The drum beat window's list of the user or factory drum beats with its
// contextual menu, the bank buttons, the Write button and the "Pointer" box.
#include "drumseq/DrumBeatWindow.h"

#include "controls/MenuCommand.h"
#include "controls/StepPointer.h"
#include "core/Clipboards.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "editor/MainCommands.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "protocol/PendingRequests.h"
#include "protocol/RenameDialog.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The unit's current drum beat is preset parameter 24 and global setting 1;
// it numbers the factory drum beats 0 to 99 and the user ones 100 to 199.
constexpr int32_t kPresetDrumBeat = 24;
constexpr int32_t kGlobalDrumBeat = 1;
constexpr int32_t kUserDrumBeatBase = 100;

const QColor kCellBackground(0x00, 0x00, 0x00);
const QColor kSelectedText(0x00, 0x00, 0x00);
const QColor kText(0x00, 0xFF, 0x00);

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A record's name without its blanks at either end, as a menu item shows it
// ("&" would mark an access key).
QString trimmedName(const DrumBeatRef& rec) {
    return rec ? latin1(rec->Name).trimmed().replace('&', "&&") : QString();
}

}  // namespace

// ---- The list ----

// A contextual click opens the menu of the user bank. It never selects the
// row under it (that would select a drum beat on the unit), in either bank.
bool DrumBeatWindow::PrGrid_CellClick(int32_t row, int32_t column, int32_t x, int32_t y) {
    if (!PrGrid->IsContextualClick()) return false;
    if (Selection::shownDrumBeatBank() != Bank::User) return true;
    using MainCommands::BankItemCommand;
    popupBank = Bank::User;
    popupRow = row;
    PopBankMenu->clear();
    MenuCommand::add(PopBankMenu, "Copy " + trimmedName(UnitData::drumBeatBanks()[popupBank][row]), BankItemCommand::Copy);
    if (isFull(Clipboards::drumBeat()))
        MenuCommand::add(PopBankMenu, "Paste + Write " + trimmedName(Clipboards::drumBeat()), BankItemCommand::PasteAndWrite);
    else
        PopBankMenu->addAction(QString());
    MenuCommand::add(PopBankMenu, "Send " + trimmedName(UnitData::drumBeatBanks()[popupBank][row]) + " to buffer",
                     BankItemCommand::Send);
    const QRect cell = PrGrid->visualRect(PrGrid->model()->index(row, column));
    PopBankMenu->popup(PrGrid->viewport()->mapToGlobal(cell.topLeft() + QPoint(x, y)));
    return true;
}

bool DrumBeatWindow::PrGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == PrGrid->ListIndex() ? kSelectedText : kText);
    return false;
}

// Every cell black; the list then draws its selection highlight over the
// selected row.
bool DrumBeatWindow::PrGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column) {
    g.fillRect(QRect(0, 0, PrGrid->columnWidth(column), PrGrid->rowHeight(row)), kCellBackground);
    return false;
}

void DrumBeatWindow::PrGrid_Change() { selectDrumBeatOfRow(PrGrid->ListIndex()); }

// Renames the selected drum beat. The dialog is modal: when showFor returns it
// has closed, and OK has stored the name in the record, which the row then
// shows.
void DrumBeatWindow::PrGrid_DoubleClick() {
    const int32_t row = PrGrid->ListIndex();
    if (row < 0 || row > 99) return;
    const Bank bank = Selection::shownDrumBeatBank();
    if (!UnitData::isBank(bank)) return;
    RenameDialog* dialog = RenameDialog::get();
    if (!dialog) return;
    const DrumBeatRef& rec = UnitData::drumBeatBanks()[bank][row];
    dialog->showFor(rec ? rec->Name : std::string(), RenameKind::BankDrumBeat, bank, row);
    if (const DrumBeatRef& renamed = UnitData::drumBeatBanks()[bank][row]; renamed && Selection::shownDrumBeatBank() == bank)
        PrGrid->setCell(row, 1, latin1(renamed->Name));
}

// The chosen row's command, for the row the menu was opened on; the empty
// middle row of an empty clipboard has none and does nothing.
void DrumBeatWindow::PopBankMenu_Action(std::optional<MainCommands::BankItemCommand> command) {
    if (!command) return;
    switch (*command) {
    case MainCommands::BankItemCommand::Copy: MainCommands::copyClickedDrumBeat(popupBank, popupRow); break;
    case MainCommands::BankItemCommand::PasteAndWrite: MainCommands::pasteOverClickedDrumBeat(popupBank, popupRow); break;
    case MainCommands::BankItemCommand::Send: MainCommands::sendClickedDrumBeat(popupBank, popupRow); break;
    }
}

void DrumBeatWindow::showBank(Bank bank) {
    if (!UnitData::isBank(bank)) return;
    PrGrid->hide();
    {
        // Refilling selects nothing and sends nothing.
        const QSignalBlocker quiet(PrGrid);
        PrGrid->DeleteAllRows();
        Selection::showDrumBeatBank(bank);
        const QString prefix = bank == Bank::User ? "U-" : "F-";
        for (int r = 0; r < 100; ++r) {
            const DrumBeatRef& rec = UnitData::drumBeatBanks()[bank][r];
            const int row = PrGrid->AddRow(prefix + QString("%1").arg(r, 2, 10, QChar('0')));
            PrGrid->setCell(row, 1, rec ? latin1(rec->Name) : QString());
            PrGrid->setCell(row, 2, QString::number(UnitData::numberOf(bank)));
        }
    }
    PrGrid->show();
}

// Makes drum beat `row` of the shown bank the unit's current one and asks for
// it: a user drum beat from the unit's memory, a factory one through the edit
// buffer. The bank is the one the list shows (Selection::shownDrumBeatBank).
void DrumBeatWindow::selectDrumBeatOfRow(int32_t row) {
    if (row < 0 || row > 99 || EchoGuard::isSet()) return;
    const Bank bank = Selection::shownDrumBeatBank();
    if (bank == Bank::User) {
        Selection::selectDrumBeat(row);
        ParameterChange::sendPresetParameter(kPresetDrumBeat, row + kUserDrumBeatBase);
        ParameterChange::sendGlobalSetting(kGlobalDrumBeat, row + kUserDrumBeatBase);
        UnitCodes::requestDump(UnitMsg::kRequestStoredDrum, row, 0);
    } else if (bank == Bank::Factory) {
        Selection::selectDrumBeat(row);
        ParameterChange::sendPresetParameter(kPresetDrumBeat, row);
        ParameterChange::sendGlobalSetting(kGlobalDrumBeat, row);
        UnitCodes::requestDump(UnitMsg::kRequestEditDrum, row, 0);
    }
}

// ---- Buttons ----

void DrumBeatWindow::BevelB_Action(int32_t index) {
    if (const Bank bank = UnitData::bankNumbered(index); UnitData::isBank(bank))
        showBank(bank);
    else if (index == 2)
        FileLibrary_Action();
}

// Asks the unit for its edit-buffer drum beat; its arrival opens the Write
// dialog (PendingWrite::DrumBeat). Unanswered, the request lapses
// (UnitLink::awaitAnswer). While the one Write dialog is open (the
// main window's, for a preset) no drum beat can be written: the request would
// only turn that dialog's write into a drum beat write, which refuses the
// preset's data.
void DrumBeatWindow::PushButton1_Action() {
    if (WriteDialogView::get()->isOpen()) {
        StatusView::get()->setStatus("Drum beat not written: finish the open Write dialog first");
        return;
    }
    PendingRequests::requestWrite(PendingWrite::DrumBeat);
    UnitLink::awaitAnswer(UnitLink::EditCommand::WriteDrum);
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, Selection::currentDrumBeatNumber(), 0);
}

void DrumBeatWindow::CheckBox1_Action() { RunnerS->pointerOn = CheckBox1->isChecked(); }
