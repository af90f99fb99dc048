// The main menu bar: its menus and items in order with their captions, key
// sequences, icons and roles; the main window's binding of every item to its
// handler, and what the handlers that this window owns do.
#include "MainTest.h"
#include "Unit.h"

#include "ccmap/ControllerMappingWindow.h"
#include "controls/CategorySelector.h"
#include "controls/EffectSwitch.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/CurrentValues.h"
#include "core/Files.h"
#include "core/PreferencesWindow.h"
#include "core/SectionFiles.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/About.h"
#include "editor/ComputerKeys.h"
#include "editor/MainMenuBar.h"
#include "editor/WebPages.h"
#include "filterseq/FilterSequencerWindow.h"
#include "library/LibraryWindow.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "templates/TemplateViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

using maintest::MainTest;
using maintest::processDeletes;
using WindowControls::kSingle;

// One expected entry of the bar, used three ways by the tests: the accessor fetches the action
// from a main window, the name is both its object name and the key for looking it up, and the name
// with "_Action" added is what the trace holds once its handler has run. A row whose menu and name
// are the same is that menu's own title.
struct Item {
    QAction* (MainWindow::*accessor)() const;
    const char* menu;
    const char* name;
    const char* caption;  // "-": a separator
    const char* keys;     // the key sequence in portable text, "" for none
    const char* icon;     // picture name, nullptr for none
    // False for the menu titles, the separators and the four mute items. Choosing one of those
    // must leave no menu handler in the trace.
    bool bound;           // a handler <name>_Action is bound
};

// Writes the item's identifier once for both the accessor and the name, so a row cannot fetch one
// item and expect another, and a misspelt item does not compile. The menu is only turned into
// text, so a wrong menu shows up when the tests run.
#define ITEM(menu, name, caption, keys, icon, bound) {&MainWindow::name, #menu, #name, caption, keys, icon, bound}

