// "Controller Select": the pick list of the 128 MIDI controller numbers with
// their names (row n is controller n), opened by the mapping window's
// controller cells.
#pragma once
#include "ccmap/PickList.h"

#include <cstdint>

class ControllerPickList : public PickList {
    Q_OBJECT
public:
    // The single list, built and shown on the first call; nullptr while the
    // program quits and there is none.
    static ControllerPickList* get();
    // The list if there is one, without building it.
    static ControllerPickList* existing();
    ~ControllerPickList() override;

    static constexpr int kWidth = 274;
    static constexpr int kHeight = 413;

    // The list: columns "No" and "Controler".
    QTreeWidget* CntNo = nullptr;

    // Fills the 128 rows: "000" to "127" and the controller's name.
    void Event_Open();
    // A press on row `row` hands it to the mapping window, if there is one.
    bool CntNo_CellClick(int32_t row, int32_t column);
    void CntNo_DoubleClick();

protected:
    void cellClick(int row, int column) override;
    void doubleClick() override;
    void closeEvent(QCloseEvent* e) override;

private:
    ControllerPickList();
};
