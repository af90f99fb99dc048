#include "editor/L_Menu_Module.h"

namespace L_Menu_Module {

int32_t ParLedSeqOn = 0;

// Stand-in: the toggle comes with the main window's commands.
void Menu_FUN(int32_t key, int32_t modifier, int32_t context) {
    (void)key;
    (void)modifier;
    (void)context;
}

void reset() { ParLedSeqOn = 0; }

}  // namespace L_Menu_Module
