// The value pop-up: a borderless window under a clicked value display that
// lists every value text of one parameter (preset parameters 0, 4, 13, 17 or
// global settings 3, 4, 5, 6, 10, 12: the list's controlIndex) and sends each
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

    // Whether a preset list shows the description column: the triangle's
    // last choice, kept from one pop-up to the next; closed at the start.
    static bool showsDescriptions();
    static void setShowsDescriptions(bool open);

    // What a list holds: the values of a preset parameter or of a global
    // setting.
    enum class ValueList { None, Preset, Global };
    // The list shown last; None before the first.
    ValueList ListKind = ValueList::None;
    // The parameter or global setting the list is for: the member number of
    // the main window's ParC or ParM that opened it.
    int32_t controlIndex = 0;

    QTableWidget* FMList = nullptr;  // the value texts, one row per value (with the description column when open)
    QToolButton* opt = nullptr;      // the triangle that opens or closes the description column

    // Opens the list of preset parameter index (0, 4, 13 or 17), or of global
    // setting index (3, 4, 5, 6, 10 or 12).
    void showPresetList(int32_t index);
    void showGlobalList(int32_t index);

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
