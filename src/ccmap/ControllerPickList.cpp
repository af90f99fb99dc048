#include "ccmap/ControlSel.h"

#include "ccmap/CntSetup.h"
#include "controls/CNtMapModule.h"
#include "core/WindowAccess.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace {
QPointer<ControlSel> g_list;
}  // namespace

ControlSel* ControlSel::get() {
    return WindowAccess::getOrCreate(g_list, [] { return new ControlSel; }, [](ControlSel* w) {
        w->Event_Open();
        w->show();
    });
}

ControlSel* ControlSel::existing() { return g_list; }

ControlSel::ControlSel()
    : PickList(QStringLiteral("Controller Select"), kWidth, kHeight, QPoint(0, 0), QStringLiteral("No"),
               QStringLiteral("Controler")) {
    CntNo = list_;
}

ControlSel::~ControlSel() {
    if (g_list == this) g_list = nullptr;
}

void ControlSel::Event_Open() {
    for (int n = 0; n < static_cast<int>(CNtMapModule::CCCol.size()); ++n)
        addRow(threeDigits(n), QString::fromLatin1(CNtMapModule::CCCol[std::size_t(n)].c_str()));
}

bool ControlSel::CntNo_CellClick(int32_t row, int32_t column) {
    (void)column;
    // Only a mapping window that is there takes the pick: a list left open
    // after the window closed must not build a new one and fill its row 0.
    if (CntSetup* mapping = CntSetup::existing()) mapping->CntNo_Click(row);
    return false;
}

void ControlSel::CntNo_DoubleClick() { hide(); }

void ControlSel::cellClick(int row, int column) { CntNo_CellClick(row, column); }

void ControlSel::doubleClick() { CntNo_DoubleClick(); }

void ControlSel::closeEvent(QCloseEvent* e) {
    // The close box ends the list; the next use builds a new one.
    e->accept();
    if (g_list == this) g_list = nullptr;
    deleteLater();
}
