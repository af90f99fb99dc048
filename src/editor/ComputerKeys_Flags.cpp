// The single-key control's flags (editor/ComputerKeys.h).
#include "editor/ComputerKeys.h"

namespace ComputerKeys {

bool keysDisabled = false;
bool keysSwitchedOff = false;
std::array<int32_t, 11> mutedLevels{};
std::function<bool()> ModifierHeld;

void resetKeys() {
    keysDisabled = false;
    keysSwitchedOff = false;
    mutedLevels.fill(0);
    ModifierHeld = nullptr;
}

}  // namespace ComputerKeys
