// The drum beat window's list of the user or factory drum beats with its
// contextual menu, the bank buttons, the Write button and the "Pointer" box.
#include "drumseq/LSeq.h"

#include "core/A____A.h"
#include "core/Views.h"
#include "drumseq/RunnerS.h"
#include "editor/Menus_Module.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/RenameX.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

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
QString trimmedName(const SeqRef& rec) {
    return rec ? latin1(rec->Name).trimmed().replace('&', "&&") : QString();
}

}  // namespace

// ---- The list ----

// A contextual click opens the menu of the user bank. It never selects the
// row under it (that would select a drum beat on the unit), in either bank.
bool LSeq::PrGrid_CellClick(int32_t row, int32_t column, int32_t x, int32_t y) {
    if (!PrGrid->IsContextualClick()) return false;
    if (A____A::Cur_SBN != 0) return true;
    popbank = 0;
    popProg = row;
    PopBankMenu->clear();
    PopBankMenu->addAction("Copy " + trimmedName(A____A::VORN_SEQ[0][row]));
    PopBankMenu->addAction(isFull(A____A::COPY_SEQ) ? "Paste + Write " + trimmedName(A____A::COPY_SEQ) : QString());
    PopBankMenu->addAction("Send " + trimmedName(A____A::VORN_SEQ[0][row]) + " to buffer");
    const QRect cell = PrGrid->visualRect(PrGrid->model()->index(row, column));
    PopBankMenu->popup(PrGrid->viewport()->mapToGlobal(cell.topLeft() + QPoint(x, y)));
    return true;
}

bool LSeq::PrGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)column;
    (void)x;
    (void)y;
    g.setPen(row == PrGrid->ListIndex() ? kSelectedText : kText);
    return false;
}

// Every cell black; the list then draws its selection highlight over the
// selected row.
bool LSeq::PrGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column) {
    g.fillRect(QRect(0, 0, PrGrid->columnWidth(column), PrGrid->rowHeight(row)), kCellBackground);
    return false;
}

void LSeq::PrGrid_Change() { SEQ_CHANGE(PrGrid->ListIndex()); }

// Renames the selected drum beat. The dialog is modal: when ShowMe returns it
// has closed, and OK has stored the name in the record, which the row then
// shows.
void LSeq::PrGrid_DoubleClick() {
    const int32_t row = PrGrid->ListIndex();
    if (row < 0 || row > 99) return;
    const int32_t bank = A____A::Cur_SBN;
    if (bank != 0 && bank != 1) return;
    RenameX* dialog = RenameX::get();
    if (!dialog) return;
    const SeqRef& rec = A____A::VORN_SEQ[bank][row];
    dialog->ShowMe(rec ? rec->Name : std::string(), "SEQ", bank, row);
    if (const SeqRef& renamed = A____A::VORN_SEQ[bank][row]; renamed && A____A::Cur_SBN == bank)
        PrGrid->setCell(row, 1, latin1(renamed->Name));
}

void LSeq::PopBankMenu_Action(const QString& item) {
    if (item.isEmpty()) return;  // the empty middle row of an empty clipboard
    switch (item.front().unicode()) {
    case 'C': Menus_Module::LmenuS_mnuPopCopy_Click(); break;
    case 'P': Menus_Module::LmenuS_mnuPopPaste_Click(); break;
    case 'S': Menus_Module::LmenuS_mnuPopSend_Click(); break;
    default: break;
    }
}

void LSeq::BankLab_Click(int32_t bank) {
    if (bank != 0 && bank != 1) return;
    PrGrid->hide();
    {
        // Refilling selects nothing and sends nothing.
        const QSignalBlocker quiet(PrGrid);
        PrGrid->DeleteAllRows();
        A____A::Cur_SBN = bank;
        const QString prefix = bank == 0 ? "U-" : "F-";
        for (int r = 0; r < 100; ++r) {
            const SeqRef& rec = A____A::VORN_SEQ[bank][r];
            const int row = PrGrid->AddRow(prefix + QString("%1").arg(r, 2, 10, QChar('0')));
            PrGrid->setCell(row, 1, rec ? latin1(rec->Name) : QString());
            PrGrid->setCell(row, 2, QString::number(bank));
        }
    }
    PrGrid->show();
}

// Makes drum beat `row` of the shown bank the unit's current one and asks for
// it: a user drum beat from the unit's memory, a factory one through the edit
// buffer. The bank is the one the list shows.
void LSeq::SEQ_CHANGE(int32_t row) {
    if (row < 0 || row > 99 || A____A::GONOT) return;
    const QString first = PrGrid->Cell(0, 0).left(1);
    if (first == "U") {
        A____A::Cur_SEQ = row;
        Cube_Param_Module::SENDVORNPAR(kPresetDrumBeat, row + kUserDrumBeatBase);
        Cube_Param_Module::SENDVORNMAIN(kGlobalDrumBeat, row + kUserDrumBeatBase);
        Vorn_Functions::Dump_Reqest(UnitMsg::kReqStoredDrum, row, 0);
    } else if (first == "F") {
        A____A::Cur_SEQ = row;
        Cube_Param_Module::SENDVORNPAR(kPresetDrumBeat, row);
        Cube_Param_Module::SENDVORNMAIN(kGlobalDrumBeat, row);
        Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditDrum, row, 0);
    }
}

// ---- Buttons ----

void LSeq::BevelB_Action(int32_t index) {
    if (index == 0 || index == 1)
        BankLab_Click(index);
    else if (index == 2)
        _FileLibrary_Action();
}

// Asks the unit for its edit-buffer drum beat; its arrival opens the Write
// dialog (A____A::WRTYPE 3). Unanswered, the request lapses
// (VORN_MIDI_Module::AwaitAnswer). While the one Write dialog is open (the
// main window's, for a preset) no drum beat can be written: the request would
// only turn that dialog's write into a drum beat write, which refuses the
// preset's data.
void LSeq::PushButton1_Action() {
    if (WriteSndView::get()->isOpen()) {
        StatusView::get()->setStatus("Drum beat not written: finish the open Write dialog first");
        return;
    }
    A____A::WRTYPE = 3;
    VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::WriteDrum);
    Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditDrum, A____A::Cur_SEQ, 0);
}

void LSeq::CheckBox1_Action() { RunnerS->runpointer = CheckBox1->isChecked(); }
