// The single-key control's flags (editor/Vorn_FunctionsQt.h).
#include "editor/Vorn_FunctionsQt.h"

namespace Vorn_Functions {

bool KeyDis = false;
bool KeyboardOFF = false;
std::array<int32_t, 11> MuteSQ{};
std::function<bool()> ModifierHeld;

void resetKeys() {
    KeyDis = false;
    KeyboardOFF = false;
    MuteSQ.fill(0);
    ModifierHeld = nullptr;
}

}  // namespace Vorn_Functions
