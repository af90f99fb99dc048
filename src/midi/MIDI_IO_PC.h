// The second "Midi Setup" window, for the platform switch at 1: the same
// choices as MIDI_IO_OSX on numbered devices (midi/MidiDevices.h), with port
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

class MIDI_IO_PC : public QDialog, public MidiSetupView {
    Q_OBJECT
public:
    // The single window, created hidden on first use; its opening lists the
    // devices and opens the unit's ports. Not created again while quitting.
    static MIDI_IO_PC* get();
    static MIDI_IO_PC* existing();
    ~MIDI_IO_PC() override;

    static constexpr int kWidth = 585;
    static constexpr int kShortHeight = 192;
    static constexpr int kTallHeight = 302;

    int gox = 0;
    std::unique_ptr<MidiDevices::InputPort> input_K;   // controller input
    std::unique_ptr<MidiDevices::InputPort> input_S;   // unit input
    std::unique_ptr<MidiDevices::OutputPort> output_S; // unit output
    std::unique_ptr<MidiDevices::DeviceList> midiX;

    QGroupBox* Frame1 = nullptr;
    QCheckBox* MidiClockCheck = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* ChKbd = nullptr;
    QPushButton* Welcl = nullptr;
    QPushButton* Gtt = nullptr;
    QPushButton* okwc = nullptr;
    QPushButton* cex2 = nullptr;
    QTreeWidget* cbi = nullptr;
    QTreeWidget* Cbo = nullptr;
    QTreeWidget* cbk = nullptr;
    QTimer* Timer3 = nullptr;
    QLabel* StatIn = nullptr;
    QLabel* StatOut = nullptr;
    QLabel* StatK = nullptr;
    QLabel* Stat = nullptr;
    QCheckBox* CheckMS = nullptr;
    QPushButton* Reset = nullptr;
    QPushButton* More = nullptr;

    void setStat(const std::string& text) override;

    void MidiPCDevices();
    void InitializeM();
    void MIDIINS_PC_ACTIVATE();
    void MIDIINK_PC_ACTIVATE();
    void MIDIOUT_PC_ACTIVATE();
    void MIDIINS_PC_DEACTIVATE();
    void MIDIINK_PC_DEACTIVATE();
    void MIDIOUT_PC_DEACTIVATE();
    void ACTIVATE_Click(bool on);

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
    MIDI_IO_PC();
    void CreateControls();
    void message(const QString& text);
    void hookInput(MidiDevices::InputPort& port, QLabel* line, bool controller);
    bool noticeShown_ = false;
};
