// Single keys are off while a file dialog runs from a menu (the main, library
// or drum beat window's file commands, with their question boxes), and on
// again afterwards, whatever way the command ends.
#pragma once
#include "editor/ComputerKeys.h"

class KeysSuspended {
public:
    KeysSuspended() { ComputerKeys::keysDisabled = true; }
    ~KeysSuspended() { ComputerKeys::keysDisabled = false; }
    KeysSuspended(const KeysSuspended&) = delete;
    KeysSuspended& operator=(const KeysSuspended&) = delete;
};
