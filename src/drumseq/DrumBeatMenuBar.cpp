/*
 * Builds the drum beat window's menus as entries that are found by name. The constructor runs one
 * builder per menu, and each builder makes its menu before it adds the items that name it as their
 * parent. The window later looks entries up by these same strings to connect its handlers and
 * skips a name it does not find, so renaming an entry here alone disconnects its command without
 * an error.
 */
#include "drumseq/DrumBeatMenuBar.h"

#include <QPointer>

namespace {
// Becomes null by itself when the window that owns the bar deletes it, so the next get() builds a
// new bar instead of returning a dangling pointer.
QPointer<DrumBeatMenuBar> g_bar;
}  // namespace

DrumBeatMenuBar* DrumBeatMenuBar::get() {
    if (!g_bar) g_bar = new DrumBeatMenuBar;
    return g_bar;
}

DrumBeatMenuBar::DrumBeatMenuBar() {
    setObjectName("DrumBeatMenuBar");
    buildFileMenu();
    buildEditMenu();
    buildMidiMenu();
    buildFunctionsMenu();
    buildSongArrangerMenu();
}

void DrumBeatMenuBar::buildFileMenu() {
    addMenuNamed("", "FileMenu", "&File");
    addItem("FileMenu", "FileLoadUserData", "Load User Data", "Cmd+O");
    addItem("FileMenu", "FileSaveUserDataAs", "Save Usesr Data As", "Cmd+S");
    addItem("FileMenu", "UntitledMenu2", "-");
    addItem("FileMenu", "FileLibrary", "Library", "Cmd+L");
    addItem("FileMenu", "FileDrumBeatTemplates", "Drum Beat Templates");
    addItem("FileMenu", "UntitledMenu1", "-");
    addItem("FileMenu", "FileClose", "Close", "Cmd+E");
}

void DrumBeatMenuBar::buildEditMenu() {
    addMenuNamed("", "EditMenu", "&Edit");
    addItem("EditMenu", "EditCopy", "&Copy", "Cmd+C");
    addItem("EditMenu", "EditPaste", "&Paste", "Cmd+V");
    addItem("EditMenu", "UntitledMenu0", "-");
    addItem("EditMenu", "EditWrite", "Write", "Cmd+W");
}

void DrumBeatMenuBar::buildMidiMenu() {
    addMenuNamed("", "MidiMenu", "Midi");
    addItem("MidiMenu", "MidiMidiSetup", "Midi Setup", "Cmd+M");
    addItem("MidiMenu", "MidiTransmitUserDrumSequenceData", "Transmit User Drum Sequence Data", "Cmd+T");
    addItem("MidiMenu", "MidiReceiveUserData", "Receive User Data", "Cmd+R");
}

void DrumBeatMenuBar::buildFunctionsMenu() {
    addMenuNamed("", "FunctionsMenu", "Functions");
    // A menu inside Functions: it names FunctionsMenu as its parent, and the five reset items name
    // FunctionsReset in turn.
    addMenuNamed("FunctionsMenu", "FunctionsReset", "Reset");
    addItem("FunctionsReset", "ResetAllSteps", "All Steps");
    addItem("FunctionsReset", "ResetKick", "Kick");
    addItem("FunctionsReset", "ResetSnare", "Snare");
    addItem("FunctionsReset", "ResetHats", "Hats");
    addItem("FunctionsReset", "ResetPerc", "Perc");
    addItem("FunctionsMenu", "FunctionsExpert", "Expert");
}

void DrumBeatMenuBar::buildSongArrangerMenu() { addMenuNamed("", "SongArrangerMenu", "Song Arranger"); }
