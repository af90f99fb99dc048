#include "controls/KeyText.h"

#include <QKeyEvent>

namespace KeyText {

std::string of(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
        return {};
    case Qt::Key_Left: return std::string(1, '\x1C');
    case Qt::Key_Right: return std::string(1, '\x1D');
    case Qt::Key_Up: return std::string(1, '\x1E');
    case Qt::Key_Down: return std::string(1, '\x1F');
    case Qt::Key_Escape: return std::string(1, '\x1B');
    default: return e.text().toLatin1().toStdString();
    }
}

}  // namespace KeyText
