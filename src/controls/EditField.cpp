#include "controls/EditField.h"

#include <QKeyEvent>

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (TextChange) TextChange();
    });
}

void EditField::keyPressEvent(QKeyEvent* e) {
    // The key as one character: Return and Enter are 13, Escape 27.
    std::string key = e->text().toLatin1().toStdString();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = "\r";
    else if (e->key() == Qt::Key_Escape) key = "\x1B";
    if (KeyDown && !key.empty() && KeyDown(key)) return e->accept();
    QLineEdit::keyPressEvent(e);
    e->accept();
}
