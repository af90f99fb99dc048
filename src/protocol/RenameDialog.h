// The Rename dialog: gives one preset a new six-character name in the unit's
// name code. Kinds: "EDIT" the unit's edit buffer (sent while typing), "KC" a
// preset of a bank in memory, "LBP" a library preset, "SEQ" a drum beat of a
// bank in memory (OK stores the name in the record only: the unit keeps no
// drum beat names).
#pragma once
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>

class QPushButton;
class PresetNameField;

class RenameDialog : public QDialog {
    Q_OBJECT
public:
    // The one Rename dialog, created invisible when there is none. Returns
    // nullptr only while the program quits.
    static RenameDialog* get();
    static RenameDialog* existing();

    PresetNameField* EditF = nullptr;          // the preset-name field holding the new name
    QPushButton* PushButton1 = nullptr;  // "Cancel": closes
    // "OK": renames the bank or library item in memory (an "EDIT" name has gone out as it was typed), then closes.
    QPushButton* PushButton2 = nullptr;

    void PushButton1_Action();
    void PushButton2_Action();
    void Event_Close();
    // Shows the dialog modally for one item, its name selected in the field
    // (PresetNameField::selectName); returns when it has closed.
    void showFor(const std::string& name, const std::string& kind, int32_t bank, int32_t number);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    explicit RenameDialog(QWidget* parent = nullptr);
    bool closed_ = false;
    static QPointer<RenameDialog> instance_;
};
