#include "drumseq/MenuSeq.h"

#include <QPointer>

namespace {
QPointer<MenuSeq> g_bar;
}  // namespace

MenuSeq* MenuSeq::get() {
    if (!g_bar) g_bar = new MenuSeq;
    return g_bar;
}

MenuSeq::MenuSeq() {
    setObjectName("MenuSeq");
    Untitled0();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

void MenuSeq::Untitled0() {
    addMenuNamed("", "FileMenu", "&File");
    addItem("FileMenu", "FileLoadUserData", "Load User Data", "Cmd+O");
    addItem("FileMenu", "FileSaveUsesrDataAs", "Save Usesr Data As", "Cmd+S");
    addItem("FileMenu", "UntitledMenu2", "-");
    addItem("FileMenu", "FileLibrary", "Library", "Cmd+L");
    addItem("FileMenu", "FileDrumBeatTemplates", "Drum Beat Templates");
    addItem("FileMenu", "UntitledMenu1", "-");
    addItem("FileMenu", "FileClose", "Close", "Cmd+E");
}

void MenuSeq::Untitled2() {
    addMenuNamed("", "EditMenu", "&Edit");
    addItem("EditMenu", "EditCopy", "&Copy", "Cmd+C");
    addItem("EditMenu", "EditPaste", "&Paste", "Cmd+V");
    addItem("EditMenu", "UntitledMenu0", "-");
    addItem("EditMenu", "EditWrite", "Write", "Cmd+W");
}

void MenuSeq::Untitled3() {
    addMenuNamed("", "MidiMenu", "Midi");
    addItem("MidiMenu", "MidiMidiSetup", "Midi Setup", "Cmd+M");
    addItem("MidiMenu", "MidiTransmitUserDrumSequenceData", "Transmit User Drum Sequence Data", "Cmd+T");
    addItem("MidiMenu", "MidiReceiveUserData", "Receive User Data", "Cmd+R");
}

void MenuSeq::Untitled4() {
    addMenuNamed("", "FunctionsMenu", "Functions");
    addMenuNamed("FunctionsMenu", "FunctionsReset", "Reset");
    addItem("FunctionsReset", "ResetAllSteps", "All Steps");
    addItem("FunctionsReset", "ResetKick", "Kick");
    addItem("FunctionsReset", "ResetSnare", "Snare");
    addItem("FunctionsReset", "ResetHats", "Hats");
    addItem("FunctionsReset", "ResetPerc", "Perc");
    addItem("FunctionsMenu", "FunctionsExpert", "Expert");
}

void MenuSeq::Untitled5() { addMenuNamed("", "SongArrangerMenu", "Song Arranger"); }
