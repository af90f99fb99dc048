/*
 * Fills the File menu through NamedMenuBar's helpers and keeps the returned actions in public
 * members, which the mapping window connects to its handlers.
 */
#include "ccmap/ControllerMappingMenuBar.h"

ControllerMappingMenuBar::ControllerMappingMenuBar(QWidget* window) : NamedMenuBar(window) {
    FileMenu = addMenuNamed("", "FileMenu", "&File");
    FileNew = addItem("FileMenu", "FileNew", "New CC Map");
    FileLoad = addItem("FileMenu", "FileLoad", "Load CC Map");
    FileSave = addItem("FileMenu", "FileSave", "Save CC Map");
    UntitledMenu0 = addItem("FileMenu", "UntitledMenu0", "-");
    FileClose = addItem("FileMenu", "FileClose", "Close", "Cmd+W");
}
