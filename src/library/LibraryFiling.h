// The store's answer to the LibraryStore hook (core/Views.h): the edit-buffer
// dump parser files "Add Current" into the library through it. The start-up
// wiring registers it (app/Wiring.cpp).
#pragma once
#include "core/Views.h"

class LibraryFiling : public LibraryStore {
public:
    // The one instance the wiring registers.
    static LibraryFiling& instance();

    // Files item into cat through Library::addToCategory. A category that is full is told once
    // the received dump has been handled, never from inside the MIDI handler.
    void addToCategory(const PresetRef& item, int32_t cat) override;
};
