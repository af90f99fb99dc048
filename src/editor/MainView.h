// What the logic layer may change on the main window. The window implements it
// and registers itself when created; tests register a recording fake. Every
// operation has an empty default so a fake overrides only what it checks.
#pragma once
#include <string>

class MainView {
public:
    virtual ~MainView() = default;

    // The status line at the bottom of the main window.
    virtual void setStatus(const std::string& text) { (void)text; }

    // Gives button `index` of the control array SeqBut the named picture
    // (e.g. "kc_butround_playon" for the drum Start button while running).
    virtual void setSeqButPicture(int index, const std::string& picture) { (void)index; (void)picture; }

    // A message box the user must acknowledge (a refused file, a data file
    // kept aside).
    virtual void showMessage(const std::string& text) { (void)text; }
    // Whether the library category selector CatText is visible (the preset
    // list shows a library category instead of a bank).
    virtual bool catTextVisible() const { return false; }
    // Fills the preset list with bank 0 (user) or 1 (factory) and selects the
    // current preset again, as a click on the bank label does.
    virtual void BankLab_Click(int bank) { (void)bank; }

    static MainView* get();          // never null: a do-nothing view until one registers
    static void set(MainView* view); // nullptr goes back to the do-nothing view
};
