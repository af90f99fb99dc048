// The preferences window: the four on/off preferences of App, one of them
// hidden. A tick or untick is stored at once; OK only closes the window.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

class PreferencesWindow : public QDialog {
    Q_OBJECT
public:
    // The single preferences window, created hidden on first reference and
    // destroyed when it closes. nullptr while the program quits and there is
    // none.
    static PreferencesWindow* get();

    QCheckBox* CheckBox1 = nullptr;  // "Receive User Data On start up": Preference::ReceiveAtStartup
    // "Delay parameters OS Ver 2.3 sysex command bug fix ": Preference::DelayBugFix, never visible
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;  // "Save Librarian on exit": Preference::SaveLibraryOnExit
    // "Save AMP / FX / Delay and Reverb templates on exit on exit": Preference::SaveTemplatesOnExit
    QCheckBox* CheckBox4 = nullptr;
    QPushButton* PushButton1 = nullptr;  // the "OK" button: closes the window

    void CheckBox1_Action();
    void CheckBox2_Action();
    void CheckBox3_Action();
    void CheckBox4_Action();
    void PushButton1_Action();
    // Shows each global in its box: ticked for 1, unticked for anything else.
    void Event_Activate();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    PreferencesWindow();
};
