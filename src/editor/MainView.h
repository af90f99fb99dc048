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

    // --- What the parameter setters and the dump parsers show. ---
    // ParC(i), the control of preset parameter i: value, range (not clamping
    // the value), label-table row, visibility, and text style (Param: 2 normal
    // bold green, 22 darker green) with a repaint.
    virtual void setParCValue(int i, int v) { (void)i; (void)v; }
    virtual void setParCMinMax(int i, int min, int max) { (void)i; (void)min; (void)max; }
    virtual void setParCLabelRow(int i, int row) { (void)i; (void)row; }
    virtual void setParCVisible(int i, bool visible) { (void)i; (void)visible; }
    virtual void setParCStyle(int i, int style) { (void)i; (void)style; }
    // LabFX(i), the captions above the effect knobs (5 to 7).
    virtual void setLabFXCaption(int i, const std::string& text) { (void)i; (void)text; }
    virtual void setLabFXVisible(int i, bool visible) { (void)i; (void)visible; }
    // ParFX(i), the Amp/FX/Delay/Reverb switches (0 to 3), and their state.
    virtual void setParFXValue(int i, int v) { (void)i; (void)v; }
    virtual int ParFXValue(int i) const { (void)i; return 0; }
    // ParLedQ(i), the drum send LEDs "To Delay", "To Input", "To Reverb".
    virtual void setParLedQ(int i, bool on) { (void)i; (void)on; }
    // ParM(g), the control of global setting g (2 to 12).
    virtual void setParMValue(int g, int v) { (void)g; (void)v; }
    // Current preset number and name; current drum beat number and name (0, 1).
    virtual void setCurPNo(const std::string& text) { (void)text; }
    virtual void setCurPName(const std::string& text) { (void)text; }
    virtual void setCurDNo(int i, const std::string& text) { (void)i; (void)text; }
    virtual void setCurDName(int i, const std::string& text) { (void)i; (void)text; }
    // Name column of row `row` of the preset list PrGrid; a row the list does
    // not have is left alone.
    virtual void setPrGridName(int row, const std::string& name) { (void)row; (void)name; }

    static MainView* get();          // never null: a do-nothing view until one registers
    static void set(MainView* view); // nullptr goes back to the do-nothing view
};
