/*
 * Builds a File menu of three map items, a separator and "Close" on Ctrl+W, and gives each action
 * its member's name as object name; nothing is connected here, so other code has to bind the
 * actions' triggered signals.
 */
#include "ccmap/CntSetupMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

CntSetupMenu::CntSetupMenu(QWidget* window) : QMenuBar(window) {
    FileMenu = addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName("FileMenu");
    FileNew = FileMenu->addAction(QStringLiteral("New CC Map"));
    FileNew->setObjectName("FileNew");
    FileLoad = FileMenu->addAction(QStringLiteral("Load CC Map"));
    FileLoad->setObjectName("FileLoad");
    FileSave = FileMenu->addAction(QStringLiteral("Save CC Map"));
    FileSave->setObjectName("FileSave");
    UntitledMenu0 = FileMenu->addSeparator();
    UntitledMenu0->setObjectName("UntitledMenu0");
    FileClosr = FileMenu->addAction(QStringLiteral("Close"));
    FileClosr->setObjectName("FileClosr");
    FileClosr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
}
