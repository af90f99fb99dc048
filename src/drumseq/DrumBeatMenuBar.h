// DrumBeatMenuBar: the menu bar of the drum beat window, with the menus File, Edit,
// Midi, Functions and Song Arranger. Every entry (menus and separators too)
// is a QAction whose object name is the entry's name (a NamedMenuBar);
// handlers are bound to those names by the window (DrumBeatWindow::AddMenuHandlers).
#pragma once
#include "controls/NamedMenuBar.h"

class DrumBeatMenuBar : public NamedMenuBar {
    Q_OBJECT
public:
    // The one bar of the program, made on the first call; the drum beat
    // window takes it and owns it from then on.
    static DrumBeatMenuBar* get();

    // item(name), the entry of a name, comes from NamedMenuBar.

    // The builders, in the order the constructor runs them.
    void buildFileMenu();  // File
    void buildEditMenu();  // Edit
    void buildMidiMenu();  // Midi
    void buildFunctionsMenu();  // Functions
    void buildSongArrangerMenu();  // Song Arranger

private:
    DrumBeatMenuBar();
};
