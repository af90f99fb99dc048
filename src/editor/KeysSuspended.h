// Single keys are off while a file dialog runs from a menu (the main, library
// or drum beat window's file commands, with their question boxes), and on
// again afterwards, whatever way the command ends. A suspension inside
// another leaves the keys off until the outer one ends.
#pragma once

class KeysSuspended {
public:
    KeysSuspended();
    ~KeysSuspended();
    KeysSuspended(const KeysSuspended&) = delete;
    KeysSuspended& operator=(const KeysSuspended&) = delete;

private:
    bool wasDisabled_;
};
