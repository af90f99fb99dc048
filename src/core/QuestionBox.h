// The three-way question box: one line of question above the buttons NO,
// Cancel and OK. The caller sets A____A::OKselect to 0, puts the question into
// Label, shows the box modally and reads the answer in A____A::OKselect when
// the box has closed: 0 Cancel, 1 OK, 2 NO. Closing it any other way leaves
// the answer as the caller set it.
#pragma once
#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

class MesQ : public QDialog {
    Q_OBJECT
public:
    // The single question box, created on first reference; it is destroyed
    // when it closes, so the next reference makes a fresh one. nullptr while
    // the program quits and there is none.
    static MesQ* get();

    QLabel* Label = nullptr;  // the line of question text ("-" until the caller sets it)
    // The buttons "&NO" (index 2), "&Cancel" (0) and "&OK" (1): index = the answer the button gives.
    std::array<QPushButton*, 3> cmdOK{};

    // The buttons' handler: stores the index in A____A::OKselect and closes.
    void cmdOK_Action(int index);

private:
    MesQ();
};
