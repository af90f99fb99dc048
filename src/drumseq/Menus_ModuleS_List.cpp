// The drum beat window's list, clipboard and file bodies. The file commands
// are here; the others come with the drum beat list and do nothing until then.
#include "core/L_File_load.h"
#include "core/VTQ_FileM_Module.h"
#include "editor/Menus_Module.h"

namespace Menus_Module {

void LmenuS_mnuPopCopy_Click() {}
void LmenuS_mnuPopPaste_Click() {}
void LmenuS_mnuPopSend_Click() {}
void LmenuS_mnuSCopy_Click() {}
void LmenuS_mnuSPaste_Click() {}
void LmenuS_mnuDBT_Click() {}

void LmenuS_mnuLUD_Click() {
    VTQ_FileM_Module::Set_FileDial(13, "");
    L_File_load::Load_KuvoCube_All();
}

void LmenuS_mnuSUD_Click() {
    VTQ_FileM_Module::Set_FileDial(14, "");
    L_File_load::Save_KuvoCube_As();
}

}  // namespace Menus_Module
