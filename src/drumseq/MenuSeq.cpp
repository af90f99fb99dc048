/*
 * Fills the menu bar through a fixed series of calls and finds its entries again by object name.
 * Order matters: entries appear in call order, and a menu must exist before anything is added to
 * it, because the parent is looked up by name. Choosing an entry does nothing by itself, as no
 * handler is connected here; item gives callers the action to connect to.
 */
#include "drumseq/MenuSeq.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace {
QPointer<MenuSeq> g_bar;

// "Cmd+" is the command key of the shortcut texts; here it is Control.
QKeySequence shortcutOf(const QString& text) {
    QString s = text;
    // "Cmd+O" loses its first four characters and becomes "Ctrl+O", which Qt maps to the Command
    // key on macOS.
    if (s.startsWith("Cmd+")) s = "Ctrl+" + s.mid(4);
    return QKeySequence(s, QKeySequence::PortableText);
}
}  // namespace

MenuSeq* MenuSeq::get() {
    // The QPointer turns null when the bar is deleted, so the next call builds a fresh bar,
    // without handlers, instead of returning a dangling pointer.
    if (!g_bar) g_bar = new MenuSeq;
    return g_bar;
}

MenuSeq::MenuSeq() {
    setObjectName("MenuSeq");
    Untitled0();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

void MenuSeq::Untitled0() {
    addMenuNamed("", "FileMenu", "&File");
    addItem("FileMenu", "FileLoadUserData", "Load User Data", "Cmd+O");
    addItem("FileMenu", "FileSaveUsesrDataAs", "Save Usesr Data As", "Cmd+S");
    addItem("FileMenu", "UntitledMenu2", "-");
    addItem("FileMenu", "FileLibrary", "Library", "Cmd+L");
    addItem("FileMenu", "FileDrumBeatTemplates", "Drum Beat Templates");
    addItem("FileMenu", "UntitledMenu1", "-");
    addItem("FileMenu", "FileClose", "Close", "Cmd+E");
}

void MenuSeq::Untitled2() {
    addMenuNamed("", "EditMenu", "&Edit");
    addItem("EditMenu", "EditCopy", "&Copy", "Cmd+C");
    addItem("EditMenu", "EditPaste", "&Paste", "Cmd+V");
    addItem("EditMenu", "UntitledMenu0", "-");
    addItem("EditMenu", "EditWrite", "Write", "Cmd+W");
}

void MenuSeq::Untitled3() {
    addMenuNamed("", "MidiMenu", "Midi");
    addItem("MidiMenu", "MidiMidiSetup", "Midi Setup", "Cmd+M");
    addItem("MidiMenu", "MidiTransmitUserDrumSequenceData", "Transmit User Drum Sequence Data", "Cmd+T");
    addItem("MidiMenu", "MidiReceiveUserData", "Receive User Data", "Cmd+R");
}

void MenuSeq::Untitled4() {
    addMenuNamed("", "FunctionsMenu", "Functions");
    addMenuNamed("FunctionsMenu", "FunctionsReset", "Reset");
    addItem("FunctionsReset", "ResetAllSteps", "All Steps");
    addItem("FunctionsReset", "ResetKick", "Kick");
    addItem("FunctionsReset", "ResetSnare", "Snare");
    addItem("FunctionsReset", "ResetHats", "Hats");
    addItem("FunctionsReset", "ResetPerc", "Perc");
    addItem("FunctionsMenu", "FunctionsExpert", "Expert");
}

void MenuSeq::Untitled5() { addMenuNamed("", "SongArrangerMenu", "Song Arranger"); }

// Finds submenus as well, because addMenuNamed makes every menu a child of the bar, however deep
// it is shown.
QMenu* MenuSeq::menuNamed(const QString& name) const { return findChild<QMenu*>(name); }

QMenu* MenuSeq::addMenuNamed(const QString& parent, const QString& name, const QString& text) {
    QMenu* menu = new QMenu(text, this);
    menu->setObjectName(name);
    // The menu and the action that shows it share the name: menuNamed searches the menus, item
    // searches the actions.
    menu->menuAction()->setObjectName(name);
    if (parent.isEmpty()) {
        addMenu(menu);
    } else if (QMenu* p = menuNamed(parent)) {
        p->addMenu(menu);
    }
    return menu;
}

void MenuSeq::addItem(const QString& parent, const QString& name, const QString& text, const QString& shortcut) {
    QMenu* p = menuNamed(parent);
    // An item whose menu is unknown is dropped silently, so a misspelt parent shows up only as a
    // missing entry.
    if (!p) return;
    // "-" marks a separator, which shows no text.
    const bool separator = text == "-";
    QAction* a = new QAction(separator ? QString() : text, p);
    a->setObjectName(name);
    a->setSeparator(separator);
    if (!shortcut.isEmpty()) a->setShortcut(shortcutOf(shortcut));
    p->addAction(a);
}

QAction* MenuSeq::item(const QString& name) const {
    // Depth first through the bar and its menus, in their order.
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            // An entry's own name is tested before its submenu, and the first match wins:
            // "ResetKick" is reached through FunctionsMenu, then FunctionsReset.
            if (a->objectName() == name) return a;
            if (QMenu* m = a->menu())
                if (QAction* found = search(m->actions())) return found;
        }
        return nullptr;
    };
    return search(actions());
}
