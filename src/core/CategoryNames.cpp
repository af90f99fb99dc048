#include "core/VTQ_Initial_Module.h"

#include "core/A____A.h"

namespace VTQ_Initial_Module {

bool InitCat() {
    for (const auto& name : A____A::CatLabel)
        if (!name.empty()) return false;
    static const char* const names[13] = {
        "- Not Assigned -", "Pop", "Rock", "Lead", "Clean", "Bass", "Chords",
        "Reggae", "Classic", "Spanish", "Electric", "Dance", "Soft"};
    for (int i = 0; i < 32; ++i) A____A::CatLabel[i] = i < 13 ? names[i] : "-";
    return true;
}

}  // namespace VTQ_Initial_Module
