// A one-line edit field of a window with the two events its window binds:
//   KeyDown(key)  a key typed into the field, before the field takes it; true
//                 keeps it from the field (false: the field handles it)
//   TextChange()  the text changed, by typing, pasting or setText
// A key the field takes stays with it; the others (Escape, for one) go no
// further either, so that no key typed into the field reaches its window.
#pragma once
#include <QLineEdit>

#include <functional>
#include <string>

class EditField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditField(QWidget* parent = nullptr);

    std::function<bool(const std::string& key)> KeyDown;
    std::function<void()> TextChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
