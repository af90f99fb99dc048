// MenuLMain: the main menu bar, with the menus File, Edit, Midi, Templates,
// Keys and Help. Every entry (menus and separators too) is a QAction whose
// object name is the entry's name; a window binds its handlers to those names
// (LMain::AddMenuHandlers). A Qt bar belongs to one window, so each window
// that shows this bar makes its own with make(): the main window binds its
// handlers, the filter sequencer window binds none.
#pragma once
#include <QMenuBar>

class QAction;
class QMenu;

class MenuLMain : public QMenuBar {
    Q_OBJECT
public:
    // A new bar with every menu and item; the window that sets it as its menu
    // bar owns it.
    static MenuLMain* make();

    // The entry of a name, looked up through the whole bar; nullptr when the
    // bar has none.
    QAction* item(const QString& name) const;

    // The builders, in the order the constructor runs them.
    void Untitled0();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Midi
    void Untitled4();  // Templates
    void Untitled5();  // Keys
    void Untitled6();  // Help

private:
    MenuLMain();
    QMenu* addMenuNamed(const QString& name, const QString& text);
    // Appends an item to the menu named `menu`: text "-" makes a separator;
    // shortcut as a key sequence in portable text ("Ctrl+O"), or ""; icon the
    // name of a picture, or nullptr.
    void addItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut = {},
                 const char* icon = nullptr);
};
