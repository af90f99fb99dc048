// The three-way question box: one line of question above the buttons NO,
// Cancel and OK. The caller sets State::questionAnswer to 0, puts the question into
// Label, shows the box modally and reads the answer in State::questionAnswer when
// the box has closed: 0 Cancel, 1 OK, 2 NO. Closing it any other way leaves
// the answer as the caller set it.
#pragma once
#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

class QuestionBox : public QDialog {
    Q_OBJECT
public:
    // The single question box, created on first reference; it is destroyed
    // when it closes, so the next reference makes a fresh one. nullptr while
    // the program quits and there is none.
    static QuestionBox* get();

    QLabel* Label = nullptr;  // the line of question text ("-" until the caller sets it)
    // The buttons "&NO" (index 2), "&Cancel" (0) and "&OK" (1): index = the answer the button gives.
    std::array<QPushButton*, 3> cmdOK{};

    // The buttons' handler: stores the index in State::questionAnswer and closes.
    void cmdOK_Action(int index);

private:
    QuestionBox();
};
