// The drum beat window's step-editing bodies; they come with the drum beat
// model and do nothing until then.
#include "editor/Menus_Module.h"

namespace Menus_Module {

void LmenuS_mnuSAM_Click(int32_t n) { (void)n; }

void LmenuS_mnuDrst_Click(int32_t voice) { (void)voice; }

void LmenuS_mnuDrstA_Click() {}

}  // namespace Menus_Module