// The whole bar in order; each menu's title item first.
const Item kBar[] = {
    ITEM(FileMenu, FileMenu, "&File", "", nullptr, false),
    ITEM(FileMenu, FileLoadUserData, "Load User Data", "Ctrl+O", "i_open", true),
    ITEM(FileMenu, FileSaveUserDataAs, "Save User Data As", "Ctrl+S", "i_save", true),
    ITEM(FileMenu, UntitledMenu3, "-", "", nullptr, false),
    ITEM(FileMenu, FilePreloadFactoryUserPresets, "Preload Factory User Presets", "", "i_kc", true),
    ITEM(FileMenu, UntitledSeparator4, "-", "", nullptr, false),
    ITEM(FileMenu, LibraryLibrary, "Library", "Ctrl+L", "i_Lib", true),
    ITEM(FileMenu, UntitledMenu2, "-", "", nullptr, false),
    ITEM(FileMenu, FilePreferences, "Preferences", "", nullptr, true),
    ITEM(FileMenu, UntitledSeparator5, "-", "", nullptr, false),
    ITEM(FileMenu, FileQuit, "Quit", "Ctrl+Q", nullptr, true),
    ITEM(EditMenu, EditMenu, "&Edit", "", nullptr, false),
    ITEM(EditMenu, EditCopyPreset, "Copy Preset", "Ctrl+C", "i_copy", true),
    ITEM(EditMenu, EditPastePreset, "Paste Preset", "Ctrl+V", "i_paste", true),
    ITEM(EditMenu, UntitledMenu1, "-", "", nullptr, false),
    ITEM(EditMenu, EditWrite, "Write", "Ctrl+W", "i_CLEP", true),
    ITEM(EditMenu, UntitledSeparator3, "-", "", nullptr, false),
    ITEM(EditMenu, EditFilterSequence, "Filter Sequence", "", nullptr, true),
    ITEM(EditMenu, EditDrumBeat, "Drum Beat", "", nullptr, true),
    ITEM(MidiMenu, MidiMenu, "Midi", "", nullptr, false),
    ITEM(MidiMenu, MidiMidiSetup, "Midi Setup", "Ctrl+M", "i_ms", true),
    ITEM(MidiMenu, MidiReceiveUserData, "Receive User Data", "Ctrl+R", "i_rec", true),
    ITEM(MidiMenu, TransmitUserPresetData, "Transmit User Data", "Ctrl+T", "i_send", true),
    ITEM(MidiMenu, MidiReceiveFactoryData, "Receive Factory Data", "", nullptr, true),
    ITEM(MidiMenu, UntitledMenu0, "-", "", nullptr, false),
    ITEM(MidiMenu, MidiReceiveCurrentPreset, "Receive Current Preset", "Shift+R", nullptr, true),
    ITEM(MidiMenu, MidiTransmitCurrentData, "Transmit Current Preset", "Shift+T", nullptr, true),
    ITEM(MidiMenu, UntitledSeparator, "-", "", nullptr, false),
    ITEM(MidiMenu, MidiCntSetup, "Controller Setup", "", nullptr, true),
    ITEM(TemplatesMenu, TemplatesMenu, "Templates", "", nullptr, false),
    ITEM(TemplatesMenu, TemplatesAMP, "AMP", "Ctrl+U", nullptr, true),
    ITEM(TemplatesMenu, TemplatesFX, "FX", "Ctrl+I", nullptr, true),
    ITEM(TemplatesMenu, TemplatesDelay, "Delay", "", nullptr, true),  // Ctrl+O is Load User Data's
    ITEM(TemplatesMenu, TemplatesReverb, "Reverb", "Ctrl+P", nullptr, true),
    ITEM(KeysMenu, KeysMenu, "Keys", "", nullptr, false),
    ITEM(KeysMenu, KeysComputerKeysOn, "Computer Keys On", "Ctrl+K", nullptr, true),
    ITEM(KeysMenu, UntitledSeparator0, "-", "", nullptr, false),
    ITEM(KeysMenu, KeysAmpModulation, "M - Amp Modulation", "", nullptr, true),
    ITEM(KeysMenu, KeysAmpOnOff, "A - Amp On/Off", "", nullptr, true),
    ITEM(KeysMenu, KeysFXType, "X - FX Type", "", nullptr, true),
    ITEM(KeysMenu, KeysFXOnOff, "H - FX On/Off", "", nullptr, true),
    ITEM(KeysMenu, KeysDelayOnOff, "K - Delay On/Off", "", nullptr, true),
    ITEM(KeysMenu, KeysReverbOnOff, "R - Reverb On/Off", "", nullptr, true),
    ITEM(KeysMenu, UntitledSeparator2, "-", "", nullptr, false),
    ITEM(KeysMenu, KeysSeqOnOff, "S - Seq On/Off", "", nullptr, true),
    ITEM(KeysMenu, KeysToDelay, "D - To Delay", "", nullptr, true),
    ITEM(KeysMenu, KeysToInput, "F - To Input", "", nullptr, true),
    ITEM(KeysMenu, KeysToReverb, "G - To Reverb", "", nullptr, true),
    ITEM(KeysMenu, UntitledSeparator1, "-", "", nullptr, false),
    ITEM(KeysMenu, KeysKickMuteOnOFF, "U - Kick Mute On/OFF", "", nullptr, false),
    ITEM(KeysMenu, KeysSnareMuteOnOFF, "I - Snare Mute On/OFF", "", nullptr, false),
    ITEM(KeysMenu, KeysHatsMuteOnOFF, "O - Hats Mute On/OFF", "", nullptr, false),
    ITEM(KeysMenu, KeysPercMuteOnOFF, "P - Perc Mute On/OFF", "", nullptr, false),
    ITEM(HelpMenu, HelpMenu, "Help", "", nullptr, false),
    ITEM(HelpMenu, EditorWebPage, "Editor Web Page", "Ctrl+H", nullptr, true),
    ITEM(HelpMenu, HelpOnlineHelp, "On-line Help", "", nullptr, true),
    ITEM(HelpMenu, AppleAbout, "About Kuvo Cube SE", "", nullptr, true),
};

#undef ITEM

// Returns the first top-level widget that is a W or derives from it, or nullptr. Hidden windows
// are found too, because Qt lists top-level widgets whether or not they are shown; the tear-down
// relies on that to delete windows a test has hidden.
template <typename W> W* findWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w)) return found;
    return nullptr;
}

