// "Parameter Select": the pick list of the controller targets, opened by the
// mapping window's target cells. Row 0 is "no target"; row n (1 to 24) is
// controller target n - 1, numbered from 001 here.
#pragma once
#include "ccmap/PickList.h"

#include <cstdint>

class ParameterPickList : public PickList {
    Q_OBJECT
public:
    // The single list, built and shown on the first call; nullptr while the
    // program quits and there is none.
    static ParameterPickList* get();
    // The list if there is one, without building it.
    static ParameterPickList* existing();
    ~ParameterPickList() override;

    static constexpr int kWidth = 210;
    static constexpr int kHeight = 376;

    // The list: columns "No." and "Parameter".
    QTreeWidget* CntPar = nullptr;

    // Fills the 25 rows: the empty row "    -", then "001" to "024" with the
    // target's label.
    void Event_Open();
    // A press on row `row` hands it to the mapping window, if there is one.
    bool CntPar_CellClick(int32_t row, int32_t column);
    void CntPar_DoubleClick();

protected:
    void cellClick(int row, int column) override;
    void doubleClick() override;
    void closeEvent(QCloseEvent* e) override;

private:
    ParameterPickList();
};
