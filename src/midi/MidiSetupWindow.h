// The "Midi Setup" window this build opens; MidiDeviceSetupWindow is the numbered-device one.
// It scans the MIDI ports, picks the unit's input and output by the name
// "kuvo cube", lets the user choose ports and a controller input, switches
// clock sensing and controller mapping, and shows whether the unit answers the
// identity request. What both windows share is in midi/MidiSetupKit.h.
#pragma once
#include "core/Views.h"
#include "midi/MidiPorts.h"

#include <QDialog>
#include <QPointer>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTreeWidget;

class MidiSetupWindow : public QDialog, public MidiSetupView {
    Q_OBJECT
public:
    // The single window, created hidden on first use; its opening scans and
    // connects the ports before this returns. While the program quits it is
    // not created again (nullptr then).
    static MidiSetupWindow* get();
    // The window if it exists, without creating it.
    static MidiSetupWindow* existing();
    ~MidiSetupWindow() override;

    static constexpr int kWidth = 589;
    static constexpr int kShortHeight = 192;
    static constexpr int kTallHeight = 302;

    // Controls.
    QLabel* Stat = nullptr;               // status line at the top: "Not Connected", "KuvoCube Connected"
    QCheckBox* MidiClockCheck = nullptr;  // "Enable Midi Clock sensing"
    QCheckBox* CheckMS = nullptr;         // "Activate CC Mapping"
    QLabel* StatIn = nullptr;             // status line of the unit's input port; nothing writes it here
    QLabel* StatOut = nullptr;            // status line of the unit's output port; nothing writes it here
    QLabel* StatK = nullptr;              // status line of the controller input port; nothing writes it here
    QGroupBox* Frame1 = nullptr;          // frame around the controller input list cbk and its box ChKbd
    QTreeWidget* cbk = nullptr;           // list "MIDI IN (Midi Controller) ": the controller input port
    QCheckBox* ChKbd = nullptr;           // "Activate": the controller input port on or off
    QPushButton* More1 = nullptr;         // "More": shows or hides the lower half with the port lists
    QPushButton* Reset1 = nullptr;        // "Reset": closes the MIDI client, scans and connects again, polls
    QPushButton* Welcl = nullptr;         // "Close": hides the window
    QTreeWidget* cbi = nullptr;           // list "MIDI IN PORT": the port the unit sends to the program on
    QTreeWidget* Cbo = nullptr;           // list "MIDI OUT PORT ": the port the program sends to the unit on
    QPushButton* Gtt = nullptr;           // "Poll": sends the identity request (placed below the window's lower edge)

    // MidiSetupView: the status line; the MIDI system gone; messages lost.
    void showConnectionStatus(const std::string& text) override;
    void showMidiSystemLost() override;
    void showInputLost(MidiPorts::InputPort port) override;
    // The JACK server runs no period for the client (paused: stopped where it
    // is, or waiting for a client held in its graph), or runs it again: told
    // in the notice; once it runs it again, the unit is asked who it is.
    void showServerPaused(bool paused);

    // Scan: client and ports, lists, automatic choice by name, connections.
    void scanPorts();
    void listPorts();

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

    // The notice shown when no MIDI system could be opened (once per run),
    // when the JACK server in use stopped or stopped answering, or answers
    // again (each time), or when messages that
    // came in were lost (once per client); closed by a scan that opens a MIDI
    // system.
    QPointer<QMessageBox> notice;

    // Selected row of a list, -1 for none.
    static int selectedRow(QTreeWidget* list);
    static void selectRow(QTreeWidget* list, int row);

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    MidiSetupWindow();
    void createControls();
    // Fills the three port lists from the port layer's latest listing.
    void fillLists();
    bool noticeShown_ = false;
};