// Closes every modal window as soon as it is up, keeping its class name.
class ModalCloser {
public:
    // A command that runs its window modally does not return from trigger() until the window
    // closes. The timer keeps firing in that window's nested event loop, every 10 ms, and closes
    // it from there; without it the test would hang. The callback uses this object, but the timer
    // is a member and dies with it.
    ModalCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                closed.push_back(modal->metaObject()->className());
                modal->close();
            }
        });
        timer_.start();
    }
    // Class names in the order of closing, one entry for each attempt: a window still modal at the
    // next tick would be entered again, and a comparison with the whole list would then fail.
    std::vector<std::string> closed;

private:
    QTimer timer_;
};

// The tests compare two records: sink.sent, the messages sent, and trace, the handlers run with
// their index. Both go on growing during a test, so a test that counts per item has to clear them
// itself between items.
class MenuBar : public MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        // Whatever modifier the last key event left, none is held here
        // unless a test says so.
        ComputerKeys::ModifierHeld = [] { return false; };
    }
    void TearDown() override {
        // Modal windows a command opened (the transfer windows, a notice)
        // would hold back every key event of the next test.
        for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
            QApplication::activeModalWidget()->close();
            QCoreApplication::processEvents();
        }
        // Deleting a null pointer does nothing, so tests that opened none of these windows pass
        // straight through. A window left alive would be found by findWindow in a later test and
        // taken for one that test had opened.
        delete findWindow<LibraryWindow>();
        delete findWindow<FilterSequencerWindow>();
        delete findWindow<DrumBeatWindow>();
        delete findWindow<ControllerMappingWindow>();
        delete ValuePopup::current();
        processDeletes();
        MainTest::TearDown();
    }
    // The window with its bar, opened as the program opens it.
    MainWindow* openedClean() {
        MainWindow* w = open();
        // Opening the window may itself send messages and run handlers. Both records are emptied
        // after it, so that what a test finds there comes from its own steps.
        sink.sent.clear();
        trace.clear();
        return w;
    }
    // Chooses an item by its object name, as a click would. The assertion leaves only this helper
    // when the item is missing: the failure is recorded, but the calling test goes on with its
    // next line.
    void choose(MainWindow* w, const char* item) {
        QAction* a = w->menuItem(item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // A menu item's handler is named after the item: <name>_Action.
    static bool isMenuHandler(const std::string& name) {
        // Compares with every row, also those marked as not bound, so a handler that ran for a
        // separator or a mute item would still be counted and reported.
        for (const Item& e : kBar)
            if (name == std::string(e.name) + "_Action") return true;
        return false;
    }
    // Filters the trace down to menu handlers, in the order they ran, dropping those of other
    // controls. A menu item stands alone, so its index must be kSingle; with any other, the entry
    // reads for example "FileQuit_Action bad index" and no longer equals the expected name.
    std::vector<std::string> handlersRun() const {
        std::vector<std::string> out;
        for (const auto& [name, index] : trace)
            if (isMenuHandler(name)) out.push_back(name + (index == kSingle ? "" : " bad index"));
        return out;
    }
};

// The bar's entries in order: each menu's title item, then its items.
std::vector<std::pair<std::string, QAction*>> entries(QMenuBar* bar) {
    std::vector<std::pair<std::string, QAction*>> out;
    for (QAction* m : bar->actions()) {
        out.emplace_back(m->objectName().toStdString(), m);
        // Only one level is followed: the items of a nested menu would not be listed. A title is
        // paired with its own name, which matches the title rows of kBar.
        if (m->menu())
            for (QAction* a : m->menu()->actions()) out.emplace_back(m->objectName().toStdString(), a);
    }
    return out;
}

TEST_F(MenuBar, HoldsEveryMenuAndItemInOrderWithCaptionKeysIconAndRole) {
    maintest::KeyedMain w;  // made, not opened
    const auto bar = entries(w.menuBar());
    // The loop below uses one index for both lists, so it must not start unless they are equally
    // long.
    ASSERT_EQ(bar.size(), std::size(kBar));
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const Item& e = kBar[i];
        const auto& [menu, a] = bar[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(menu, e.menu);
        EXPECT_EQ(a->objectName(), e.name);
        // Compares pointers: the accessor must return the very action that sits in the bar, not
        // another one with the same name.
        EXPECT_EQ((w.*e.accessor)(), a);
        const bool separator = std::string(e.caption) == "-";
        EXPECT_EQ(a->isSeparator(), separator);
        if (separator)
            EXPECT_TRUE(a->text().isEmpty());
        else
            EXPECT_EQ(a->text(), e.caption);
        // The whole list is compared, so a second key sequence on an item fails as well. An item
        // without keys must have an empty list; a list holding one empty sequence is not equal to
        // that.
        EXPECT_EQ(a->shortcuts(), std::string(e.keys).empty()
                                      ? QList<QKeySequence>{}
                                      : QList<QKeySequence>{QKeySequence(e.keys, QKeySequence::PortableText)});
        if (e.icon) {
            const Pictures::Picture picture = Pictures::byName(e.icon);
            ASSERT_TRUE(picture);
            // Icons and pixmaps have no comparison by content, so both sides are turned into
            // images. The icon is asked for at the picture's own size, so that no scaling alters
            // the pixels.
            EXPECT_EQ(a->icon().pixmap(picture->size()).toImage(), QPixmap::fromImage(*picture).toImage());
        } else {
            EXPECT_TRUE(a->icon().isNull());
        }
        const std::string name = e.name;
        // A new action starts with Qt's text heuristic role, by which macOS may move an item such
        // as Preferences into the application menu because of its caption. Items other than Quit
        // and About must therefore carry NoRole explicitly to stay where the table has them.
        EXPECT_EQ(a->menuRole(), name == "FileQuit"     ? QAction::QuitRole
                                 : name == "AppleAbout" ? QAction::AboutRole
                                                        : QAction::NoRole);
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->isVisible());
        // This holds for Computer Keys On too: its mark is put on when the window opens, not when
        // it is made.
        EXPECT_FALSE(a->isChecked());
    }
    EXPECT_EQ(w.menuItem("NoSuchItem"), nullptr);
}

