// Stand-in until the transparency pop-up is built.
#include "editor/TransWin.h"

void TransWin::ShowMe(QWidget* target, int32_t slot) {
    (void)target;
    (void)slot;
}
