// MenuSeq: the menu bar of the drum beat window, with the menus File, Edit,
// Midi, Functions and Song Arranger. Every entry (menus and separators too)
// is a QAction whose object name is the entry's name (a NamedMenuBar);
// handlers are bound to those names by the window (LSeq::AddMenuHandlers).
#pragma once
#include "controls/NamedMenuBar.h"

class MenuSeq : public NamedMenuBar {
    Q_OBJECT
public:
    // The one bar of the program, made on the first call; the drum beat
    // window takes it and owns it from then on.
    static MenuSeq* get();

    // item(name), the entry of a name, comes from NamedMenuBar.

    // The builders, in the order the constructor runs them.
    void Untitled0();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Midi
    void Untitled4();  // Functions
    void Untitled5();  // Song Arranger

private:
    MenuSeq();
};