// The main window paints itself dark; its bar keeps the desktop's colours, so
// that its dark text stands on a light ground.
TEST_F(MenuBar, ReadsOnTheDarkWindow) {
    maintest::KeyedMain w;
    const QPalette bar = w.menuBar()->palette();
    EXPECT_EQ(bar.color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(bar.color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    // Lightness runs from 0 to 255. The difference is taken without its sign, so a desktop with
    // light text on a dark ground passes as well; what fails is text too close to its ground to be
    // read.
    EXPECT_GT(std::abs(bar.color(QPalette::Window).lightness() - bar.color(QPalette::WindowText).lightness()), 100);
}

// Each window gets a bar of its own; one made for another window (the filter
// sequencer's) runs nothing when its items are chosen.
TEST_F(MenuBar, ABarOfAnotherWindowRunsNoCommand) {
    MainWindow* w = openedClean();
    QMainWindow other;
    MainMenuBar* bar = MainMenuBar::make();
    // The window takes ownership of the bar here and deletes it when it goes out of scope at the
    // end of the test.
    other.setMenuBar(bar);
    ASSERT_NE(bar, w->menuBar());
    WebPages::openUrl = [](const std::string&) {
        ADD_FAILURE() << "a page opened";
        return true;
    };
    App::quitProgram = [] { ADD_FAILURE() << "quit"; };
    // Triggers every item of the foreign bar, Quit and the web pages included, which is why those
    // two calls are replaced above by ones that report a failure.
    for (const Item& e : kBar)
        if (QAction* a = bar->item(e.name)) a->trigger();
    EXPECT_TRUE(handlersRun().empty());
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_FALSE(ComputerKeys::keysSwitchedOff());
    EXPECT_TRUE(w->KeysComputerKeysOn()->isChecked());
}

// The bar of another window shows the mark of Computer Keys On as single keys
// stand when its Keys menu opens, also after the main window switched them.
TEST_F(MenuBar, ABarOfAnotherWindowShowsTheKeysMarkAsItStands) {
    MainWindow* w = openedClean();
    QMainWindow other;
    MainMenuBar* bar = MainMenuBar::make();
    other.setMenuBar(bar);
    other.show();
    QMenu* keys = bar->item("KeysMenu") ? bar->item("KeysMenu")->menu() : nullptr;
    ASSERT_NE(keys, nullptr);
    // Unlike exec(), popup() returns at once, so the mark can be read while the menu is open. It
    // is read only after opening because that is when the foreign bar has to bring it up to date.
    const auto markWhenOpened = [&] {
        keys->popup(other.mapToGlobal(QPoint(0, 0)));
        const bool marked = bar->item("KeysComputerKeysOn")->isChecked();
        keys->hide();
        return marked;
    };
    EXPECT_TRUE(markWhenOpened());
    choose(w, "KeysComputerKeysOn");
    EXPECT_FALSE(markWhenOpened());
    choose(w, "KeysComputerKeysOn");
    EXPECT_TRUE(markWhenOpened());
    EXPECT_TRUE(w->KeysComputerKeysOn()->isChecked());
}

TEST_F(MenuBar, EveryCommandItemRunsItsOwnHandlerAndNoOtherItemRunsAny) {
    MainWindow* w = openedClean();
    // Some commands open a modal window and would block the loop at trigger(). The closer has to
    // exist before the first item is chosen.
    ModalCloser modals;
    for (const Item& e : kBar) {
        SCOPED_TRACE(e.name);
        // Emptied for each item, so that a handler run by an earlier item cannot count for this
        // one. The walk also switches single keys off at Computer Keys On; the letter items after
        // it must still run their handlers, whatever those then do.
        trace.clear();
        (w->*e.accessor)()->trigger();
        if (e.bound)
            EXPECT_EQ(handlersRun(), std::vector<std::string>{std::string(e.name) + "_Action"});
        else
            EXPECT_TRUE(handlersRun().empty());
    }
}

TEST_F(MenuBar, OpeningPutsTheMarkOnComputerKeysOn) {
    {
        // The inner block destroys this window before the next one is opened, so the two never
        // exist together.
        maintest::KeyedMain made;
        EXPECT_FALSE(made.KeysComputerKeysOn()->isChecked());
    }
    MainWindow* w = openedClean();
    EXPECT_TRUE(w->KeysComputerKeysOn()->isChecked());
}

TEST_F(MenuBar, ComputerKeysOnSwitchesSingleKeysOffAndOnWithItsMark) {
    MainWindow* w = openedClean();
    choose(w, "KeysComputerKeysOn");
    EXPECT_TRUE(ComputerKeys::keysSwitchedOff());
    EXPECT_FALSE(w->KeysComputerKeysOn()->isChecked());

    // With single keys off, neither the menu item nor the typed letter may act: the switch stays
    // at 0 and nothing is sent. Further down, the same item with keys on again sets it to 1 and
    // sends exactly one message.
    choose(w, "KeysAmpOnOff");
    ComputerKeys::handleKey("a");
    EXPECT_EQ(w->ParFX[0]->Value, 0);
    EXPECT_TRUE(sink.sent.empty());

    choose(w, "KeysComputerKeysOn");
    EXPECT_FALSE(ComputerKeys::keysSwitchedOff());
    EXPECT_TRUE(w->KeysComputerKeysOn()->isChecked());
    choose(w, "KeysAmpOnOff");
    EXPECT_EQ(w->ParFX[0]->Value, 1);
    EXPECT_EQ(sink.sent.size(), 1u);
}

// Each letter item does what its key does; with a modifier held, nothing.
TEST_F(MenuBar, KeysLetterItemsPassTheirLetter) {
    MainWindow* w = openedClean();
    struct Case {
        const char* item;
        int param;  // the preset parameter sent, -1 none
        int value;  // what it is sent with, or the control the pop-up opens for
    };
    const Case cases[] = {
        {"KeysAmpOnOff", 15, 1},   {"KeysFXOnOff", 15, 2},   {"KeysDelayOnOff", 15, 4},
        {"KeysReverbOnOff", 15, 8}, {"KeysToDelay", 11, 0},   {"KeysToInput", 11, 100},
        {"KeysToReverb", 11, 200}, {"KeysAmpModulation", -1, 0}, {"KeysFXType", -1, 4},
    };
    // The pass with a modifier held comes first, when the pop-up may not exist yet; hence the null
    // checks on it below.
    for (bool held : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (held ? " with a modifier held" : ""));
            {
                const EchoGuard::Scope showing;
                // Every case starts from the same values. With parameter 15 at 0, the four on/off
                // items must give 1, 2, 4 and 8, with nothing left over from the case before.
                // Parameter 11 starts at 57, which is none of the 0, 100 and 200 its items send,
                // so each of them shows as a change. The messages are cleared afterwards, so only
                // those of the chosen item count.
                ParameterChange::sendPresetParameter(15, 0);
                ParameterChange::sendPresetParameter(11, 57);
            }
            // No case expects control 13. If it is still there after the choice, the item did not
            // touch the pop-up, as must be so with a modifier held.
            if (ValuePopup::current()) ValuePopup::current()->controlIndex = 13;
            sink.sent.clear();
            ComputerKeys::ModifierHeld = [held] { return held; };
            choose(w, c.item);
            if (held || c.param < 0) {
                EXPECT_TRUE(sink.sent.empty());
                EXPECT_EQ(CurrentValues::presetValues()[15], 0);
                EXPECT_EQ(CurrentValues::presetValues()[11], 57);
            } else {
                ASSERT_EQ(sink.sent.size(), 1u);
                EXPECT_EQ(CurrentValues::presetValues()[c.param], c.value);
            }
            if (c.param < 0) {
                if (ValuePopup::current()) {
                    EXPECT_EQ(ValuePopup::current()->controlIndex, held ? 13 : c.value);
                }
                // A missing pop-up counts as not visible, so without a modifier this fails if none
                // was made, although the check above is skipped in that case.
                EXPECT_EQ(ValuePopup::current() && ValuePopup::current()->isVisible(), !held);
                if (ValuePopup::current()) ValuePopup::current()->hide();
            }
        }
    }
}

