/*
 * Builds the library window's labels and buttons; the labels only take their name and index, while
 * the buttons also relay Qt's clicked signal to their Action member.
 */
#include "library/LibraryWindowControls.h"

#include "core/WindowControls.h"

namespace LibraryWindowControls {

CatN::CatN(int index, QWidget* parent) : StaticText(parent) { WindowControls::name(this, "CatN", index); }

CatNu::CatNu(int index, QWidget* parent) : StaticText(parent) { WindowControls::name(this, "CatNu", index); }

BankLab::BankLab(int index, QWidget* parent) : StaticText(parent) { WindowControls::name(this, "BankLab", index); }

RadioButton1::RadioButton1(int index, QWidget* parent) : QRadioButton(parent) {
    WindowControls::name(this, "RadioButton1", index);
    connect(this, &QRadioButton::clicked, this, [this] {
        // Read at each click, so Action may be bound after construction; calling it while empty
        // would throw std::bad_function_call.
        if (Action) Action();
    });
}

SSCommand1::SSCommand1(int index, QWidget* parent) : QPushButton(parent) {
    WindowControls::name(this, "SSCommand1", index);
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

PushBB::PushBB(int index, QWidget* parent) : QPushButton(parent) {
    WindowControls::name(this, "PushBB", index);
    // Qt turns autoDefault on for buttons inside a QDialog, where Enter would press them; Space
    // still presses a focused button.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

}  // namespace LibraryWindowControls
