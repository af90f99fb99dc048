// The single-key control's state (editor/ComputerKeys.h) and the suspension
// of the keys (editor/KeysSuspended.h).
#include "editor/ComputerKeys.h"
#include "editor/KeysSuspended.h"

#include <array>

namespace ComputerKeys {

namespace {
bool g_keysDisabled = false;
bool g_keysSwitchedOff = false;
// Entry n (4 to 7): the level drum-beat value n had when its mute key last
// muted it.
std::array<int32_t, 11> g_mutedLevels{};
}  // namespace

std::function<bool()> ModifierHeld;

bool keysDisabled() { return g_keysDisabled; }

bool keysSwitchedOff() { return g_keysSwitchedOff; }

void switchKeysOff(bool off) { g_keysSwitchedOff = off; }

int32_t mutedLevel(int32_t n) { return n >= 0 && std::size_t(n) < g_mutedLevels.size() ? g_mutedLevels[std::size_t(n)] : 0; }

int32_t muteOrUnmute(int32_t n, int32_t value) {
    if (n < 0 || std::size_t(n) >= g_mutedLevels.size()) return value;
    const int32_t sample = value / 10, level = value % 10;
    if (level > 0) {
        g_mutedLevels[std::size_t(n)] = level;
        return sample * 10;
    }
    return sample * 10 + g_mutedLevels[std::size_t(n)];
}

void resetKeys() {
    g_keysDisabled = false;
    g_keysSwitchedOff = false;
    g_mutedLevels.fill(0);
    ModifierHeld = nullptr;
}

}  // namespace ComputerKeys

KeysSuspended::KeysSuspended() : wasDisabled_(ComputerKeys::g_keysDisabled) { ComputerKeys::g_keysDisabled = true; }

KeysSuspended::~KeysSuspended() { ComputerKeys::g_keysDisabled = wasDisabled_; }