TEST_F(MenuBar, TheMuteItemsRunNothing) {
    MainWindow* w = openedClean();
    // The four values start at 57 instead of a plain on or off, so that an item setting either
    // would be noticed.
    for (int v = 4; v < 8; ++v) DrumBeat::storeValue(v, 57);
    for (const char* item : {"KeysKickMuteOnOFF", "KeysSnareMuteOnOFF", "KeysHatsMuteOnOFF", "KeysPercMuteOnOFF"})
        choose(w, item);
    EXPECT_TRUE(sink.sent.empty());
    for (int v = 4; v < 8; ++v) EXPECT_EQ(DrumBeat::current().values[v], 57);
}

TEST_F(MenuBar, KeySequencesReachTheirItems) {
    MainWindow* w = openedClean();
    w->activateWindow();
    // Qt matches key sequences against the active window. If the clicks were sent before the
    // window is active, they could reach no item at all.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; const char* handler; };
    const Case cases[] = {
        {Qt::Key_O, Qt::ControlModifier, "FileLoadUserData_Action"},
        {Qt::Key_R, Qt::ShiftModifier, "MidiReceiveCurrentPreset_Action"},
        {Qt::Key_T, Qt::ShiftModifier, "MidiTransmitCurrentData_Action"},
        {Qt::Key_K, Qt::ControlModifier, "KeysComputerKeysOn_Action"},
    };
    // When two enabled items share a key sequence, Qt treats it as ambiguous and triggers neither.
    // A second item given Ctrl+O would therefore leave the first case with an empty list instead
    // of Load User Data's handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        trace.clear();
        QTest::keyClick(w, c.key, c.mods);
        EXPECT_EQ(handlersRun(), std::vector<std::string>{c.handler});
    }
}

