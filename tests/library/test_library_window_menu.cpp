// The library window's menu bar: its menus and items, the binding of items to
// commands (by menu and by shortcut), the file commands with single keys off,
// Exit, Sellect All, Copy Drum Beat Only, the web page, Load From User Bank
// Data and Copy Preset Only.
#include "LibraryWindowCommandTest.h"
#include "ActiveWindow.h"

#include "core/Clipboards.h"
#include "core/QuestionBox.h"
#include "core/UnitData.h"
#include "editor/MainCommands.h"
#include "editor/WebPages.h"
#include "library/LibraryMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace librarywindowtest;

using Strings = std::vector<std::string>;

// Triggers each menu item through its action or its shortcut and checks the effect on the library,
// the clipboards and the main window's messages. Everything that would leave the program or wait
// for a user is replaced: the browser hook is redirected in SetUp(), file dialogs are answered by
// a test object, and the question box is answered by a timer queued before the command runs.
// Commands that must do nothing are checked by comparing snapshots of the window from before and
// after. Shortcut tests need the window active, which openWith() sees to.
class LibraryWindowMenu : public LibraryWindowTest {
protected:
    std::vector<std::string> opened;  // addresses given to the browser

    void SetUp() override {
        LibraryWindowTest::SetUp();
        // Stands in for the browser and reports success. The function holds a pointer to this
        // fixture, so it may be called only while the test object lives.
        WebPages::openUrl = [this](const std::string& address) {
            opened.push_back(address);
            return true;
        };
    }

    // The window, active, showing category cat filled with n presets.
    LibraryWindow* openWith(int cat, int n) {
        LibraryWindow* w = open();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(testwindows::activate(w)) << "the library window did not become active";
        addPresetsTo(cat, n, named("P"));
        Library::showCategory(cat);
        return w;
    }

    // Presses button `answer` of the question box once it is up, noting
    // whether single keys were off meanwhile.
    void answerQuestionWith(int answer, std::vector<bool>& keysOff) {
        // Must be called before the command that asks: the command blocks in the modal box, whose
        // event loop then fires this timer. The answer is captured by value, but keysOff by
        // reference, so the vector has to outlive the timer. If no box is up, nothing is recorded,
        // and the caller sees an entry missing.
        QTimer::singleShot(0, [answer, &keysOff] {
            auto* box = qobject_cast<QuestionBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Read before the click, while the command is still waiting; afterwards the keys would
            // already be on again.
            keysOff.push_back(ComputerKeys::keysDisabled());
            box->cmdOK[std::size_t(answer)]->click();
        });
    }
};

