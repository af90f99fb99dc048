// Stand-in bodies: each command does nothing until the main window's commands
// are built.
#include "editor/Menus_Module.h"

namespace Menus_Module {

void Lmenu_mnuRecC_Click() {}
void Lmenu_mnuTrnC_Click() {}
void Lmenu_mnuCopy_Click() {}
void Lmenu_mnuPaste_Click() {}
void Lmenu_mnuPopCopy_Click() {}
void Lmenu_mnuPopPaste_Click() {}
void Lmenu_mnuPopSend_Click() {}
void Lmenu_mnuCopyPar_Click() {}
void Lmenu_mnuPastePar_Click() {}
void Lmenu_mnuTempl_Click() {}
void Lmenu_mnuFD_Click(int32_t mode) { (void)mode; }
void Lmenu_mnuRUD_Click() {}
void Lmenu_mnuRFD_Click() {}
void Lmenu_mnuTUDP_Click() {}
void Lmenu_mnuTUDD_Click() {}
void Lmenu_mnuLUD_Click() {}
void Lmenu_mnuSUD_Click() {}
void Lmenu_mnuMS_Click() {}

}  // namespace Menus_Module