// A file dialog of the File menu runs with single keys off; they are on again
// afterwards.
TEST_F(MenuBar, LoadAndSaveUserDataSuspendSingleKeysAroundTheirDialog) {
    // Stands in for the file dialogs and notes, at the moment it is asked, whether single keys are
    // off. It answers with no file, so the keys have to come back on even when nothing is loaded
    // or saved.
    struct Dialogs : Files::FileDialogs {
        std::vector<bool> keysOff;
        std::optional<std::string> askOpen(const std::string&, const std::string&, const std::string&) override {
            keysOff.push_back(ComputerKeys::keysDisabled());
            return std::nullopt;
        }
        std::optional<std::string> askSave(const std::string&, const std::string&, const std::string&) override {
            keysOff.push_back(ComputerKeys::keysDisabled());
            return std::nullopt;
        }
        bool confirmReplace(const std::string&) override { return false; }
    } dialogs;
    Files::FileDialogs::set(&dialogs);
    MainWindow* w = openedClean();
    for (const char* item : {"FileLoadUserData", "FileSaveUserDataAs"}) {
        SCOPED_TRACE(item);
        dialogs.keysOff.clear();
        choose(w, item);
        // Exactly one entry is expected, so this also checks that each item asks once and only
        // once.
        EXPECT_EQ(dialogs.keysOff, std::vector<bool>{true});
        EXPECT_FALSE(ComputerKeys::keysDisabled());
    }
}

