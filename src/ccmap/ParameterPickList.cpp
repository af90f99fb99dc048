#include "ccmap/ParSelect.h"

#include "ccmap/CntSetup.h"
#include "core/WindowAccess.h"
#include "protocol/Vorn_Functions.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace {
QPointer<ParSelect> g_list;
}  // namespace

ParSelect* ParSelect::get() {
    return WindowAccess::getOrCreate(g_list, [] { return new ParSelect; }, [](ParSelect* w) {
        w->Event_Open();
        w->show();
    });
}

ParSelect* ParSelect::existing() { return g_list; }

ParSelect::ParSelect()
    : PickList(QStringLiteral("Parameter Select"), kWidth, kHeight, QPoint(1, 1), QStringLiteral("No."),
               QStringLiteral("Parameter")) {
    CntPar = list_;
}

ParSelect::~ParSelect() {
    if (g_list == this) g_list = nullptr;
}

void ParSelect::Event_Open() {
    addRow(QString(), QStringLiteral("    -"));
    for (int n = 1; n <= Vorn_Functions::kTargets; ++n)
        addRow(threeDigits(n), QString::fromLatin1(Vorn_Functions::SndLab[std::size_t(n - 1)].c_str()));
}

bool ParSelect::CntPar_CellClick(int32_t row, int32_t column) {
    (void)column;
    // Only a mapping window that is there takes the pick (see ControlSel).
    if (CntSetup* mapping = CntSetup::existing()) mapping->Cntpar_Click(row);
    return false;
}

void ParSelect::CntPar_DoubleClick() { hide(); }

void ParSelect::cellClick(int row, int column) { CntPar_CellClick(row, column); }

void ParSelect::doubleClick() { CntPar_DoubleClick(); }

void ParSelect::closeEvent(QCloseEvent* e) {
    // The close box ends the list; the next use builds a new one.
    e->accept();
    if (g_list == this) g_list = nullptr;
    deleteLater();
}
