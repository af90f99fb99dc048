// The drum beat window's list of the user or factory drum beats, its bank
// buttons, the Write button and the "Pointer" box. Filling the list and the
// write request are here; the other bodies come with the drum beat list.
#include "drumseq/LSeq.h"

#include "core/A____A.h"
#include "protocol/UnitMsg.h"
#include "protocol/Vorn_Functions.h"

#include <QPainter>
#include <QSignalBlocker>

namespace {
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool LSeq::PrGrid_CellClick(int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)row;
    (void)column;
    (void)x;
    (void)y;
    return false;
}

bool LSeq::PrGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y) {
    (void)g;
    (void)row;
    (void)column;
    (void)x;
    (void)y;
    return false;
}

bool LSeq::PrGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column) {
    (void)g;
    (void)row;
    (void)column;
    return false;
}

void LSeq::PrGrid_Change() {}

void LSeq::PrGrid_DoubleClick() {}

void LSeq::PopBankMenu_Action(const QString& item) { (void)item; }

// Asks the unit for its edit-buffer drum beat; its arrival opens the Write
// dialog (A____A::WRTYPE 3).
void LSeq::PushButton1_Action() {
    A____A::WRTYPE = 3;
    Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditDrum, A____A::Cur_SEQ, 0);
}

void LSeq::BevelB_Action(int32_t index) { (void)index; }

void LSeq::CheckBox1_Action() {}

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

void LSeq::SEQ_CHANGE(int32_t row) { (void)row; }
