// The controller-mapping window "Continuous Controllers Mapping ": the grid of
// map rows 0 to 23 (controller, channel, target, on/off), the switches
// "Activate CC Mapping" and "Learn", and the File menu of the map files.
//
// A click on a cell edits it: the controller cells open "Controller Select",
// the target cells "Parameter Select" (with the row's value highlighted), the
// channel cell a pop-up of the 16 channels, the on/off cell toggles. The row
// clicked last is the row being edited (editedRow): the pick lists and learn
// mode write into it. Edits change the map in memory only; building the
// window loads the default map file and closing it writes that file back.
#pragma once
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingView.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class ControllerMappingMenuBar;
class QCheckBox;
class QMenu;
class QTableWidget;
class QTimer;

class ControllerMappingWindow : public QMainWindow, public ControllerMappingView {
    Q_OBJECT
public:
    // The single window, built hidden on the first call (its opening loads
    // the default map); a fresh one after a close; nullptr while the program
    // quits and there is none.
    static ControllerMappingWindow* get();
    // The window if there is one, without building it.
    static ControllerMappingWindow* existing();
    ~ControllerMappingWindow() override;

    // The content area (below the menu bar): width fixed, height 64 to 533.
    static constexpr int kWidth = 406;
    static constexpr int kMinHeight = 64;
    static constexpr int kMaxHeight = 533;
    static constexpr int kGridTop = 22;
    static constexpr int kColumns = 8;

    // The map row being edited (0 to 23), and its target slot (0 to 3).
    int32_t editedRow = 0;
    int32_t editedSlot = 0;
    // On/off texts: "-" and "ON".
    std::array<std::string, 2> onOffTexts;
    // Target texts of the grid: entry 0 "     -" (no target), entry n the
    // target n - 1 as "000", a blank and its label.
    std::array<std::string, ControllerMap::kMaxSlot + 1> targetTexts;

    // Controls.
    QCheckBox* Check1 = nullptr;  // "Activate CC Mapping"
    // The map grid: rows 0 to 23, each its number, controller, channel, four targets and on/off.
    QTableWidget* PrGrid = nullptr;
    QMenu* ChNo = nullptr;         // the channel pop-up, "Chn. 1" to "Chn. 16"
    QTimer* TimerCH = nullptr;     // opens ChNo 20 ms after a click on a channel cell
    QCheckBox* CheckL = nullptr;   // "Learn"
    ControllerMappingMenuBar* Menu = nullptr;  // the window's menu bar: "&File"

    // The content area, parent of the controls.
    QWidget* content() const { return content_; }

    // ControllerMappingView.
    void CntNo_Click(int32_t n) override;
    void ChNo_Click(const std::string& text) override;
    void showMap() override;
    void setCheck1(bool on) override;

    // Target value n (0 to 24) into the slot being edited; -1 is ignored.
    void CntPar_Click(int32_t n);

    // Handlers.
    void Check1_Action();
    void CheckL_Action();
    bool PrGrid_CellClick(int32_t row, int32_t column);
    void PrGrid_Click(int32_t row, int32_t column);
    void ChNo_Action(const QString& text);
    void TimerCH_Action();
    void Event_Open();
    void Event_Resized();
    void Event_Activate();
    void Event_Deactivate();
    bool Event_KeyDown(int key);
    void Event_Close();
    bool FileNew_Action();
    bool FileLoad_Action();
    bool FileSave_Action();
    bool FileClose_Action();
    bool FileQuit_Action();

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    ControllerMappingWindow();
    void createControls();
    void setCell(int row, int column, const std::string& text);

    QWidget* content_ = nullptr;
    std::optional<ScopedView<ControllerMappingView>> view_;
};
