// Templates, its file dialogs' state; the template store and the template
// files are in templates/TemplatesQt.h.
// The state of the file dialogs, kept from one dialog to the next (see
// Files::prepareFileDialog and showFileDialog).
#pragma once
#include <string>

namespace Templates {

extern std::string dialogFileName;
extern std::string dialogExtension;
extern std::string dialogFilter;
extern std::string dialogTitle;

// Empties the four strings (tests).
void reset();

}  // namespace Templates
