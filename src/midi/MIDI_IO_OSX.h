// The "Midi Setup" window: scans the MIDI ports, picks the unit's input and
// output by the name "kuvo cube", lets the user choose ports and a controller
// input, switches clock sensing and controller mapping, and shows whether the
// unit answers the identity request.
#pragma once
#include "protocol/MIDISYS.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QCheckBox;
class QFont;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTreeWidget;

class MIDI_IO_OSX : public QDialog, public MIDISYS::SetupView {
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

    // MIDISYS::SetupView: the status line.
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

// What both "Midi Setup" windows share: their controls, lists and the steps of
// a scan that do not depend on the MIDI path.
namespace MidiSetupParts {
// The frame both set-up windows share: title "Midi Setup", a plain non-modal
// window with close and minimise boxes, fixed at the given size.
void frame(QDialog* window, int width, int height);
// Controls as laid out: place and size in pixels, type size in pixels.
QFont pixelFont(int size);
QLabel* statusText(QWidget* parent, int x, int y, int w, int h, Qt::Alignment align, const char* colour, int size);
QCheckBox* checkBox(QWidget* parent, const char* text, int x, int y, int w, int h, int size, const char* tip);
QPushButton* button(QWidget* parent, const char* text, int x, int y, const char* tip);
// A port list: two columns (row number, label).
QTreeWidget* makeList(QWidget* parent, const QString& heading, int x, int y, int w, int h);
void fill(QTreeWidget* list, const std::vector<std::string>& labels, int count);
// First row whose column-1 text, lower-cased, contains "kuvo cube"; -1 when none.
int findUnit(QTreeWidget* list);
// The automatic choice of a scan once the lists are filled: the unit's rows
// by name (A____A::MDinVal, MDoutVal), selected and A____A::KuvoCube_ON set
// when both are found; the saved controller row selected, or "Activate"
// unticked (gox 1 around it) when that row is not in the list.
void chooseUnitPorts(QTreeWidget* cbi, QTreeWidget* Cbo, QTreeWidget* cbk, QCheckBox* ChKbd, int& gox);
// Tells once that no MIDI system could be opened: a box on the window that
// does not block, and "Kuvo Cube NOT connected" in the main window's status line.
QMessageBox* tellNoMidiSystem(QWidget* parent);
// The window became active: the two switches show their state (gox 1 around
// it), then the identity request goes out.
void activated(QCheckBox* CheckMS, QCheckBox* MidiClockCheck, int& gox);
}  // namespace MidiSetupParts
