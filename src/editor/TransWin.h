// The window-transparency pop-up.
#pragma once
#include <QWidget>

#include <cstdint>

class TransWin : public QWidget {
    Q_OBJECT
public:
    // Shows the pop-up for `target`, remembering its setting in slot `slot`
    // (0 to 10) of ZZZZZ::TransPar.
    static void ShowMe(QWidget* target, int32_t slot);
};
