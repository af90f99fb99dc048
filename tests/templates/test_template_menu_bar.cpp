// The template menu bar: its items, the bars it builds for the template
// windows, binding by item name, and its shortcuts.
#include "../protocol/FakeViews.h"
#include "ActiveWindow.h"
#include "../protocol/ProtocolTest.h"
#include "ListWindowKit.h"

#include "app/Wiring.h"
#include "controls/Pictures.h"
#include "core/Library.h"
#include "templates/TemplateMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <memory>

using namespace listkit;

namespace {

// One menu as it reads: caption, shortcut, "-" for a separator.
std::vector<std::string> reads(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        // A separator is recorded by its mark alone, so its object name is tested separately
        // through names().
        if (a->isSeparator()) {
            out.push_back("-");
            continue;
        }
        std::string line = a->text().toStdString();
        // Portable text keeps the shortcut's spelling the same on every platform and in every
        // language, so it can be compared with fixed strings.
        if (!a->shortcut().isEmpty()) line += " (" + a->shortcut().toString(QKeySequence::PortableText).toStdString() + ")";
        out.push_back(line);
    }
    return out;
}

// Object names in menu order, separators included, as these too are looked up by name.
std::vector<std::string> names(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->objectName().toStdString());
    return out;
}

// Gives null both for a name the bar does not have and for an item that opens no menu, so callers
// check the result before use.
QMenu* menuOf(QMenuBar* bar, const char* name) {
    QAction* a = TemplateMenuBar::item(bar, name);
    return a ? a->menu() : nullptr;
}

// Each test starts without template windows and with the real window factories connected. The
// windows are deleted again before the base class takes down what they work with.
class TemplateMenu : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        deleteWindows();
        Wiring::connectWindows();
    }
    void TearDown() override {
        deleteWindows();
        ProtocolTest::TearDown();
    }

    // Declared before mainViews, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the views are withdrawn while the object still exists.
    FakeMain main;
    ScopedView<StatusView, PresetControlsView, CurrentItemView> mainViews{main};
};

