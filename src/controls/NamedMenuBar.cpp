/*
 * Builds a menu bar whose entries are found again by object name. Menus are looked up among the
 * bar's child objects, items by walking the action lists.
 */
#include "controls/NamedMenuBar.h"

#include <QAction>
#include <QMenu>

#include <functional>

NamedMenuBar::NamedMenuBar(QWidget* parent) : QMenuBar(parent) {}

QKeySequence NamedMenuBar::shortcutOf(const QString& text) {
    QStringList keys = text.split('+', Qt::SkipEmptyParts);
    // "Cmd+Option+D" splits into three parts and is joined again as "Ctrl+Alt+D", which
    // PortableText reads alike in every locale.
    for (QString& k : keys) {
        if (k == "Cmd")
            k = "Ctrl";
        else if (k == "Option")
            k = "Alt";
    }
    return QKeySequence(keys.join('+'), QKeySequence::PortableText);
}

QMenu* NamedMenuBar::menuNamed(const QString& name) const { return findChild<QMenu*>(name); }

QMenu* NamedMenuBar::addMenuNamed(const QString& parent, const QString& name, const QString& text) {
    QMenu* menu = new QMenu(text, this);
    menu->setObjectName(name);
    // Both names are needed: menuNamed searches the QMenu objects, while item compares the names
    // of actions.
    menu->menuAction()->setObjectName(name);
    if (parent.isEmpty())
        addMenu(menu);
    else if (QMenu* p = menuNamed(parent))
        p->addMenu(menu);
    return menu;
}

QAction* NamedMenuBar::addItem(const QString& parent, const QString& name, const QString& text,
                               const QString& shortcut) {
    QMenu* p = menuNamed(parent);
    if (!p) return nullptr;
    // A separator shows no text.
    const bool separator = text == "-";
    QAction* a = new QAction(separator ? QString() : text, p);
    a->setObjectName(name);
    a->setSeparator(separator);
    if (!shortcut.isEmpty()) a->setShortcut(shortcutOf(shortcut));
    p->addAction(a);
    return a;
}

QAction* NamedMenuBar::item(const QString& name) const {
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            // An entry is compared before its submenu is entered, so of two entries with the same
            // name the first in depth-first order wins.
            if (a->objectName() == name) return a;
            if (QMenu* m = a->menu())
                if (QAction* found = search(m->actions())) return found;
        }
        return nullptr;
    };
    return search(actions());
}
