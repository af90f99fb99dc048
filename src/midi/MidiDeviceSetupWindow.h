// The second "Midi Setup" window, for the platform switch at 1: the same
// choices as MidiSetupWindow on numbered devices (midi/MidiDevices.h), with port
// objects that the window opens, starts and closes itself, "Enable" and
// "Disable", and a status line per port.
#pragma once
#include "core/Views.h"
#include "midi/MidiDevices.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class QTreeWidget;

class MidiDeviceSetupWindow : public QDialog, public MidiSetupView {
    Q_OBJECT
public:
    // The single window, created hidden on first use; its opening lists the
    // devices and opens the unit's ports. Not created again while quitting.
    static MidiDeviceSetupWindow* get();
    static MidiDeviceSetupWindow* existing();
    ~MidiDeviceSetupWindow() override;

    static constexpr int kWidth = 585;
    static constexpr int kShortHeight = 192;
    static constexpr int kTallHeight = 302;

    std::unique_ptr<MidiDevices::InputPort> controllerInputPort;   // controller input
    std::unique_ptr<MidiDevices::InputPort> unitInputPort;   // unit input
    std::unique_ptr<MidiDevices::OutputPort> unitOutputPort; // unit output
    std::unique_ptr<MidiDevices::DeviceList> deviceList;

    // Controls. "Poll", "Enable" and "Disable" are placed below the window's lower edge.
    QGroupBox* Frame1 = nullptr;          // frame around the controller input list cbk and its boxes
    QCheckBox* MidiClockCheck = nullptr;  // "Enable Midi Clock sensing"
    QCheckBox* Check2 = nullptr;          // "Status"; no handler
    QCheckBox* ChKbd = nullptr;           // "Activate": the controller input port on or off
    QPushButton* Welcl = nullptr;         // "Close": hides the window
    QPushButton* Gtt = nullptr;           // "Poll": sends the identity request
    QPushButton* okwc = nullptr;          // "Enable": opens every chosen port and polls
    QPushButton* cex2 = nullptr;          // "Disable": closes every port
    QTreeWidget* cbi = nullptr;           // list "MIDI IN PORT": the unit's input device
    QTreeWidget* Cbo = nullptr;           // list "MIDI OUT PORT ": the unit's output device
    QTreeWidget* cbk = nullptr;           // list "MIDI IN (Midi Controller) ": the controller input device
    QTimer* Timer3 = nullptr;             // repeating, 100 ms: the device list's housekeeping (Idle)
    QLabel* StatIn = nullptr;             // status line of the unit's input port (open, close, errors); hidden
    QLabel* StatOut = nullptr;            // status line of the unit's output port (open, close, data sent); hidden
    QLabel* StatK = nullptr;              // status line of the controller port (open, close, errors, long messages)
    QLabel* Stat = nullptr;               // status line at the top: "Not Connected", "KuvoCube Connected"
    QCheckBox* CheckMS = nullptr;         // "Activate CC Mapping"
    QPushButton* Reset = nullptr;         // "Reset": closes the ports, lists the devices again, reopens, polls
    QPushButton* More = nullptr;          // "More": shows or hides the lower half with the device lists

    void showConnectionStatus(const std::string& text) override;

    void listDevices();
    void scanPorts();
    void openUnitInput();
    void openControllerInput();
    void openUnitOutput();
    void closeUnitInput();
    void closeControllerInput();
    void closeUnitOutput();
    void setPortsEnabled(bool on);

    void MidiClockCheck_Action();
    void ChKbd_Action();
    void ChKbd_MouseUp();
    void Welcl_Action();
    void Gtt_Action();
    void okwc_Action();
    void cex2_Action();
    void cbi_Change();
    void Cbo_Change();
    void cbk_Change();
    void Timer3_Action();
    void CheckMS_Action();
    void Reset_Action();
    void More_Action();
    void Event_Activate();
    void Event_Close();

    // The text of the latest message box (tests read it).
    QString lastMessage;
    QPointer<QMessageBox> notice;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    MidiDeviceSetupWindow();
    void createControls();
    void message(const QString& text);
    void hookInput(MidiDevices::InputPort& port, QLabel* line, bool controller);
    bool noticeShown_ = false;
};
