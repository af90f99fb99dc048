// MenuSeq: the menu bar of the drum beat window, with the menus File, Edit,
// Midi, Functions and Song Arranger. Every entry (menus and separators too)
// is a QAction whose object name is the entry's name; handlers are bound to
// those names by the window (LSeq::AddMenuHandlers).
#pragma once
#include <QMenuBar>

class QAction;
class QMenu;

class MenuSeq : public QMenuBar {
    Q_OBJECT
public:
    // The one bar of the program, made on the first call; the drum beat
    // window takes it and owns it from then on.
    static MenuSeq* get();

    // The entry of a name, looked up through the whole bar, submenus
    // included; nullptr when the bar has none.
    QAction* item(const QString& name) const;

    // The builders, in the order the constructor runs them.
    void Untitled0();  // File
    void Untitled2();  // Edit
    void Untitled3();  // Midi
    void Untitled4();  // Functions
    void Untitled5();  // Song Arranger

private:
    MenuSeq();
    // Appends a menu named `name` to `parent` (a menu's name, or "" for the bar).
    QMenu* addMenuNamed(const QString& parent, const QString& name, const QString& text);
    // Appends an item to the menu named `parent`: text "-" makes a separator;
    // shortcut as "Cmd+O", or "".
    void addItem(const QString& parent, const QString& name, const QString& text, const QString& shortcut = {});
    QMenu* menuNamed(const QString& name) const;
};
