// The preferences window: four on/off preferences of A____A, one of them
// hidden. A tick or untick is stored at once; OK only closes the window.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

class SEPref : public QDialog {
    Q_OBJECT
public:
    // The single preferences window, created hidden on first reference and
    // destroyed when it closes. nullptr while the program quits and there is
    // none.
    static SEPref* get();

    QCheckBox* CheckBox1 = nullptr;  // A____A::PrefRec
    QCheckBox* CheckBox2 = nullptr;  // A____A::PrefDlyBug, never visible
    QCheckBox* CheckBox3 = nullptr;  // A____A::PrefSaveLib
    QCheckBox* CheckBox4 = nullptr;  // A____A::PrefSaveTmp
    QPushButton* PushButton1 = nullptr;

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
    SEPref();
};
