#include "core/CategoryNames.h"

#include "core/State.h"

namespace CategoryNames {

bool writeDefaults() {
    for (const auto& name : State::categoryLabels)
        if (!name.empty()) return false;
    static const char* const names[13] = {
        "- Not Assigned -", "Pop", "Rock", "Lead", "Clean", "Bass", "Chords",
        "Reggae", "Classic", "Spanish", "Electric", "Dance", "Soft"};
    for (int i = 0; i < 32; ++i) State::categoryLabels[i] = i < 13 ? names[i] : "-";
    return true;
}

}  // namespace CategoryNames
