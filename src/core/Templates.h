// Templates_Module's core half; the template store and the template files are
// the templates' half, templates/Templates_ModuleQt.h.
// The state of the file dialogs, kept from one dialog to the next (see
// VTQ_FileM_Module::Set_FileDial and ShowMeOpen).
#pragma once
#include <string>

namespace Templates_Module {

extern std::string FILEMANFileName;
extern std::string FILEMANDefaultExt;
extern std::string FILEMANFilter;
extern std::string FILEMANDialogTitle;

// Empties the four strings (tests).
void reset();

}  // namespace Templates_Module
