// Single keys are off while a library file action runs (its question boxes
// and file dialogs take the keys), and on again afterwards, whatever way the
// action ends.
#pragma once
#include "editor/Vorn_FunctionsQt.h"

class KeysSuspended {
public:
    KeysSuspended() { Vorn_Functions::KeyDis = true; }
    ~KeysSuspended() { Vorn_Functions::KeyDis = false; }
    KeysSuspended(const KeysSuspended&) = delete;
    KeysSuspended& operator=(const KeysSuspended&) = delete;
};
