// The value pop-up: a borderless window under a clicked value display that
// lists every value text of one parameter (preset parameters 0, 4, 13, 17 or
// global settings 3, 4, 5, 6, 10, 12, number in State::popupControlIndex) and sends each
// row the user selects at once. It can show a description column for amp
// models, FX types and pedal targets. When it loses the focus it asks the unit
// for the edit-buffer preset (preset lists) or the global settings, and hides;
// Esc or a double-click does the same and discards it.
//
// It finds its place from the main window's controls: children of the main
// window's content area with the object names "ParC", "ParM" (members told
// apart by their "Index" property) and "PrGrid". Where that place would put
// it partly off the screen, it is moved onto the screen.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>

class QTableWidget;
class QToolButton;

class ValuePopup : public QWidget {
    Q_OBJECT
public:
    // The one pop-up, built from its layout when there is none; nullptr while
    // the program quits and there is none.
    static ValuePopup* get();
    // The pop-up if one exists (tests).
    static ValuePopup* current();
    // The main window's content area the pop-up places itself by: the main
    // window gives its own when it is made, tests give theirs.
    static void setMainContent(QWidget* content);

    // "P" for a preset-parameter list, "G" for a global-setting list.
    QString ListKind;

    QTableWidget* FMList = nullptr;  // the value texts, one row per value (with the description column when open)
    QToolButton* opt = nullptr;      // the triangle that opens or closes the description column

    void showPresetList();
    void showGlobalList();

    void FMList_DoubleClick();
    void FMList_Change();
    void opt_Action(bool open);
    void Event_Deactivate();
    bool Event_KeyDown(int key);
    void Event_Close();

    // Footswitch function codes in the order of the footswitch lists.
    static const int32_t kFootswitchCodes[12];

    // How a preset list asks for the edit-buffer preset when it goes: the main
    // window's "Receive Current Preset" command, which the start-up wiring puts
    // here. While none is set the pop-up sends the same request itself.
    static std::function<void()> requestPreset;

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    ~ValuePopup() override;

private:
    ValuePopup();
    void setColumns(bool open);
    void placePreset();
    void request();

    bool requested_ = false;
};
