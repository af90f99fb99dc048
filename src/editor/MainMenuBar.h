// MainMenuBar: the main menu bar, with the menus File, Edit, Midi, Templates,
// Keys and Help. Every entry (menus and separators too) is a QAction whose
// object name is the entry's name (a NamedMenuBar); a window binds its
// handlers to those names (MainWindow::AddMenuHandlers). A Qt bar belongs to one window, so each window
// that shows this bar makes its own with make(): the main window binds its
// handlers, the filter sequencer window binds none.
#pragma once
#include "controls/NamedMenuBar.h"

class MainMenuBar : public NamedMenuBar {
    Q_OBJECT
public:
    // A new bar with every menu and item; the window that sets it as its menu
    // bar owns it.
    static MainMenuBar* make();

    // item(name), the entry of a name, comes from NamedMenuBar.

    // The builders, in the order the constructor runs them.
    void buildFileMenu();  // File
    void buildEditMenu();  // Edit
    void buildMidiMenu();  // Midi
    void buildTemplatesMenu();  // Templates
    void buildKeysMenu();  // Keys
    void buildHelpMenu();  // Help

private:
    MainMenuBar();
    // A menu of the bar, kept out of the platform's own menus.
    QMenu* addMenuNamed(const QString& name, const QString& text);
    // Appends an item to the menu named `menu`: text "-" makes a separator;
    // shortcut as "Cmd+O", or ""; icon the name of a picture, or nullptr.
    void addItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut = {},
                 const char* icon = nullptr);
};
