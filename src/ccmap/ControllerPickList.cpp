#include "ccmap/ControllerPickList.h"

#include "ccmap/ControllerMappingWindow.h"
#include "controls/ControllerMapTables.h"
#include "core/WindowAccess.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace {
QPointer<ControllerPickList> g_list;
}  // namespace

ControllerPickList* ControllerPickList::get() {
    return WindowAccess::getOrCreate(g_list, [] { return new ControllerPickList; }, [](ControllerPickList* w) {
        w->Event_Open();
        w->show();
    });
}

ControllerPickList* ControllerPickList::existing() { return g_list; }

ControllerPickList::ControllerPickList()
    : PickList(QStringLiteral("Controller Select"), kWidth, kHeight, QPoint(0, 0), QStringLiteral("No"),
               QStringLiteral("Controler")) {
    CntNo = list_;
}

ControllerPickList::~ControllerPickList() {
    if (g_list == this) g_list = nullptr;
}

void ControllerPickList::Event_Open() {
    const auto& names = ControllerMapTables::controllerNames();
    for (int n = 0; n < static_cast<int>(names.size()); ++n)
        addRow(threeDigits(n), QString::fromLatin1(names[std::size_t(n)].c_str()));
}

bool ControllerPickList::CntNo_CellClick(int32_t row, int32_t column) {
    (void)column;
    // Only a mapping window that is there takes the pick: a list left open
    // after the window closed must not build a new one and fill its row 0.
    if (ControllerMappingWindow* mapping = ControllerMappingWindow::existing()) mapping->CntNo_Click(row);
    return false;
}

void ControllerPickList::CntNo_DoubleClick() { hide(); }

void ControllerPickList::cellClick(int row, int column) { CntNo_CellClick(row, column); }

void ControllerPickList::doubleClick() { CntNo_DoubleClick(); }

void ControllerPickList::closeEvent(QCloseEvent* e) {
    // The close box ends the list; the next use builds a new one.
    e->accept();
    if (g_list == this) g_list = nullptr;
    deleteLater();
}
