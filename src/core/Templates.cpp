/*
 * Defines the four dialog strings, which keep their text until overwritten or cleared by reset.
 */
#include "core/Templates.h"

namespace Templates {

std::string dialogFileName;
std::string dialogExtension;
std::string dialogFilter;
std::string dialogTitle;

void reset() {
    dialogFileName.clear();
    dialogExtension.clear();
    dialogFilter.clear();
    dialogTitle.clear();
}

}  // namespace Templates
