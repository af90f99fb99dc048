// A window's menu bar whose menus and items are found by their names: every
// entry (menus and separators too) is a QAction whose object name is the
// entry's name, so that the window binds its handlers, and looks up the items
// it enables, by name. Builders append menus and items in their order.
//
// Shortcut texts are written as "Cmd+N", "Cmd+Option+D", "Cmd+Del" or
// "Shift+R": "Cmd" is the Control key and "Option" the Alt key; a lower-case
// letter ("Cmd+k") is the same key. shortcutOf is the program's one reading
// of these texts, for every menu bar and window that has them.
#pragma once
#include <QKeySequence>
#include <QMenuBar>

class QAction;
class QMenu;

class NamedMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit NamedMenuBar(QWidget* parent = nullptr);

    // The entry of a name, looked up through the whole bar, submenus
    // included, in their order; nullptr when the bar has none.
    QAction* item(const QString& name) const;

    // The key sequence of a shortcut text ("" gives none).
    static QKeySequence shortcutOf(const QString& text);

protected:
    // Appends a menu named `name` with caption `text` to the menu named
    // `parent`, or to the bar when parent is "".
    QMenu* addMenuNamed(const QString& parent, const QString& name, const QString& text);
    // Appends an item to the menu named `parent`; the text "-" makes a
    // separator. Nothing is added when the bar has no such menu.
    QAction* addItem(const QString& parent, const QString& name, const QString& text, const QString& shortcut = {});
    QMenu* menuNamed(const QString& name) const;
};
