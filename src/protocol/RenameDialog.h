// The Rename dialog: gives one preset a new six-character name in the unit's
// name code. What it renames is one of RenameKind.
#pragma once
#include "core/UnitData.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>

class QPushButton;
class PresetNameField;

// What the Rename dialog renames.
enum class RenameKind {
    EditBuffer,     // the unit's edit buffer (sent while typing)
    BankPreset,     // a preset of a bank in memory
    LibraryPreset,  // a library preset of the current category
    // A drum beat of a bank in memory (OK stores the name in the record only:
    // the unit keeps no drum beat names).
    BankDrumBeat,
};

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
    // (PresetNameField::selectName); returns when it has closed. bank is
    // that of a bank preset or drum beat (the user bank for the other kinds),
    // number its slot or the library item's position in the current category.
    void showFor(const std::string& name, RenameKind kind, Bank bank, int32_t number);

    // What the dialog renames: as showFor was given.
    RenameKind kind() const { return kind_; }
    Bank bank() const { return bank_; }
    int32_t number() const { return number_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    explicit RenameDialog(QWidget* parent = nullptr);
    bool closed_ = false;
    RenameKind kind_ = RenameKind::EditBuffer;
    Bank bank_ = Bank::User;
    int32_t number_ = 0;
    static QPointer<RenameDialog> instance_;
};
