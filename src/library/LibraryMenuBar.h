// LibraryMenuBar: the library window's own menu bar, with the menus File, Edit and
// Help. The window binds its commands to the items by their names
// (LibraryWindow::AddMenuHandlers) and looks up the items it enables by name.
#pragma once
#include "controls/NamedMenuBar.h"

class LibraryMenuBar : public NamedMenuBar {
    Q_OBJECT
public:
    // The bar, made on the first call (and again after the window that took it
    // was deleted); the library window takes it and owns it from then on.
    static LibraryMenuBar* get();

    // The builders, in the order the constructor runs them.
    void buildFileMenu();  // File
    void buildEditMenu();  // Edit
    void buildHelpMenu();  // Help

private:
    LibraryMenuBar();
};
