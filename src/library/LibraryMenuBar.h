// MenuLib: the library window's own menu bar, with the menus File, Edit and
// Help. The window binds its commands to the items by their names
// (Lbank::AddMenuHandlers) and looks up the items it enables by name.
#pragma once
#include "controls/NamedMenuBar.h"

class MenuLib : public NamedMenuBar {
    Q_OBJECT
public:
    // The bar, made on the first call (and again after the window that took it
    // was deleted); the library window takes it and owns it from then on.
    static MenuLib* get();

    // The builders, in the order the constructor runs them.
    void Untitled1();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Help

private:
    MenuLib();
};