TEST_F(MenuBar, PreloadFactoryUserPresetsPutsTheBuiltInBanksInPlace) {
    SectionFiles::loadBanks("");
    // Takes a sample from every bank, entries 0, 42 and 99: a preset's data and name, but only the
    // data of a drum beat. Called before and after the command, it gives two lists that can be
    // compared directly.
    const auto builtIn = [] {
        std::vector<std::string> v;
        for (const Bank b : UnitData::kBanks)
            for (int i : {0, 42, 99}) {
                v.push_back(UnitData::presetBanks()[b][i]->Data + UnitData::presetBanks()[b][i]->Name);
                v.push_back(UnitData::drumBeatBanks()[b][i]->Data);
            }
        return v;
    };
    const std::vector<std::string> expected = builtIn();
    MainWindow* w = openedClean();
    for (bool libraryView : {false, true}) {
        SCOPED_TRACE(libraryView ? "library view" : "bank view");
        for (const Bank b : UnitData::kBanks)
            for (int i : {0, 42, 99}) {
                // Overwrites exactly the entries that builtIn samples, so the comparison below
                // passes only if the command has put them back. The drum beat keeps its name,
                // which the sample does not look at.
                UnitData::updatePreset(b, i, "changed", "changed");
                UnitData::updateDrumBeat(b, i, "changed", UnitData::drumBeatBanks()[b][i]->Name);
            }
        // Sets up the two views by hand: the category text shows in the library view, the two load
        // controls in the bank view. The command is tried from both.
        w->CatText->setVisible(libraryView);
        w->UseLoad->setVisible(!libraryView);
        w->UseLoadCap->setVisible(!libraryView);
        choose(w, "FilePreloadFactoryUserPresets");
        EXPECT_EQ(builtIn(), expected);
        // The user bank view, whichever view was shown.
        EXPECT_TRUE(w->CatText->isHidden());
        // isHidden() tells whether the control itself was hidden, whereas isVisible() would also
        // depend on its parents being on screen.
        EXPECT_FALSE(w->UseLoad->isHidden());
        EXPECT_FALSE(w->UseLoadCap->isHidden());
    }
}

TEST_F(MenuBar, WindowItemsShowTheirWindowInFront) {
    MainWindow* w = openedClean();
    struct Case { const char* item; std::function<QWidget*()> window; };
    const Case cases[] = {
        {"LibraryLibrary", [] { return findWindow<LibraryWindow>(); }},
        {"EditFilterSequence", [] { return findWindow<FilterSequencerWindow>(); }},
        {"EditDrumBeat", [] { return findWindow<DrumBeatWindow>(); }},
        {"MidiCntSetup", [] { return findWindow<ControllerMappingWindow>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        choose(w, c.item);
        QWidget* shown = c.window();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown, 30000));
        // Chosen again, the same window comes back after being hidden.
        shown->hide();
        choose(w, c.item);
        // The same pointer must come back: choosing the item again has to reuse the window, not
        // make a second one.
        EXPECT_EQ(c.window(), shown);
        EXPECT_TRUE(shown->isVisible());
        // And on screen after being minimised, not as an icon.
        shown->showMinimized();
        choose(w, c.item);
        // Qt still counts a minimised window as visible, so isVisible() alone would not show that
        // the window has been restored.
        EXPECT_FALSE(shown->isMinimized());
        EXPECT_TRUE(shown->isVisible());
    }
}

TEST_F(MenuBar, PreferencesAndAboutShowTheirWindowModally) {
    MainWindow* w = openedClean();
    ModalCloser modals;
    // No events are processed between these steps, so the closer's timer can fire only inside an
    // event loop that a command runs itself. A window merely shown, without blocking, would be
    // missing from the list.
    choose(w, "FilePreferences");
    choose(w, "AppleAbout");
    EXPECT_EQ(modals.closed, (std::vector<std::string>{"PreferencesWindow", "About"}));
}

