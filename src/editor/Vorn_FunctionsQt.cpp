#include "editor/Vorn_FunctionsQt.h"

namespace Vorn_Functions {

bool KeyDis = false;
bool KeyboardOFF = false;
std::array<int32_t, 11> MuteSQ{};

// Stand-in: the key table comes with the main window's menu bar.
void Komputer(const std::string& key) { (void)key; }

void resetKeys() {
    KeyDis = false;
    KeyboardOFF = false;
    MuteSQ.fill(0);
}

}  // namespace Vorn_Functions