// Fixes captions, shortcuts, order and object names. The names matter as much as the captions,
// because handlers are attached by name.
TEST_F(TemplateMenu, FileAndEditReadAsGiven) {
    QMainWindow window;
    QMenuBar* bar = TemplateMenuBar::get()->barFor(&window);
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu* file = menuOf(bar, "FileMenu");
    QMenu* edit = menuOf(bar, "EditMenu");
    ASSERT_TRUE(file && edit);
    EXPECT_EQ(bar->actions()[0]->menu(), file);
    EXPECT_EQ(bar->actions()[1]->menu(), edit);
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(edit->title(), "Edit");

    EXPECT_EQ(reads(file), (std::vector<std::string>{"Save Template (Ctrl+S)", "Load Template (Ctrl+L)", "-",
                                                     "Load settings from the User Bank", "-", "-", "Close (Ctrl+E)"}));
    // A name need not match its caption or menu: "Clear All" stands in the Edit menu but is called
    // FileClearAll, and the separators have names of their own.
    EXPECT_EQ(names(file), (std::vector<std::string>{"FileSaveTemplate", "FileLoadTemplate", "UntitledMenu1",
                                                     "FileLoadsettingsfromtheUserBank", "UntitledSeparator",
                                                     "UntitledMenu0", "FileClose"}));
    EXPECT_EQ(reads(edit), (std::vector<std::string>{"Add Current (Ctrl+A)", "Move Up (Ctrl+U)", "Move Down (Ctrl+D)",
                                                     "-", "Delete Selected (Ctrl+Del)", "Clear All (Ctrl+K)"}));
    EXPECT_EQ(names(edit), (std::vector<std::string>{"EditAddCurrent", "EditMoveUp", "EditMoveDown",
                                                     "UntitledSeparator0", "EditDelete", "FileClearAll"}));
    EXPECT_EQ(TemplateMenuBar::item(bar, "EditDelete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // The two separators in a row both show.
    EXPECT_FALSE(file->separatorsCollapsible());
    // Qt gives a collapsed separator no area, so two non-empty rectangles, one below the other,
    // prove that both are drawn.
    const QRect first = file->actionGeometry(TemplateMenuBar::item(bar, "UntitledSeparator"));
    const QRect second = file->actionGeometry(TemplateMenuBar::item(bar, "UntitledMenu0"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_GE(second.top(), first.bottom());

    // An unknown name gives null, not some other item.
    EXPECT_EQ(TemplateMenuBar::item(bar, "UntitledMenu2"), nullptr);
}

// One builder serves all template windows but makes a new bar for each, so enabling or binding an
// item in one window leaves the other alone.
TEST_F(TemplateMenu, EachTemplateWindowHasItsOwnBarFromTheOneTemplateMenuBar) {
    TemplateListWindow* d = StepTemplateWindow::get();
    TemplateListWindow* s = DrumBeatTemplateWindow::get();
    EXPECT_NE(d->menuBar(), s->menuBar());
    EXPECT_EQ(TemplateMenuBar::builderOf(d->menuBar()), TemplateMenuBar::get());
    EXPECT_EQ(TemplateMenuBar::builderOf(s->menuBar()), TemplateMenuBar::get());
    // The item belongs to a menu and the menu to the bar, hence two steps up to reach this
    // window's own bar.
    EXPECT_EQ(d->menuItem("FileClose")->parent()->parent(), d->menuBar());
    EXPECT_EQ(d->menuItem("UntitledMenu2"), nullptr);
    // A bar made elsewhere has no builder and must be told apart by a null result.
    QMenuBar other;
    EXPECT_EQ(TemplateMenuBar::builderOf(&other), nullptr);
}

// Binding enables the items that get a handler and disables the remaining commands. A handler
// whose name is not in the bar is passed over without harm.
TEST_F(TemplateMenu, ItemsAreBoundByNameAndUnboundOnesDoNothing) {
    QMainWindow window;
    QMenuBar* bar = TemplateMenuBar::get()->barFor(&window);
    std::vector<std::string> ran;
    const char* commands[] = {"FileSaveTemplate", "FileLoadTemplate", "FileLoadsettingsfromtheUserBank", "FileClose",
                              "EditAddCurrent",   "EditMoveUp",       "EditMoveDown",
                              "EditDelete",       "FileClearAll"};
    std::vector<std::pair<QString, TemplateMenuBar::Handler>> handlers;
    // The name is captured by value because the loop variable is gone by the time the handler
    // runs; ran is captured by reference and outlives the triggers below.
    for (const char* name : {"FileClose", "EditMoveUp"}) handlers.emplace_back(name, [&ran, name] { ran.push_back(name); });
    handlers.emplace_back("NoSuchItem", [&ran] { ran.push_back("NoSuchItem"); });
    TemplateMenuBar::bindItems(bar, &window, handlers);
    for (const char* name : commands) {
        QAction* a = TemplateMenuBar::item(bar, name);
        ASSERT_NE(a, nullptr) << name;
        const bool bound = std::string(name) == "FileClose" || std::string(name) == "EditMoveUp";
        EXPECT_EQ(a->isEnabled(), bound) << name;
        // Even made clickable, an item without a handler does nothing.
        a->setEnabled(true);
        a->trigger();
    }
    // The order is that of the commands array, in which FileClose comes before EditMoveUp, and
    // each handler ran once.
    EXPECT_EQ(ran, (std::vector<std::string>{"FileClose", "EditMoveUp"}));
    // The menus themselves must stay enabled, or their bound items could not be reached.
    EXPECT_TRUE(menuOf(bar, "FileMenu")->menuAction()->isEnabled());
    EXPECT_TRUE(menuOf(bar, "EditMenu")->menuAction()->isEnabled());
}

// The middle one of three rows is selected, so a move up, a move down or a delete that did run
// would change the entries, the count or the selected row.
TEST_F(TemplateMenu, InAListWindowTheEditItemsAndTheUserBankItemDoNothing) {
    for (TemplateKind kind : {TemplateKind::FilterSteps, TemplateKind::DrumBeat}) {
        SCOPED_TRACE(kind);
        TemplateListWindow* w = shown(kind);
        addThroughButton(w, &main.curPName, {"One", "Two", "Three"});
        clickRow(w, 1);
        // Adding templates and clicking a row may send messages of their own; only those caused by
        // the menu items count here.
        sink.sent.clear();
        const std::vector<std::string> before = {stored(kind, 0), stored(kind, 1), stored(kind, 2)};
        for (const char* name :
             {"EditAddCurrent", "EditMoveUp", "EditMoveDown", "EditDelete", "FileLoadsettingsfromtheUserBank"}) {
            QAction* a = w->menuItem(name);
            EXPECT_FALSE(a->isEnabled()) << name;
            // A disabled action ignores trigger(), so it is enabled first to prove that nothing is
            // attached behind it.
            a->setEnabled(true);
            a->trigger();
        }
        EXPECT_EQ((std::vector<std::string>{stored(kind, 0), stored(kind, 1), stored(kind, 2)}), before);
        EXPECT_EQ(TemplateStore::entryCount(kind), 3);
        EXPECT_EQ(w->LbGrid->rowCount(), 3);
        EXPECT_EQ(w->LbGrid->ListIndex(), 1);
        EXPECT_TRUE(sink.sent.empty());
        for (const char* name : {"FileSaveTemplate", "FileLoadTemplate", "FileClearAll", "FileClose"})
            EXPECT_TRUE(w->menuItem(name)->isEnabled()) << name;
    }
}

// Both windows carry the same shortcuts, so the key must reach the active one only: Ctrl+K empties
// the filter step list and keeps the drum beat, then Ctrl+E closes the drum beat window alone.
TEST_F(TemplateMenu, AShortcutActsInTheTemplateWindowInFront) {
    TemplateListWindow* d = shown(TemplateKind::FilterSteps);
    addThroughButton(d, &main.curPName, {"Step"});
    TemplateListWindow* s = shown(TemplateKind::DrumBeat);
    addThroughButton(s, &main.curPName, {"Beat"});
    // Shortcuts are matched against the active window, so without this the key presses below would
    // prove nothing; the test stops if activation fails.
    ASSERT_TRUE(testwindows::activate(d));
    ASSERT_EQ(QApplication::activeWindow(), d);
    d->LbGrid->setFocus();
    QTest::keyClick(d->LbGrid, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::FilterSteps), 0);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 1);
    ASSERT_TRUE(testwindows::activate(s));
    s->LbGrid->setFocus();
    QTest::keyClick(s->LbGrid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(d->isVisible());
}

// Ctrl+A, Ctrl+Delete and Ctrl+K are both menu shortcuts and editing keys. While the rename field
// has the focus the field must get them, whereas Ctrl+E still goes to the menu bar.
TEST_F(TemplateMenu, TheRenameFieldKeepsItsOwnEditingKeys) {
    TemplateListWindow* w = shown(TemplateKind::FilterSteps);
    addThroughButton(w, &main.curPName, {"Crunch Lead Solo", "Other"});
    ASSERT_TRUE(testwindows::activate(w));
    clickRow(w, 0);
    w->RenTxT->setFocus();
    ASSERT_EQ(w->RenTxT->text(), "Crunch Lead Solo");

    // The cases share one field and build on each other, so their order matters: "Crunch Lead
    // Solo" loses "Lead " from position 7, and the "Crunch Solo" left over is cut at position 6.
    struct Case {
        const char* what;
        Qt::Key key;
        int cursor;
        const char* text;       // the field afterwards
        const char* selection;  // its selected text afterwards
    } cases[] = {
        {"Ctrl+A selects all", Qt::Key_A, 3, "Crunch Lead Solo", "Crunch Lead Solo"},
        {"Ctrl+Delete deletes the rest of the word", Qt::Key_Delete, 7, "Crunch Solo", ""},
        {"Ctrl+K deletes to the end", Qt::Key_K, 6, "Crunch", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placing the cursor also drops the selection left by the Ctrl+A case, with which
        // Ctrl+Delete would remove the whole text.
        w->RenTxT->setCursorPosition(c.cursor);
        QTest::keyClick(w->RenTxT, c.key, Qt::ControlModifier);
        EXPECT_EQ(w->RenTxT->text().toStdString(), c.text);
        EXPECT_EQ(w->RenTxT->selectedText().toStdString(), c.selection);
        // An edit renames the template, and no menu command ran.
        EXPECT_EQ(stored(TemplateKind::FilterSteps, 0).substr(32), Library::paddedName(c.text, 50));
        // Still two entries: Add Current would have made three, Delete Selected one and Clear All
        // none.
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::FilterSteps), 2);
        EXPECT_TRUE(w->isVisible());
    }
    // The bar's other shortcuts still act from the field.
    QTest::keyClick(w->RenTxT, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
