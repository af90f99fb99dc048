/*
 * Builds one two-column list on demand and hands the index of a pressed row to the mapping window.
 * Closing the list clears g_list so that the next get() starts afresh, while a double-click only
 * hides it.
 */
#include "ccmap/ParameterPickList.h"

#include "ccmap/ControllerMappingWindow.h"
#include "core/WindowAccess.h"
#include "protocol/UnitCodes.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace {
QPointer<ParameterPickList> g_list;
}  // namespace

ParameterPickList* ParameterPickList::get() {
    return WindowAccess::getOrCreate(g_list, [] { return new ParameterPickList; }, [](ParameterPickList* w) {
        w->Event_Open();
        w->show();
    });
}

ParameterPickList* ParameterPickList::existing() { return g_list; }

ParameterPickList::ParameterPickList()
    : PickList(QStringLiteral("Parameter Select"), kWidth, kHeight, QPoint(1, 1), QStringLiteral("No."),
               QStringLiteral("Parameter")) {
    CntPar = list_;
}

ParameterPickList::~ParameterPickList() {
    // After a close, g_list may already point to a newer list, which must stay registered.
    if (g_list == this) g_list = nullptr;
}

void ParameterPickList::Event_Open() {
    // Rows are appended without clearing, so this must run once per list. Row 5 reads "005" with
    // targetLabels()[4], because the dash takes row 0.
    addRow(QString(), QStringLiteral("    -"));
    for (int n = 1; n <= UnitCodes::kTargets; ++n)
        addRow(threeDigits(n), QString::fromLatin1(UnitCodes::targetLabels()[std::size_t(n - 1)].c_str()));
}

bool ParameterPickList::CntPar_CellClick(int32_t row, int32_t column) {
    (void)column;
    // Only a mapping window that is there takes the pick (see ControllerPickList).
    if (ControllerMappingWindow* mapping = ControllerMappingWindow::existing()) mapping->CntPar_Click(row);
    return false;
}

void ParameterPickList::CntPar_DoubleClick() { hide(); }

void ParameterPickList::cellClick(int row, int column) { CntPar_CellClick(row, column); }

void ParameterPickList::doubleClick() { CntPar_DoubleClick(); }

void ParameterPickList::closeEvent(QCloseEvent* e) {
    // The close box ends the list; the next use builds a new one.
    e->accept();
    // Deletion waits for the event loop; until then get() must not find the closing list.
    if (g_list == this) g_list = nullptr;
    deleteLater();
}
