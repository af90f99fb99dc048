// The Write dialog: the user picks the user slot, and for a preset the name,
// under which the unit's edit buffer is written. It opens when an edit-buffer
// dump answers a pending write (through its view WriteDialogView, whose maker
// makes it) and is left only through OK or Cancel.
#pragma once
#include "core/Views.h"
#include "protocol/PendingRequests.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;
class PresetNameField;

class WriteDialog : public QDialog, public WriteDialogView {
    Q_OBJECT
public:
    // The one Write dialog, created (hidden, its list filled for the pending
    // kind) when there is none. Returns nullptr only while the program quits.
    static WriteDialog* get();
    static WriteDialog* existing();
    ~WriteDialog() override;

    QLabel* Label1 = nullptr;       // caption "Destination:"
    QLabel* CurPNo = nullptr;       // the chosen user slot, "U-00" to "U-99"
    QLabel* StaticText1 = nullptr;  // caption "Preset name:" over RenTxT
    QListWidget* List1 = nullptr;   // the user slots to write into, "U-00" to "U-99" with their names
    // The preset-name field: the name written with the preset or drum beat (a preset's own name to start with;
    // empty for a drum beat).
    PresetNameField* RenTxT = nullptr;
    QPushButton* scl = nullptr;  // "Cancel": closes, writing nothing
    QPushButton* oks = nullptr;  // "OK": writes into the chosen slot, then closes (none chosen: nothing)

    void List1_Change();
    void oks_Action();
    void scl_Action();
    void Event_Open();

    // Shows the dialog as a sheet of parent (document-modal); returns at once.
    // Without a parent it is modal to the whole program.
    void showWithin(QWidget* parent);

    // WriteDialogView: open until OK or Cancel. For a preset the name goes into
    // RenTxT (after the list is filled), selected, and the dialog becomes a sheet of the
    // main window; for a drum beat, of the drum beat window.
    bool isOpen() const override { return existing() == this; }
    void showForPreset(const std::string& name) override;
    void showForDrum() override;

    // The kind of write the list was filled for: a preset or a drum beat.
    PendingWrite kind() const { return kind_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit WriteDialog(QWidget* parent = nullptr);
    void finish();
    PendingWrite kind_ = PendingWrite::None;
    static QPointer<WriteDialog> instance_;
};
