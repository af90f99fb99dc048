// ControllerMappingMenuBar, the menu bar of the mapping window: "&File" with "New CC Map",
// "Load CC Map", "Save CC Map", a separator and "Close" (Ctrl+W). The items
// are named as the window's handlers expect them (a NamedMenuBar); the window
// binds them.
#pragma once
#include "controls/NamedMenuBar.h"

class ControllerMappingMenuBar : public NamedMenuBar {
    Q_OBJECT
public:
    explicit ControllerMappingMenuBar(QWidget* window);

    QMenu* FileMenu = nullptr;         // the "&File" menu
    QAction* FileNew = nullptr;        // "New CC Map"
    QAction* FileLoad = nullptr;       // "Load CC Map"
    QAction* FileSave = nullptr;       // "Save CC Map"
    QAction* UntitledMenu0 = nullptr;  // the separator
    QAction* FileClose = nullptr;      // "Close" (Ctrl+W)
};
