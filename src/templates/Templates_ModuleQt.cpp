// Stand-ins until the template store and windows are built.
#include "templates/Templates_ModuleQt.h"

namespace Templates_Module {

std::string CREATETempl(int32_t kind) {
    (void)kind;
    return {};
}

void SENDTempl(int32_t kind, const std::string& t) {
    (void)kind;
    (void)t;
}

void SHOWTempl(int32_t kind) { (void)kind; }

}  // namespace Templates_Module