TEST_F(MenuBar, TemplatesItemsShowTheTemplateWindowOfTheirKind) {
    struct Window : TemplateView {
        std::vector<int>* shown;
        int kind;
        void show() override { shown->push_back(kind); }
    };
    std::vector<int> shown;
    Window fx, amp, delay, reverb;
    fx.shown = amp.shown = delay.shown = reverb.shown = &shown;
    fx.kind = 0, amp.kind = 2, delay.kind = 3, reverb.kind = 4;
    // Declared after the four windows and so destroyed before them, which means no registration
    // outlives the window it was given.
    ScopedTemplateView a(TemplateKind::Effect, fx), b(TemplateKind::Amp, amp), c(TemplateKind::Delay, delay), d(TemplateKind::Reverb, reverb);
    MainWindow* w = openedClean();
    for (const char* item : {"TemplatesAMP", "TemplatesFX", "TemplatesDelay", "TemplatesReverb"}) choose(w, item);
    EXPECT_EQ(shown, (std::vector<int>{2, 0, 3, 4}));
}

TEST_F(MenuBar, QuitEndsTheProgramAsClosingTheWindowDoes) {
    int quits = 0;
    // Counts the call instead of ending the program, which would take the test run with it. The
    // count must be exactly 1, so quitting twice fails too.
    App::quitProgram = [&] { ++quits; };
    MainWindow* w = openedClean();
    choose(w, "FileQuit");
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBar, HelpItemsOpenTheTwoPagesOnOneHost) {
    std::vector<std::string> opened;
    WebPages::openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    MainWindow* w = openedClean();
    choose(w, "EditorWebPage");
    choose(w, "HelpOnlineHelp");
    const std::string host = WebPages::kHost;
    EXPECT_EQ(opened, (std::vector<std::string>{host + "/kuvocube", host + "/kuvocube/help"}));
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the host begins with https.
    EXPECT_EQ(host.rfind("https://", 0), 0u);
    EXPECT_TRUE(sink.sent.empty());
}

// A page that no browser takes says so on the status line, with the address,
// so the user can open it by hand.
TEST_F(MenuBar, AHelpPageThatCannotBeOpenedSaysSoOnTheStatusLine) {
    const std::string host = WebPages::kHost;
    struct Case {
        const char* item;
        std::string status;
    };
    const Case cases[] = {{"EditorWebPage", "Web page not opened: " + host + "/kuvocube"},
                          {"HelpOnlineHelp", "Web page not opened: " + host + "/kuvocube/help"}};
    MainWindow* w = openedClean();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The dash is a marker that neither message contains. It is set again before the second
        // try, so that the last check catches both a message left from the failed try and one
        // written by the successful one.
        w->Stat->setText("-");
        WebPages::openUrl = [](const std::string&) { return false; };
        choose(w, c.item);
        EXPECT_EQ(w->Stat->text().toStdString(), c.status);
        WebPages::openUrl = [](const std::string&) { return true; };
        w->Stat->setText("-");
        choose(w, c.item);
        EXPECT_EQ(w->Stat->text(), "-") << "an opened page leaves the status line alone";
    }
}

// For review: each menu open, and the bar over the window.
TEST_F(MenuBar, EachMenuOpensWithItsItems) {
    MainWindow* w = openedClean();
    // Pictures are saved only when this variable names a directory, which is created if needed.
    // Without it the test still opens every menu and counts its entries.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    for (QAction* m : w->menuBar()->actions()) {
        SCOPED_TRACE(m->objectName().toStdString());
        QMenu* menu = m->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(w->mapToGlobal(w->menuBar()->actionGeometry(m).bottomLeft()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 30000));
        // Counts the rows of this menu without its title row, separators included. For the Help
        // menu that is four rows less the title, so three entries.
        EXPECT_EQ(menu->actions().size(), std::count_if(std::begin(kBar), std::end(kBar), [&](const Item& e) {
                      return m->objectName() == e.menu && m->objectName() != e.name;
                  }));
        if (!dir.isEmpty()) menu->grab().save(QDir(dir).filePath("menu-" + m->objectName() + ".png"));
        menu->hide();
    }
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath("main-with-bar.png"));
}

}  // namespace
