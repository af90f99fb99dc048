/*
 * Builds a complete menu bar in one go: the constructor fixes the palette, then runs one builder
 * per menu, and each builder creates its menu before appending items to it by name. The names tie
 * everything together, since items find their menu through them and later lookups find the items.
 * The local addMenuNamed and addItem wrap those of NamedMenuBar to add menu roles and icons. No
 * commands are bound here; the one connection keeps the check mark of the computer keys item
 * current.
 */
#include "editor/MainMenuBar.h"

#include "controls/Pictures.h"
#include "editor/ComputerKeys.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

// The constructor is private, so this is the way to get a bar. It is created without a parent, so
// it leaks unless the caller hands it to a window or deletes it.
MainMenuBar* MainMenuBar::make() { return new MainMenuBar; }

// The builders append, so their order here is the order of the menus on the bar.
MainMenuBar::MainMenuBar() {
    setObjectName("MainMenuBar");
    // The bar keeps the desktop's colours: a window that paints itself dark
    // (the main window) would otherwise hand it a dark ground under dark
    // text.
    QPalette own = QApplication::palette(this);
    // Sets every bit of the mask, which marks all colour roles as chosen explicitly, so none is
    // filled in from the parent's palette. It has to happen before setPalette, which takes a copy.
    own.setResolveMask(~QPalette::ResolveMask(0));
    setPalette(own);
    buildFileMenu();
    buildEditMenu();
    buildMidiMenu();
    buildTemplatesMenu();
    buildKeysMenu();
    buildHelpMenu();
}

// The order of the calls is the order of the entries. Separators get names of their own too, each
// different, so that a name stands for one entry.
void MainMenuBar::buildFileMenu() {
    addMenuNamed("FileMenu", "&File");
    addItem("FileMenu", "FileLoadUserData", "Load User Data", "Cmd+O", "i_open");
    addItem("FileMenu", "FileSaveUserDataAs", "Save User Data As", "Cmd+S", "i_save");
    addItem("FileMenu", "UntitledMenu3", "-");
    addItem("FileMenu", "FilePreloadFactoryUserPresets", "Preload Factory User Presets", "", "i_kc");
    addItem("FileMenu", "UntitledSeparator4", "-");
    addItem("FileMenu", "LibraryLibrary", "Library", "Cmd+L", "i_Lib");
    addItem("FileMenu", "UntitledMenu2", "-");
    addItem("FileMenu", "FilePreferences", "Preferences");
    addItem("FileMenu", "UntitledSeparator5", "-");
    addItem("FileMenu", "FileQuit", "Quit", "Cmd+Q");
}

void MainMenuBar::buildEditMenu() {
    addMenuNamed("EditMenu", "&Edit");
    addItem("EditMenu", "EditCopyPreset", "Copy Preset", "Cmd+C", "i_copy");
    addItem("EditMenu", "EditPastePreset", "Paste Preset", "Cmd+V", "i_paste");
    addItem("EditMenu", "UntitledMenu1", "-");
    addItem("EditMenu", "EditWrite", "Write", "Cmd+W", "i_CLEP");
    addItem("EditMenu", "UntitledSeparator3", "-");
    addItem("EditMenu", "EditFilterSequence", "Filter Sequence");
    addItem("EditMenu", "EditDrumBeat", "Drum Beat");
}

void MainMenuBar::buildMidiMenu() {
    addMenuNamed("MidiMenu", "Midi");
    addItem("MidiMenu", "MidiMidiSetup", "Midi Setup", "Cmd+M", "i_ms");
    addItem("MidiMenu", "MidiReceiveUserData", "Receive User Data", "Cmd+R", "i_rec");
    addItem("MidiMenu", "TransmitUserPresetData", "Transmit User Data", "Cmd+T", "i_send");
    addItem("MidiMenu", "MidiReceiveFactoryData", "Receive Factory Data");
    addItem("MidiMenu", "UntitledMenu0", "-");
    // Cmd+R and Cmd+T are already taken by the user data items above, and a shortcut may occur
    // only once in the bar.
    addItem("MidiMenu", "MidiReceiveCurrentPreset", "Receive Current Preset", "Shift+R");
    addItem("MidiMenu", "MidiTransmitCurrentData", "Transmit Current Preset", "Shift+T");
    addItem("MidiMenu", "UntitledSeparator", "-");
    addItem("MidiMenu", "MidiCntSetup", "Controller Setup");
}

