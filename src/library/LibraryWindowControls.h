// The control classes of the library window LibraryWindow, one per control array.
// None adds behaviour to its base: each member carries its name and Index
// (core/WindowControls.h) from its construction, and the window binds its
// events (the std::function members) to the handler the array shares.
#pragma once
#include "controls/StaticText.h"

#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace LibraryWindowControls {

// The name label of category Index.
class CatN : public StaticText {
    Q_OBJECT
public:
    CatN(int index, QWidget* parent);
};

// The count label of category Index: "-" or "(count)".
class CatNu : public StaticText {
    Q_OBJECT
public:
    CatNu(int index, QWidget* parent);
};

// The heading of the category column.
class BankLab : public StaticText {
    Q_OBJECT
public:
    BankLab(int index, QWidget* parent);
};

// The drag mode buttons "Drag and Drop" (0) and "Multi Select" (1); a click
// raises Action.
class RadioButton1 : public QRadioButton {
    Q_OBJECT
public:
    RadioButton1(int index, QWidget* parent);
    std::function<void()> Action;
};

// The move button: a small bevel with an icon, never taking the keyboard
// focus; a press raises Action.
class SSCommand1 : public QPushButton {
    Q_OBJECT
public:
    SSCommand1(int index, QWidget* parent);
    std::function<void()> Action;
};

// The push buttons "Load" (5), "Save" (6), "New" (7) and "Add Current" (8); a
// press raises Action.
class PushBB : public QPushButton {
    Q_OBJECT
public:
    PushBB(int index, QWidget* parent);
    std::function<void()> Action;
};

}  // namespace LibraryWindowControls
