#include "core/Templates_Module.h"

namespace Templates_Module {

std::string FILEMANFileName;
std::string FILEMANDefaultExt;
std::string FILEMANFilter;
std::string FILEMANDialogTitle;

void reset() {
    FILEMANFileName.clear();
    FILEMANDefaultExt.clear();
    FILEMANFilter.clear();
    FILEMANDialogTitle.clear();
}

}  // namespace Templates_Module