void MainMenuBar::buildTemplatesMenu() {
    addMenuNamed("TemplatesMenu", "Templates");
    addItem("TemplatesMenu", "TemplatesAMP", "AMP", "Cmd+U");
    addItem("TemplatesMenu", "TemplatesFX", "FX", "Cmd+I");
    // Ctrl+O belongs to Load User Data: one key sequence fires only one
    // action, and two would fire neither.
    addItem("TemplatesMenu", "TemplatesDelay", "Delay");
    addItem("TemplatesMenu", "TemplatesReverb", "Reverb", "Cmd+P");
}

// The letters in front of the texts are only captions: no shortcut is passed for them, so choosing
// Qt shortcuts elsewhere does not clash with them. Computer Keys On is the one item here with a
// shortcut.
void MainMenuBar::buildKeysMenu() {
    addMenuNamed("KeysMenu", "Keys");
    addItem("KeysMenu", "KeysComputerKeysOn", "Computer Keys On", "Cmd+k");
    addItem("KeysMenu", "UntitledSeparator0", "-");
    addItem("KeysMenu", "KeysAmpModulation", "M - Amp Modulation");
    addItem("KeysMenu", "KeysAmpOnOff", "A - Amp On/Off");
    addItem("KeysMenu", "KeysFXType", "X - FX Type");
    addItem("KeysMenu", "KeysFXOnOff", "H - FX On/Off");
    addItem("KeysMenu", "KeysDelayOnOff", "K - Delay On/Off");
    addItem("KeysMenu", "KeysReverbOnOff", "R - Reverb On/Off");
    addItem("KeysMenu", "UntitledSeparator2", "-");
    addItem("KeysMenu", "KeysSeqOnOff", "S - Seq On/Off");
    addItem("KeysMenu", "KeysToDelay", "D - To Delay");
    addItem("KeysMenu", "KeysToInput", "F - To Input");
    addItem("KeysMenu", "KeysToReverb", "G - To Reverb");
    addItem("KeysMenu", "UntitledSeparator1", "-");
    addItem("KeysMenu", "KeysKickMuteOnOFF", "U - Kick Mute On/OFF");
    addItem("KeysMenu", "KeysSnareMuteOnOFF", "I - Snare Mute On/OFF");
    addItem("KeysMenu", "KeysHatsMuteOnOFF", "O - Hats Mute On/OFF");
    addItem("KeysMenu", "KeysPercMuteOnOFF", "P - Perc Mute On/OFF");
    // Every window has a bar of its own, and only the main window's is told
    // when single keys go off or on: each bar shows the mark as it stands
    // whenever its Keys menu opens.
    if (QMenu* keys = menuNamed("KeysMenu"))
        connect(keys, &QMenu::aboutToShow, this, [this] {
            // Looked up each time the menu opens, and skipped if the name is not found.
            if (QAction* on = item("KeysComputerKeysOn")) {
                // Must be set for the mark to show at all; repeating it on later openings changes
                // nothing.
                on->setCheckable(true);
                // The sense is inverted: keys switched off means no mark. setChecked emits
                // toggled() but not triggered(), so opening the menu does not count as choosing
                // the item.
                on->setChecked(!ComputerKeys::keysSwitchedOff());
            }
        });
}

void MainMenuBar::buildHelpMenu() {
    addMenuNamed("HelpMenu", "Help");
    addItem("HelpMenu", "EditorWebPage", "Editor Web Page", "Cmd+H");
    addItem("HelpMenu", "HelpOnlineHelp", "On-line Help");
    addItem("HelpMenu", "AppleAbout", "About Kuvo Cube SE");
}

// Hides the base method of the same name, hence the explicit NamedMenuBar call.
QMenu* MainMenuBar::addMenuNamed(const QString& name, const QString& text) {
    QMenu* menu = NamedMenuBar::addMenuNamed("", name, text);
    menu->menuAction()->setMenuRole(QAction::NoRole);
    return menu;
}

void MainMenuBar::addItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut,
                        const char* icon) {
    // The qualification is essential: a plain addItem with these four arguments would pick this
    // very method and recurse without end.
    QAction* a = NamedMenuBar::addItem(menu, name, text, shortcut);
    // Without an action there is nothing to give a role or an icon.
    if (!a) return;
    // Only the quit and About items go where the platform keeps its own.
    a->setMenuRole(name == "FileQuit" ? QAction::QuitRole
                   : name == "AppleAbout" ? QAction::AboutRole
                                          : QAction::NoRole);
    // Items without a picture name pass nullptr and skip the lookup. A name with no picture behind
    // it leaves the item without an icon, but still usable.
    if (icon)
        if (Pictures::Picture picture = Pictures::byName(icon)) a->setIcon(QIcon(QPixmap::fromImage(*picture)));
}