TEST_F(LibraryWindowMenu, TheBarHoldsEveryItemWithItsNameCaptionAndShortcutInOrder) {
    LibraryWindow* w = open();
    ASSERT_EQ(w->menuBar(), LibraryMenuBar::get());
    EXPECT_EQ(w->menuBar()->objectName(), "LibraryMenuBar");

    struct Item {
        std::string menu, name, caption, keys;
    };
    // The bar flattened in reading order: a menu has an empty first field and is followed at once
    // by its items, which name it there.
    const std::vector<Item> want = {
        {"", "FileMenu", "&File", ""},
        {"FileMenu", "FileNewLibrary", "New Library", "Ctrl+N"},
        {"FileMenu", "UntitledMenu4", "-", ""},
        {"FileMenu", "FileLoadLibraryFile", "Load Library File", "Ctrl+L"},
        {"FileMenu", "FileSaveLibraryFile", "Save Library File", "Ctrl+S"},
        {"FileMenu", "UntitledMenu3", "-", ""},
        {"FileMenu", "FileLoadFromUserBankData", "Load From User Bank Data", "Ctrl+U"},
        {"FileMenu", "UntitledMenu2", "-", ""},
        {"FileMenu", "FileExit", "Exit", "Ctrl+E"},
        {"", "EditMenu", "&Edit", ""},
        {"EditMenu", "EditPaste", "&Paste", "Ctrl+V"},
        {"EditMenu", "MnuCopy", "Copy", "Ctrl+C"},
        {"EditMenu", "EditCut", "Cut", "Ctrl+X"},
        {"EditMenu", "EditDelete", "Delete", "Ctrl+Alt+D"},
        {"EditMenu", "UntitledSeparator", "-", ""},
        {"EditMenu", "EditSelectAll", "Sellect All", "Ctrl+A"},
        {"EditMenu", "UntitledMenu1", "-", ""},
        {"EditMenu", "EditRename", "Rename", "Ctrl+R"},
        {"EditMenu", "UntitledMenu0", "-", ""},
        {"EditMenu", "EditRenameCategory", "Rename Category", ""},
        {"EditMenu", "EditCopyPresetOnly", "Copy Preset Only", ""},
        {"EditMenu", "EditCopyDrumBeatOnly", "Copy Drum Beat Only", ""},
        {"", "HelpMenu", "Help", ""},
        {"HelpMenu", "HelpEditorWebPage", "Editor Web Page", ""},
    };
    std::vector<Item> got;
    for (QAction* m : w->menuBar()->actions()) {
        got.push_back({"", m->objectName().toStdString(), m->text().toStdString(), ""});
        // The next line goes through the menu's actions, so a bar entry without a menu has to end
        // the test here.
        ASSERT_NE(m->menu(), nullptr);
        for (QAction* a : m->menu()->actions())
            got.push_back({m->objectName().toStdString(), a->objectName().toStdString(),
                           a->isSeparator() ? "-" : a->text().toStdString(),
                           a->shortcut().toString(QKeySequence::PortableText).toStdString()});
    }
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].menu, want[i].menu) << i;
        EXPECT_EQ(got[i].name, want[i].name) << i;
        EXPECT_EQ(got[i].caption, want[i].caption) << want[i].name;
        EXPECT_EQ(got[i].keys, want[i].keys) << want[i].name;
        // The accessors find each item by its name.
        EXPECT_EQ(w->menuItem(QString::fromStdString(want[i].name))->objectName().toStdString(), want[i].name);
    }
    EXPECT_EQ(w->EditPaste(), w->menuItem("EditPaste"));
    EXPECT_EQ(w->FileNewLibrary(), w->menuItem("FileNewLibrary"));
    EXPECT_EQ(w->HelpMenu(), w->menuItem("HelpMenu"));
    for (const Item& i : want) {
        // These two start disabled. Paste is checked right below, and Copy Drum Beat Only in the
        // test of Select All.
        if (i.name == "EditPaste" || i.name == "EditCopyDrumBeatOnly") continue;
        EXPECT_TRUE(w->menuItem(QString::fromStdString(i.name))->isEnabled()) << i.name;
    }
    EXPECT_FALSE(w->EditPaste()->isEnabled()) << "off from the opening until a Copy copies";
}

// The shortcuts reach the commands through the window's bar.
TEST_F(LibraryWindowMenu, EachShortcutRunsItsCommand) {
    LibraryWindow* w = openWith(2, 5);
    // The steps build on each other. Copying P1 and P3 and pasting gives seven items, deleting row
    // 0 takes P0, and cutting row 1 of what remains takes P2, so five are left before the user
    // bank is loaded.
    selectRows(w, {1, 3});
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboards::libraryPresets().size(), 2u);
    EXPECT_TRUE(w->EditPaste()->isEnabled());
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(namesOf(2), (Strings{"P0", "P1", "P2", "P3", "P4", "P1", "P3"}));
    selectRows(w, {0});
    QTest::keyClick(w, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(namesOf(2), (Strings{"P1", "P2", "P3", "P4", "P1", "P3"}));
    QTest::keyClick(w, Qt::Key_D, Qt::ControlModifier);  // Delete needs Alt too
    // Ctrl+D alone must leave all six items, or a slip on the keyboard would delete the selected
    // one.
    EXPECT_EQ(categorySizes()[2], 6);
    selectRows(w, {1});
    QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(namesOf(2), (Strings{"P1", "P3", "P4", "P1", "P3"}));
    ASSERT_EQ(Clipboards::libraryPresets().size(), 1u);
    EXPECT_EQ(Clipboards::libraryPresets()[0]->Name, "P2");
    // Fills all 100 places of the user bank under names of their own; loading them onto the five
    // items left gives 105.
    for (int i = 0; i < 100; ++i) UnitData::storePreset(Bank::User, i, libraryPreset(i, "U" + std::to_string(i)));
    QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(categorySizes()[2], 105);
    // Exit comes last because it hides the window, and the steps before it need the window to
    // receive keys.
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(w->isHidden());
}

