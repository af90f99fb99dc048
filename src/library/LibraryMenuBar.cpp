/*
 * Builds a menu bar from named menus and hands out one shared bar. The constructor runs the three
 * builders in display order. Each builder first adds its menu and then hangs items on it by the
 * menu's name.
 */
#include "library/LibraryMenuBar.h"

#include <QPointer>

namespace {
// Turns null by itself when the bar is deleted, which is what lets get notice that a new one is
// needed.
QPointer<LibraryMenuBar> g_bar;
}  // namespace

LibraryMenuBar* LibraryMenuBar::get() {
    if (!g_bar) g_bar = new LibraryMenuBar;
    return g_bar;
}

LibraryMenuBar::LibraryMenuBar() {
    setObjectName("LibraryMenuBar");
    buildFileMenu();
    buildEditMenu();
    buildHelpMenu();
}

void LibraryMenuBar::buildFileMenu() {
    // The addItem calls below find their menu by the string "FileMenu", so it must be the same in
    // each of them.
    addMenuNamed("", "FileMenu", "&File");
    // The second text is the name that commands are bound by, the third is what the user reads:
    // rewording the third breaks no binding.
    addItem("FileMenu", "FileNewLibrary", "New Library", "Cmd+N");
    addItem("FileMenu", "UntitledMenu4", "-");
    addItem("FileMenu", "FileLoadLibraryFile", "Load Library File", "Cmd+L");
    addItem("FileMenu", "FileSaveLibraryFile", "Save Library File", "Cmd+S");
    addItem("FileMenu", "UntitledMenu3", "-");
    addItem("FileMenu", "FileLoadFromUserBankData", "Load From User Bank Data", "Cmd+U");
    addItem("FileMenu", "UntitledMenu2", "-");
    addItem("FileMenu", "FileExit", "Exit", "Cmd+E");
}

void LibraryMenuBar::buildEditMenu() {
    addMenuNamed("", "EditMenu", "&Edit");
    addItem("EditMenu", "EditPaste", "&Paste", "Cmd+V");
    addItem("EditMenu", "MnuCopy", "Copy", "Cmd+C");
    addItem("EditMenu", "EditCut", "Cut", "Cmd+X");
    addItem("EditMenu", "EditDelete", "Delete", "Cmd+Option+D");
    addItem("EditMenu", "UntitledSeparator", "-");
    addItem("EditMenu", "EditSelectAll", "Sellect All", "Cmd+A");
    addItem("EditMenu", "UntitledMenu1", "-");
    addItem("EditMenu", "EditRename", "Rename", "Cmd+R");
    addItem("EditMenu", "UntitledMenu0", "-");
    addItem("EditMenu", "EditRenameCategory", "Rename Category");
    addItem("EditMenu", "EditCopyPresetOnly", "Copy Preset Only");
    addItem("EditMenu", "EditCopyDrumBeatOnly", "Copy Drum Beat Only");
}

void LibraryMenuBar::buildHelpMenu() {
    addMenuNamed("", "HelpMenu", "Help");
    addItem("HelpMenu", "HelpEditorWebPage", "Editor Web Page");
}
