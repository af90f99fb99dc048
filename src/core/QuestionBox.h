// The three-way question box: one line of question above the buttons NO,
// Cancel and OK. ask() puts the question into Label, shows the box modally and
// gives the answer when the box has closed; closing it any other way answers
// Cancel.
#pragma once
#include <QDialog>
#include <QString>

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

    // The answers; each one's value is the member number of its button in cmdOK.
    enum class Answer { Cancel = 0, Ok = 1, No = 2 };
    // Asks question in the box, modally; Cancel while the program quits.
    static Answer ask(const QString& question);

    QLabel* Label = nullptr;  // the line of question text ("-" until the caller sets it)
    // The buttons "&NO" (index 2), "&Cancel" (0) and "&OK" (1): index = the answer the button gives.
    std::array<QPushButton*, 3> cmdOK{};

    // The buttons' handler: index is the answer the button gives (its member
    // number); ask() gives it once the box has closed.
    void cmdOK_Action(int index);

private:
    QuestionBox();
    Answer* answer_ = nullptr;  // where ask() waits for the answer, while it does
};
