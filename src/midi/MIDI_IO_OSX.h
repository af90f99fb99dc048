// The "Midi Setup" window this build opens; MIDI_IO_PC is the numbered-device one.
// It scans the MIDI ports, picks the unit's input and output by the name
// "kuvo cube", lets the user choose ports and a controller input, switches
// clock sensing and controller mapping, and shows whether the unit answers the
// identity request. What both windows share is in midi/MidiSetupKit.h.
#pragma once
#include "core/Views.h"

#include <QDialog>
#include <QPointer>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTreeWidget;

class MIDI_IO_OSX : public QDialog, public MidiSetupView {
    Q_OBJECT
public:
    // The single window, created hidden on first use; its opening scans and
    // connects the ports before this returns. While the program quits it is
    // not created again (nullptr then).
    static MIDI_IO_OSX* get();
    // The window if it exists, without creating it.
    static MIDI_IO_OSX* existing();
    ~MIDI_IO_OSX() override;

    static constexpr int kWidth = 589;
    static constexpr int kShortHeight = 192;
    static constexpr int kTallHeight = 302;

    // 1 while the window's own code sets its check boxes.
    int gox = 0;

    // Controls.
    QLabel* Stat = nullptr;
    QCheckBox* MidiClockCheck = nullptr;
    QCheckBox* CheckMS = nullptr;
    QLabel* StatIn = nullptr;
    QLabel* StatOut = nullptr;
    QLabel* StatK = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTreeWidget* cbk = nullptr;
    QCheckBox* ChKbd = nullptr;
    QPushButton* More1 = nullptr;
    QPushButton* Reset1 = nullptr;
    QPushButton* Welcl = nullptr;
    QTreeWidget* cbi = nullptr;
    QTreeWidget* Cbo = nullptr;
    QPushButton* Gtt = nullptr;

    // MidiSetupView: the status line.
    void setStat(const std::string& text) override;

    // Scan: client and ports, lists, automatic choice by name, connections.
    void InitializeM();
    void MidiOSXDevices();

    // Handlers.
    void MidiClockCheck_Action();
    void ChKbd_Action();
    void Welcl_Action();
    void Gtt_Action();
    void cbi_Change();
    void Cbo_Change();
    void cbk_Change();
    void CheckMS_Action();
    void Reset1_Action();
    void More1_Action();
    void Event_Activate();
    void Event_Close();

    // The notice shown when no MIDI system could be opened (once per run).
    QPointer<QMessageBox> notice;

    // Selected row of a list, -1 for none.
    static int selectedRow(QTreeWidget* list);
    static void selectRow(QTreeWidget* list, int row);

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    MIDI_IO_OSX();
    void CreateControls();
    bool noticeShown_ = false;
};