TEST_F(LibraryWindowMenu, RenameAndRenameCategoryStartTheirRenames) {
    LibraryWindow* w = openWith(3, 3);
    selectRows(w, {2});
    std::string shown;
    // The first function starts the rename, the second works on the dialog while it is open. The
    // text is therefore copied out there, and the button press ends the dialog.
    renameAnd([&] { w->EditRename()->trigger(); },
              [&](RenameDialog* d) {
                  shown = d->EditF->text().toStdString();
                  d->PushButton1->click();
              });
    EXPECT_EQ(shown, "P2");
    // The list has to be usable again once the dialog is closed.
    EXPECT_TRUE(w->LbGrid->isEnabled());

    w->EditRenameCategory()->trigger();
    EXPECT_FALSE(w->RenTxT->isHidden());
    // The edit field lies over the label of the current category, so its height follows from row
    // 3.
    EXPECT_EQ(w->RenTxT->geometry().topLeft(), QPoint(16, LibraryWindow::rowTop(3)));
    EXPECT_EQ(w->renamedCategory, 3);
}

TEST_F(LibraryWindowMenu, SelectAllByMenuOrByItsKeysInTheListLeavesTheSelection) {
    LibraryWindow* w = openWith(0, 6);
    selectRows(w, {1, 4});
    // The list needs the focus because Qt's item views handle Ctrl+A themselves and would select
    // every row. The key is sent to the list directly to show that this is suppressed as well.
    w->LbGrid->setFocus();
    ASSERT_TRUE(w->LbGrid->hasFocus());
    const Snapshot before = Snapshot::of(w);
    w->EditSelectAll()->trigger();
    QTest::keyClick(w->LbGrid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Snapshot::of(w), before);
    // Rows 1 and 4 were selected; two rows outside that set are checked directly, besides the
    // snapshot.
    EXPECT_FALSE(w->LbGrid->Selected(0));
    EXPECT_FALSE(w->LbGrid->Selected(2));

    // Copy Drum Beat Only has no command: it offers nothing and does nothing.
    EXPECT_FALSE(w->EditCopyDrumBeatOnly()->isEnabled());
    // Qt ignores trigger() on a disabled action, so this must have no effect on the window or the
    // clipboards.
    w->EditCopyDrumBeatOnly()->trigger();
    EXPECT_EQ(Snapshot::of(w), before);
    EXPECT_FALSE(Clipboards::drumBeat());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(LibraryWindowMenu, PasteIsOfferedOnlyOnceACopyCopied) {
    LibraryWindow* w = openWith(1, 2);
    w->MnuCopy()->trigger();  // nothing selected
    EXPECT_FALSE(w->EditPaste()->isEnabled());
    w->EditCut()->trigger();
    EXPECT_FALSE(w->EditPaste()->isEnabled());
    // The first command that really takes a preset is a cut, and it has to enable Paste just as a
    // copy does.
    selectRows(w, {0});
    w->EditCut()->trigger();
    EXPECT_TRUE(w->EditPaste()->isEnabled());
    w->MnuCopy()->trigger();  // the list is empty of selections again
    EXPECT_TRUE(w->EditPaste()->isEnabled()) << "nothing turns it off again";
}

TEST_F(LibraryWindowMenu, ExitHidesTheWindowAndWritesNoFile) {
    LibraryWindow* w = openWith(4, 3);
    selectRows(w, {2});
    // A press in row 9, in the column of the move button, so that the snapshot comes from a window
    // that has been used and not from a fresh one.
    w->Event_MouseDown(220, LibraryWindow::rowTop(9) + 5);
    const Snapshot before = Snapshot::of(w);
    w->FileExit()->trigger();
    EXPECT_TRUE(w->isHidden());
    // Carries out pending deletions. Had Exit scheduled the window to be deleted, it would be gone
    // now, and the pointer comparison below would not hold.
    processDeletes();
    EXPECT_TRUE(QDir(QString::fromStdString(prefs)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    LibraryWindow::get()->show();
    ASSERT_EQ(LibraryWindow::get(), w);
    EXPECT_EQ(Snapshot::of(w), before);
}

TEST_F(LibraryWindowMenu, TheFileCommandsTurnSingleKeysOffWhileTheyRunWhateverTheirEnd) {
    KeyDialogs dialogs;
    Files::FileDialogs::set(&dialogs);
    LibraryWindow* w = open();
    const std::string file = prefs + "menu.kcl";
    std::vector<bool> questionKeysOff;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    // The order is part of the test, because each case starts from the library the one before
    // left: empty, then two presets in category 6, saved, loaded on top to make four, and finally
    // discarded.
    const std::vector<Case> cases = {
        {"Save refused: empty library", [&] { w->FileSaveLibraryFile()->trigger(); },
         [&] { EXPECT_EQ(main.messages.back(), "Nothing in the Library!"); }},
        {"Save cancelled",
         [&] {
             addPresetsTo(6, 2);
             // An empty answer stands for the user cancelling the file dialog; a path stands for
             // choosing that file.
             dialogs.answer.reset();
             w->FileSaveLibraryFile()->trigger();
         },
         [&] { EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file))); }},
        {"Save completed",
         [&] {
             // The file written must have 1 + 40 + 2 * 125 = 291 bytes, 125 for each of the two
             // presets.
             dialogs.answer = file;
             w->FileSaveLibraryFile()->trigger();
         },
         [&] { EXPECT_EQ(coretest::readAll(file).size(), 1u + 40u + 2u * 125u); }},
        {"Load cancelled",
         [&] {
             dialogs.answer.reset();
             w->FileLoadLibraryFile()->trigger();
         },
         [&] { EXPECT_EQ(categorySizes()[6], 2); }},
        {"Load refused: no library in the file",
         [&] {
             // A file that exists but holds no library: the load has to fail after the dialog,
             // leave the two presets alone and say so on the status line.
             coretest::writeAll(prefs + "other.kcl", "no library here");
             dialogs.answer = prefs + "other.kcl";
             w->FileLoadLibraryFile()->trigger();
         },
         [&] {
             EXPECT_EQ(categorySizes()[6], 2);
             EXPECT_EQ(main.status.back(), "File not loaded");
         }},
        {"Load completed",
         [&] {
             // Loads the file saved above. Loading adds to the library and does not replace it, so
             // two and two make four.
             dialogs.answer = file;
             w->FileLoadLibraryFile()->trigger();
         },
         [&] {
             EXPECT_EQ(categorySizes()[6], 4);
             // rfind() with position 0 looks only at the start, so this checks the beginning of
             // the request and leaves the rest open.
             EXPECT_EQ(dialogs.asked.back().rfind("open|Load Kuvo Cube Library|", 0), 0u);
         }},
        {"New cancelled",
         [&] {
             // Button 0 cancels and leaves the four presets; button 2, used in the next case, goes
             // on without saving and empties the library.
             answerQuestionWith(0, questionKeysOff);
             w->FileNewLibrary()->trigger();
         },
         [&] { EXPECT_EQ(categorySizes()[6], 4); }},
        {"New completed without saving",
         [&] {
             answerQuestionWith(2, questionKeysOff);
             w->FileNewLibrary()->trigger();
         },
         [&] { EXPECT_EQ(categorySizes()[6], 0); }},
        {"New refused: empty library", [&] { w->FileNewLibrary()->trigger(); },
         [&] { EXPECT_EQ(main.messages.back(), "Nothing in the Library!"); }},
    };
    for (const Case& c : cases) {
        c.act();
        c.check();
        // Checked after every case, including the refused and cancelled ones: a command that left
        // single keys off on one of its exits would disable them for the rest of the session.
        EXPECT_FALSE(ComputerKeys::keysDisabled()) << c.what;
    }
    // Five dialogs for six file cases: saving an empty library is refused before a dialog is
    // shown. In the same way New asks only twice, since its third run finds nothing to discard.
    EXPECT_EQ(dialogs.keysOff, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(questionKeysOff, (std::vector<bool>{true, true}));
}

TEST_F(LibraryWindowMenu, EditorWebPageOpensTheMainWindowsEditorPage) {
    LibraryWindow* w = open();
    w->HelpEditorWebPage()->trigger();
    EXPECT_EQ(opened, (Strings{std::string(WebPages::kHost) + "/kuvocube"}));
}

// The library window has no status line of its own: a page no browser takes
// is told on the main window's, where the library's other failures go.
TEST_F(LibraryWindowMenu, AnEditorWebPageThatCannotBeOpenedSaysSoOnTheMainStatusLine) {
    LibraryWindow* w = open();
    // Replaces the function set in SetUp() with one that reports failure, as if no browser had
    // taken the address.
    WebPages::openUrl = [](const std::string&) { return false; };
    w->HelpEditorWebPage()->trigger();
    EXPECT_EQ(main.status, (Strings{"Web page not opened: " + std::string(WebPages::kHost) + "/kuvocube"}));
}

// ---- Load From User Bank Data ----

TEST_F(LibraryWindowMenu, LoadFromUserBankDataFilesEveryUserPresetAsItIsEachTime) {
    for (int i = 0; i < 100; ++i) {
        // Odd places get short names and even places names padded to 50 characters, so that a load
        // which trimmed or cut names would show.
        PresetRef p = libraryPreset(i, i % 2 ? "U" + std::to_string(i) : Library::paddedName("long name " + std::to_string(i), 50));
        // A category other than the one on show: the filed copies must end up with 8, while name
        // and data stay as they are.
        p->Category = 30;
        UnitData::storePreset(Bank::User, i, p);
        // Gives the factory bank data and names of its own, so that reading the wrong bank cannot
        // pass unnoticed.
        UnitData::storePreset(Bank::Factory, i, libraryPreset(100 + i, "factory"));
    }
    LibraryWindow* w = openWith(8, 3);
    selectRows(w, {1});
    w->FileLoadFromUserBankData()->trigger();
    ASSERT_EQ(categorySizes()[8], 103);
    for (int i = 0; i < 100; ++i) {
        // The three presets already there keep positions 0 to 2, so user preset i is found at 3 +
        // i. The selected row 1 has no influence on where they go.
        const PresetRef& item = categoryItems()[8][std::size_t(3 + i)];
        const PresetRef& user = UnitData::presetBanks()[Bank::User][std::size_t(i)];
        EXPECT_NE(item, user);
        EXPECT_EQ(item->Data, user->Data) << i;
        EXPECT_EQ(item->Name, user->Name) << i;
        EXPECT_EQ(item->Category, 8) << i;
    }
    EXPECT_TRUE(w->LbGrid->isVisible());
    EXPECT_EQ(w->LbGrid->rowCount(), 103);
    EXPECT_EQ(w->LbGrid->Cell(102, 1).toStdString(), UnitData::presetBanks()[Bank::User][99]->Name);
    EXPECT_EQ(w->CatNu[8]->text(), "(103)");
    EXPECT_TRUE(w->LbGrid->verticalScrollBar()->isVisible());

    w->FileLoadFromUserBankData()->trigger();
    // Nothing is recognised as already present. The second load occupies positions 103 to 202, so
    // user preset 0 is at 103 and preset 99 at 202.
    ASSERT_EQ(categorySizes()[8], 203);
    EXPECT_EQ(categoryItems()[8][202]->Name, UnitData::presetBanks()[Bank::User][99]->Name);
    EXPECT_EQ(categoryItems()[8][103]->Data, UnitData::presetBanks()[Bank::User][0]->Data);
    EXPECT_TRUE(main.messages.empty());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(LibraryWindowMenu, LoadFromUserBankDataIntoANearlyFullCategoryFilesWhatFitsAndTellsOnce) {
    for (int i = 0; i < 100; ++i) UnitData::storePreset(Bank::User, i, libraryPreset(i, "U" + std::to_string(i)));
    // With 4950 items there is room for 51 more. U0 to U50 are filed, the last at position 5000,
    // and the other 49 are counted in one message.
    LibraryWindow* w = openWith(1, 4950);
    w->FileLoadFromUserBankData()->trigger();
    ASSERT_EQ(categorySizes()[1], 5001);
    EXPECT_EQ(categoryItems()[1][4950]->Name, "U0");
    EXPECT_EQ(categoryItems()[1][5000]->Name, "U50");
    EXPECT_EQ(main.messages, (Strings{fullMessage(1, 49)}));
    EXPECT_TRUE(w->LbGrid->isVisible());
    EXPECT_EQ(w->LbGrid->rowCount(), 5001);
    EXPECT_EQ(w->CatNu[1]->text(), "(5001)");
}

// ---- Copy Preset Only ----

TEST_F(LibraryWindowMenu, CopyPresetOnlyPutsTheFirstSelectedRowsPresetIntoThePresetClipboard) {
    LibraryWindow* w = openWith(5, 4);
    selectRows(w, {3});
    w->MnuCopy()->trigger();
    const Snapshot copied = Snapshot::of(w);

    const PresetRef before = newPresetRecord();
    // Puts a known record into the preset clipboard, so the comparison of pointers below shows
    // whether the command replaced it.
    Clipboards::holdPreset(before);
    w->LbGrid->clearSelection();
    w->EditCopyPresetOnly()->trigger();
    EXPECT_EQ(Clipboards::preset(), before) << "no selection: nothing";

    pressHeading(w, 1);
    pressHeading(w, 1);  // names backwards: rows P3, P2, P1, P0
    // Row 1 of the backwards list holds P2 and row 2 holds P1. The upper row counts, not the one
    // selected first, so P2 is taken, which is item 2 of the category.
    selectRows(w, {2, 1});
    w->EditCopyPresetOnly()->trigger();
    ASSERT_NE(Clipboards::preset(), before);
    EXPECT_NE(Clipboards::preset(), categoryItems()[5][2]);
    EXPECT_EQ(Clipboards::preset()->Name, "P2");
    EXPECT_EQ(Clipboards::preset()->Data, categoryItems()[5][2]->Data);
    // The copy carries category 0 although its item is in category 5: the preset clipboard does
    // not pass on the place in the library.
    EXPECT_EQ(Clipboards::preset()->Category, 0);
    Snapshot after = Snapshot::of(w);
    // Compared field by field, since the sorting and the selection have changed on purpose. The
    // library clipboard must still hold P3 from the earlier copy, because the two clipboards are
    // separate.
    EXPECT_EQ(after.library, copied.library);
    EXPECT_EQ(after.clipboard, copied.clipboard);
    EXPECT_EQ(after.pasteEnabled, copied.pasteEnabled);
    EXPECT_EQ(after.selected, (std::vector<int>{1, 2}));

    // The main window's Paste Preset sends it into the unit's edit buffer.
    MainCommands::pastePreset();
    // The next line reads the last message, which must exist for that. It has to be a dump of the
    // copied data addressed to the edit buffer.
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent.back(), UnitMsg::PresetDump(UnitMsg::kEditPreset, categoryItems()[5][2]->Data));
}

}  // namespace
