/*
 * Keeps one table of menu entries and builds a separate menu bar from it for each window that
 * asks. The constructor fills the table, barFor turns its rows into menus and actions whose object
 * names are the row names, and item finds them again by those names. bindItems uses that lookup to
 * connect a window's handlers, and greys out auto-enabled items that have none.
 */
#include "templates/TemplateMenuBar.h"

#include "controls/NamedMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
// The property by which a built bar names its builder.
constexpr char kBuilder[] = "MenuTmpBuilder";
// Carries the row's flag on the action itself, since bindItems is static and sees only the bar,
// not the table.
constexpr char kAutoEnable[] = "AutoEnable";
}  // namespace

TemplateMenuBar* TemplateMenuBar::get() {
    static TemplateMenuBar instance;
    return &instance;
}

TemplateMenuBar::TemplateMenuBar() {
    buildFileMenu();
    buildEditMenu();
}

void TemplateMenuBar::add(const QString& menu, const QString& name, const QString& caption, const QString& shortcut,
                  bool autoEnable) {
    items_.push_back({menu, name, caption, shortcut, autoEnable});
}

void TemplateMenuBar::buildFileMenu() {
    add("", "FileMenu", "&File", "", false);
    add("FileMenu", "FileSaveTemplate", "Save Template", "Cmd+S", true);
    add("FileMenu", "FileLoadTemplate", "Load Template", "Cmd+L", true);
    // The flag has no effect on a separator, as bindItems passes over them.
    add("FileMenu", "UntitledMenu1", "-", "", false);
    add("FileMenu", "FileLoadsettingsfromtheUserBank", "Load settings from the User Bank", "", true);
    add("FileMenu", "UntitledSeparator", "-", "", true);
    add("FileMenu", "UntitledMenu0", "-", "", false);
    add("FileMenu", "FileClose", "Close", "Cmd+E", true);
}

void TemplateMenuBar::buildEditMenu() {
    add("", "EditMenu", "Edit", "", true);
    add("EditMenu", "EditAddCurrent", "Add Current", "Cmd+A", true);
    add("EditMenu", "EditMoveUp", "Move Up", "Cmd+U", true);
    add("EditMenu", "EditMoveDown", "Move Down", "Cmd+D", true);
    add("EditMenu", "UntitledSeparator0", "-", "", true);
    add("EditMenu", "EditDelete", "Delete Selected", "Cmd+Del", true);
    // Stands under Edit in spite of its name; handlers are found by item name, so the menu does
    // not matter to them.
    add("EditMenu", "FileClearAll", "Clear All", "Cmd+K", true);
}

QKeySequence TemplateMenuBar::shortcutOf(const QString& text) { return NamedMenuBar::shortcutOf(text); }

QMenuBar* TemplateMenuBar::barFor(QWidget* window) const {
    auto* bar = new QMenuBar(window);
    bar->setObjectName("TemplateMenuBar");
    bar->setProperty(kBuilder, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    for (const Item& it : items_) {
        if (it.menu.isEmpty()) {
            QMenu* menu = bar->addMenu(it.caption);
            menu->setObjectName(it.name);
            menu->menuAction()->setObjectName(it.name);
            // Two separators in a row both show.
            menu->setSeparatorsCollapsible(false);
            continue;
        }
        // Finds the menu by the object name set above, so a menu's row must come before its items'
        // rows; an item whose menu is not there yet is left out.
        auto* menu = bar->findChild<QMenu*>(it.menu);
        if (!menu) continue;
        const bool separator = it.caption == "-";
        auto* a = new QAction(separator ? QString() : it.caption, menu);
        a->setObjectName(it.name);
        a->setSeparator(separator);
        a->setProperty(kAutoEnable, it.autoEnable);
        if (!it.shortcut.isEmpty()) a->setShortcut(shortcutOf(it.shortcut));
        menu->addAction(a);
    }
    return bar;
}

const TemplateMenuBar* TemplateMenuBar::builderOf(const QMenuBar* bar) {
    if (!bar) return nullptr;
    const QVariant v = bar->property(kBuilder);
    return v.isValid() ? reinterpret_cast<const TemplateMenuBar*>(v.value<quintptr>()) : nullptr;
}

QAction* TemplateMenuBar::item(const QMenuBar* bar, const QString& name) {
    if (!bar) return nullptr;
    for (QAction* top : bar->actions()) {
        if (top->objectName() == name) return top;
        if (QMenu* m = top->menu())
            for (QAction* a : m->actions())
                if (a->objectName() == name) return a;
    }
    return nullptr;
}

void TemplateMenuBar::bindItems(QMenuBar* bar, QObject* context, const std::vector<std::pair<QString, Handler>>& handlers) {
    if (!bar) return;
    for (QAction* top : bar->actions()) {
        QMenu* m = top->menu();
        if (!m) continue;
        // The auto-enabled items are switched off first, and the loop below switches on those with
        // a handler.
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->property(kAutoEnable).toBool()) a->setEnabled(false);
    }
    for (const auto& entry : handlers) {
        QAction* a = item(bar, entry.first);
        if (!a || a->menu() || a->isSeparator() || !entry.second) continue;
        a->setEnabled(true);
        // The handler is copied, so the list may be a temporary, and the connection ends with
        // context. A second call for the same bar would add a second connection, and one click
        // would run both handlers.
        QObject::connect(a, &QAction::triggered, context, [handler = entry.second] { handler(); });
    }
}
