// TemplateMenuBar, the menu bar of the six template windows: "&File" and "Edit".
//
// A Qt menu bar belongs to one window, so the one TemplateMenuBar holds the bar's item
// table and builds each template window its own bar from it (barFor). Every
// entry of a built bar (the two menus and the separators too) is a QAction
// whose object name is the item's name. A window binds its handlers to the
// items by name with bindItems, once, after it has its bar:
//
//     bindItems(menuBar(), this, {
//         {"FileClose", [this] { FileClose_Action(); }},
//         ...
//     });
//
// An item of the bar that the window gives no handler does nothing there: it
// is shown disabled. A shortcut ("Cmd+S" in the table, Ctrl+S here) acts in the
// template window in front only.
#pragma once
#include <QMenuBar>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QWidget;

class TemplateMenuBar {
public:
    struct Item {
        QString menu;      // name of the menu it stands in; "" for a menu of the bar
        QString name;      // the name handlers are bound by
        QString caption;   // "-" for a separator
        QString shortcut;  // "Cmd+S", "Cmd+Del"; "" for none
        bool autoEnable;   // enabled exactly where a handler is bound
    };

    // The one instance, made on the first call; it lives until the program ends.
    static TemplateMenuBar* get();

    // The bar's entries in order: each menu, then its items.
    const std::vector<Item>& items() const { return items_; }

    // A new bar built from the table, for window (which owns it from then on).
    QMenuBar* barFor(QWidget* window) const;
    // The TemplateMenuBar that built bar, or nullptr for a bar it did not build.
    static const TemplateMenuBar* builderOf(const QMenuBar* bar);

    // The entry of a name in bar (menus and separators included), or nullptr
    // for a name the bar does not hold.
    static QAction* item(const QMenuBar* bar, const QString& name);

    using Handler = std::function<void()>;
    // Binds each handler to the item of its name in bar, acting in context's
    // thread and lifetime. An auto-enabled item without a handler is disabled.
    static void bindItems(QMenuBar* bar, QObject* context, const std::vector<std::pair<QString, Handler>>& handlers);

    // The two builders, run by the constructor in this order.
    void buildFileMenu();  // File
    void buildEditMenu();  // Edit

    // The key sequence of a shortcut text: "Cmd+" is Control here, "Del" the
    // delete key.
    static QKeySequence shortcutOf(const QString& text);

private:
    TemplateMenuBar();
    void add(const QString& menu, const QString& name, const QString& caption, const QString& shortcut,
             bool autoEnable);

    std::vector<Item> items_;
};
