// The main window's preset list: the user bank, the factory bank and the
// library views, choosing a row, the user-bank pop-up, renaming, and the
// messages that reach the unit behind the loopback ports.
#include "EditTest.h"

#include "controls/CategorySelector.h"
#include "controls/EditField.h"
#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/PresetNameField.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/Library.h"
#include "core/QuestionBox.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "midi/EchoGuard.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

using edittest::EditTest;
using Sent = std::vector<std::string>;

// In a selection message 09 is followed by the bank byte, 00 for the factory bank and 01 for the
// user bank, and then by the preset number in hex: 11 here is 17, and row 5 of the user bank gives
// 09 01 05.
const char* const kSelectF17 = "F0 00 01 05 01 00 02 00 09 00 11 F7";
// This request follows a bank selection later, once ReqTimer has fired. A case that stops the
// timer, or that looks at the log without waiting, therefore expects the selection message alone.
const char* const kAskEditBuffer = "F0 00 01 05 01 00 02 00 0A F7";

// A preset of valid values named name (six characters in the unit's code).
std::string block(int seed, const std::string& name) {
    // The zero bytes between the parts filled below are the same in each preset, so two blocks
    // differ just by seed and name.
    std::string b(64, '\0');
    // Bytes 0 to 22 stay below 40 and vary with the seed: seed 7 gives 7, 10, 13 and so on, and
    // byte 11 wraps from 40 to 0. A preset that lands in the wrong place is thus told apart by its
    // values as well as its name.
    for (int i = 0; i < 23; ++i) b[std::size_t(i)] = char((seed + 3 * i) % 40);
    // Overwrites the value the loop put at byte 14. The seeds used here run from 0 to 39, which
    // gives 60 to 99: inside the tempo range and small enough for a signed char.
    b[14] = char(60 + seed);  // drum tempo 30 to 250
    // The block keeps its 64 bytes because six are replaced by the six of the encoded name; a name
    // of another encoded length would shift what follows.
    b.replace(32, 6, unitsim::encodeName(name));
    return b;
}

// The name is held twice, encoded inside the packed data and as plain text in the record. The two
// can be made to differ, which the Use Loaded Presets case relies on.
PresetRef makePreset(int seed, const std::string& name) {
    auto p = newPresetRecord();
    p->Data = unitsim::pack(block(seed, name));
    p->Name = name;
    return p;
}

// The edit-buffer dump that carries packed data.
std::string editDump(const std::string& packed) {
    // The length 10 has to be given: the header holds zero bytes, and a string built from the bare
    // literal would end at the first of them, right after F0.
    return unitsim::hex(std::string("\xF0\x00\x01\x05\x01\x00\x02\x00\x0B\x02", 10) + packed + "\xF7");
}

// Entries come in menu order and an entry without text is kept as an empty string, so an item's
// place in the result is also its index in actions().
QStringList items(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->text();
    return out;
}

QStringList column(ListBox* g, int c) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->Cell(r, c);
    return out;
}

// The point lies in the name column and is in viewport coordinates, so it has to be used with the
// viewport and not with the list itself. The row must be scrolled into view; the tests here click
// no row beyond 7.
QPoint rowPoint(ListBox* g, int row) { return g->visualRect(g->model()->index(row, 1)).center(); }

void clickRow(ListBox* g, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(g->viewport(), button, Qt::NoModifier, rowPoint(g, row));
}

// Goes through the selector's own menu, whose entries stand in category order, so the category
// number serves as the index. The library view has to be showing, since the selector is hidden in
// the factory view.
void chooseCategory(MainWindow* w, int cat) {
    controlstest::press(w->CatText, 5, 5);
    w->CatMenu->actions().at(cat)->trigger();
}

// Adds to the editor fixture a library file on disk. The tests need one because the library view
// reads its items from the automatic file the first time it is shown; items merely left in the
// store would not exercise that reading.
class ListTest : public EditTest {
protected:
    // Files the items into the library and writes them as the automatic
    // library file; the store is empty again afterwards.
    void writeLibraryFile(const std::vector<std::pair<int, PresetRef>>& filed) {
        // Replacing the pointer removes the directory of an earlier case, so library files do not
        // carry over. The preferences folder is then pointed at the new directory before the
        // automatic path is asked for.
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(App::setPreferencesFolder(dir->path().toStdString() + "/"));
        // A failed ASSERT leaves this helper but not the test that called it; the test is marked
        // as failed and runs on.
        for (const auto& [cat, p] : filed) ASSERT_TRUE(Library::addToCategoryQuietly(p, cat));
        ASSERT_TRUE(Library::saveLibraryTo(Library::automaticLibraryPath()));
        // With the store emptied, whatever a view shows later must have come from the file.
        Library::reset();
    }
    // Three items in category 0, two in category 3.
    void threeAndTwo() {
        // Row numbers follow the order of filing, and the seeds run on from 1: row 1 of category 0
        // is LIBB with seed 2, so a click on it is expected to send block(2, "LIBB").
        writeLibraryFile({{0, makePreset(1, "LIBA")}, {0, makePreset(2, "LIBB")}, {0, makePreset(3, "LIBC")}, {3, makePreset(4, "LEAD1")},
                          {3, makePreset(5, "LEAD2")}});
    }

    // A member and not a local, because the directory is deleted with its object and the file must
    // still be there when the view reads it. One case also saves a second library file into it.
    std::unique_ptr<QTemporaryDir> dir;
};

// Every road of the list, each case on a new window over a clean model.
TEST_F(ListTest, BankAndLibraryViews) {
    // The window is handed to the functions as an argument because each case gets a new one after
    // the table has been built. Arrange, act or check may be null and is then skipped where the
    // table leaves it out.
    struct Case {
        const char* what;
        std::function<void(MainWindow*)> arrange;  // before the unit's log is cleared
        std::function<void(MainWindow*)> act;
        // Compared as a whole and in order, so an extra message fails a case just as a missing one
        // does.
        Sent sent;  // once it has come, and waitMs after it
        std::function<void(MainWindow*)> check;
        // With 0 the log is compared straight after act. A request still waiting on the timer is
        // then not in it, which is why some bank cases expect a selection without kAskEditBuffer.
        int waitMs = 0;
    };
    const Case cases[] = {
        {"Factory with U-17 current",
         [](MainWindow* w) {
             // The number 17 is kept when the bank changes, so pressing the factory button must
             // select F-17 on the unit, byte 11 in hex.
             Selection::selectPreset(17);
             // Polling is started through a real press and release so that its timer runs as well;
             // the check then proves that the view button stops both the button's value and the
             // timer.
             controlstest::press(w->ButtonCM[3], 50, 14);  // Sensing latched
             controlstest::release(w->ButtonCM[3], 50, 14);
             ASSERT_TRUE(w->ReqTimer1->isActive());
         },
         [](MainWindow* w) { w->PushB[1]->click(); },
         {kSelectF17, kAskEditBuffer},
         [this](MainWindow* w) {
             QStringList numbers, names;
             for (int i = 0; i < 100; ++i) {
                 numbers << QString::asprintf("F-%02d", i);
                 names << QString::fromStdString(maintest::presetName(Bank::Factory, i));
             }
             EXPECT_EQ(column(w->PrGrid, 0), numbers);
             EXPECT_EQ(column(w->PrGrid, 1), names);
             EXPECT_EQ(column(w->PrGrid, 2), QStringList(100, "1"));
             EXPECT_EQ(w->CurPNo->text(), "F-17");
             EXPECT_EQ(Selection::shownPresetBank(), Bank::Factory);
             EXPECT_EQ(Selection::currentPreset(), 17);
             // Changing the view makes F-17 current without selecting its row in the list.
             EXPECT_EQ(w->PrGrid->ListIndex(), -1);
             ASSERT_EQ(arrivals.size(), 2u);
             // The request must trail the selection by a pause and not follow on its heels, so the
             // two arrival times are compared.
             EXPECT_GE(arrivals[1] - arrivals[0], 150);
             EXPECT_TRUE(w->UseLoad->isVisible());
             EXPECT_TRUE(w->CatText->isHidden());
             EXPECT_FALSE(w->ButtonCM[3]->Value);  // a view button ends the polling
             EXPECT_FALSE(w->ReqTimer1->isActive());
         },
         400},
        {"row 5 of the user bank", [](MainWindow* w) { w->ButtonCM[3]->Value = true; },
         [](MainWindow* w) {
             // The label is checked inside act, before any waiting, because it has to change with
             // the click and not when the timer fires.
             clickRow(w->PrGrid, 5);
             EXPECT_EQ(w->CurPNo->text(), "U-05");  // at once
         },
         {"F0 00 01 05 01 00 02 00 09 01 05 F7", kAskEditBuffer},
         [](MainWindow* w) {
             EXPECT_EQ(Selection::currentPreset(), 5);
             EXPECT_FALSE(w->ButtonCM[3]->Value);  // Sensing stopped
         },
         400},
        {"Use Loaded Presets: the stored preset into the edit buffer",
         [](MainWindow* w) {
             // The record is renamed after it is stored, so its plain name and the name inside its
             // data disagree. The check expects LOADED, which shows that the name on display is
             // taken from the data.
             UnitData::storePreset(Bank::User, 5, makePreset(7, "LOADED"));
             UnitData::renamePreset(Bank::User, 5, "Loaded from a file");
             Selection::selectPreset(2);
             // The label and the current preset are set to 2 so that a click on row 5 which
             // wrongly selected the preset would show up in both.
             w->CurPNo->setText("U-02");
             w->UseLoad->setChecked(true);
         },
         [](MainWindow* w) { clickRow(w->PrGrid, 5); }, {editDump(unitsim::pack(block(7, "LOADED")))},
         [this](MainWindow* w) {
             EXPECT_EQ(w->CurPNo->text(), "U-02");
             EXPECT_EQ(Selection::currentPreset(), 2);
             EXPECT_EQ(w->CurPName->text(), "LOADED");
             const std::string b = block(7, "LOADED");
             // The key of each control is its byte offset in the block. The cast avoids a negative
             // number where char is signed.
             for (const auto& [i, c] : w->ParC.members())
                 EXPECT_EQ(c->Value, static_cast<unsigned char>(b[std::size_t(i)])) << "ParC " << i;
             EXPECT_EQ(unit.editPreset(), b);
         },
         400},
        {"the caption ticks and unticks the box", nullptr,
         [](MainWindow* w) {
             // Two presses end where they began, so the state is looked at between them; the later
             // check alone would also pass if the caption did nothing.
             controlstest::press(w->UseLoadCap, 5, 5);
             EXPECT_TRUE(w->UseLoad->isChecked());
             controlstest::press(w->UseLoadCap, 5, 5);
         },
         {}, [](MainWindow* w) { EXPECT_FALSE(w->UseLoad->isChecked()); }},
        {"Library the first time: the file is read, category 0 shown", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) { w->PushB[2]->click(); }, {},
         [](MainWindow* w) {
             EXPECT_TRUE(SectionFiles::libraryTextLoaded());
             EXPECT_TRUE(w->CatText->isVisible());
             EXPECT_EQ(w->CatText->ValueLabel, "Cat: 0 - Not Assigned -");
             EXPECT_TRUE(w->UseLoad->isHidden());
             EXPECT_TRUE(w->UseLoadCap->isHidden());
             EXPECT_EQ(column(w->PrGrid, 0), QStringList({"000", "001", "002"}));
             EXPECT_EQ(column(w->PrGrid, 1)[1], "LIBB") << "shown without the padding of the file";
             EXPECT_EQ(column(w->PrGrid, 2), QStringList(3, ""));
             EXPECT_EQ(w->PrGrid->ListIndex(), -1);
             EXPECT_EQ(edittest::libraryWindow(), nullptr);
         }},
        {"Library again: the library window, the list stays", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             w->PushB[2]->click();
         },
         {},
         [](MainWindow* w) {
             ASSERT_NE(edittest::libraryWindow(), nullptr);
             EXPECT_TRUE(edittest::libraryWindow()->isVisible());
             EXPECT_EQ(w->PrGrid->rowCount(), 3);
             // Loading a file adds to what the store already holds, so a second reading would make
             // this 6.
             EXPECT_EQ(Library::categorySizes()[0], 3);  // read once
         }},
        {"the category survives a bank view", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             chooseCategory(w, 3);
             // The bank button selects U-00 at once, which is the one message expected; going back
             // to the library view sends nothing.
             w->PushB[0]->click();
             EXPECT_EQ(w->PrGrid->rowCount(), 100);
             w->PushB[2]->click();
         },
         {"F0 00 01 05 01 00 02 00 09 01 00 F7"},
         [](MainWindow* w) {
             EXPECT_EQ(w->CatText->Value, 3);
             EXPECT_EQ(column(w->PrGrid, 0), QStringList({"000", "001"}));
             EXPECT_EQ(w->CurPNo->text(), "U-00");
         }},
        {"the category menu: 32 items", nullptr,
         [](MainWindow* w) {
             // The ampersand is doubled in the menu text because Qt takes a single one as the mark
             // of a shortcut letter and would not draw it.
             CategoryNames::rename(7, "Reggae & Ska");
             w->PushB[2]->click();
             controlstest::press(w->CatText, 5, 5);
         },
         {},
         [](MainWindow* w) {
             EXPECT_TRUE(w->CatMenu->isVisible());
             const QStringList got = items(w->CatMenu);
             ASSERT_EQ(got.size(), 32);
             EXPECT_EQ(got[0], "0. - Not Assigned -");
             EXPECT_EQ(got[7], "7. Reggae && Ska");  // shown with its ampersand
             EXPECT_EQ(got[12], "12. Soft");
             EXPECT_EQ(got[31], "31. -");
             w->CatMenu->actions().at(12)->trigger();
             EXPECT_EQ(w->CatText->Value, 12);
         }},
        {"the category shown chosen again: no refill", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             // The marker stands in for LIBB in the cell alone. Any refill would write the item's
             // name over it, so its survival proves that the rows were left as they were.
             w->PrGrid->setCell(1, 1, "marker");
             chooseCategory(w, 0);
         },
         {}, [](MainWindow* w) { EXPECT_EQ(w->PrGrid->Cell(1, 1), "marker"); }},
        {"an empty category", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             chooseCategory(w, 5);
         },
         {},
         [](MainWindow* w) {
             EXPECT_EQ(w->PrGrid->rowCount(), 0);
             EXPECT_EQ(w->PrGrid->viewport()->grab().toImage().pixelColor(20, 20), QColor(0, 0, 0));
         }},
        {"a full category, filled before anything else runs",
         [](MainWindow*) {
             // The library counts as loaded from here on, so the items filed by hand below are
             // what the view works with.
             SectionFiles::noteLibraryTextLoaded();
             // The category is filled to its limit, 5001 items by the check below. Taking the seed
             // modulo 40 keeps byte 14 at 99 or less; a seed as large as i would overflow a char.
             for (int i = 0; i < Library::kItemsPerCategory; ++i)
                 ASSERT_TRUE(Library::addToCategoryQuietly(makePreset(i % 40, "ROCK"), 2));
         },
         [](MainWindow* w) {
             w->PushB[2]->click();
             QString lastSeen;
             // Queued before the category is chosen, this runs as soon as the event loop turns
             // again. If the list were filled in portions from the event loop, row 5000 could
             // still be empty at that moment.
             QTimer::singleShot(0, [&] { lastSeen = w->PrGrid->Cell(5000, 0) + " " + w->PrGrid->Cell(5000, 1); });
             chooseCategory(w, 2);
             QTest::qWait(20);
             EXPECT_EQ(lastSeen, "5000 ROCK");
         },
         {},
         [](MainWindow* w) {
             ASSERT_EQ(w->PrGrid->rowCount(), 5001);
             EXPECT_EQ(w->PrGrid->Cell(5000, 0), "5000");
             // Numbers are padded to three digits and simply grow wider beyond that, from 999 to
             // 5000.
             EXPECT_EQ(w->PrGrid->Cell(999, 0), "999");
             EXPECT_EQ(w->PrGrid->Cell(5000, 1), "ROCK");
         }},
        {"a library row: the item into the edit buffer", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             clickRow(w->PrGrid, 1);
         },
         {editDump(unitsim::pack(block(2, "LIBB")))},
         [](MainWindow* w) {
             EXPECT_EQ(Selection::currentPreset(), 0);
             EXPECT_EQ(Selection::shownPresetBank(), Bank::User);
             EXPECT_EQ(w->CurPNo->text(), "U-00");
             // The name keeps its padding to six characters here, while the list shows it without.
             EXPECT_EQ(w->CurPName->text(), "LIBB  ");
         },
         400},
        {"a library row whose item has gone: nothing, the edit buffer stays", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             // Removed quietly, so the list is not told and still shows three rows. That leaves a
             // row 2 to click whose item no longer exists.
             Library::removeFromCategoryQuietly(2, 0);
             UnitData::setEditBufferPreset(makePreset(9, "KEPT"));
             clickRow(w->PrGrid, 2);
         },
         {}, [](MainWindow*) { EXPECT_EQ(UnitData::editBufferPreset()->Name, "KEPT"); }},
        {"the user-bank pop-up names its row and the clipboard, without blanks",
         [](MainWindow*) {
             UnitData::renamePreset(Bank::User, 7, "  WARM  ");
             Clipboards::holdPreset(makePreset(3, "CLIP"));
             // The blanks are put on the preset the clipboard already holds, to give it the padded
             // look of a library name; the menu has to trim them as it trims those around WARM.
             Clipboards::preset()->Name = "CLIP                                              ";
         },
         [](MainWindow* w) { clickRow(w->PrGrid, 7, Qt::RightButton); },
         {"F0 00 01 05 01 00 02 00 09 01 07 F7", kAskEditBuffer},
         [](MainWindow* w) {
             EXPECT_TRUE(w->PopMenuBank->isVisible());
             EXPECT_EQ(items(w->PopMenuBank),
                       QStringList({"Copy WARM", "Paste + Write CLIP", "Send WARM to the Edit Buffer"}));
             EXPECT_EQ(w->popupBank, Bank::User);
             EXPECT_EQ(w->popupRow, 7);
             // The list brings the clicked cell into view a moment after the
             // click; the numbers stay in view all the same.
             EXPECT_EQ(w->PrGrid->horizontalScrollBar()->value(), 0);
         },
         800},
        {"the pop-up with an empty clipboard", nullptr, [](MainWindow* w) { clickRow(w->PrGrid, 3, Qt::RightButton); },
         {"F0 00 01 05 01 00 02 00 09 01 03 F7"},
         [](MainWindow* w) {
             EXPECT_EQ(items(w->PopMenuBank), QStringList({"Copy User 3", "", "Send User 3 to the Edit Buffer"}));
         }},
        {"no pop-up in the factory bank", [](MainWindow* w) { w->PushB[1]->click(); w->ReqTimer->stop(); },
         [](MainWindow* w) { clickRow(w->PrGrid, 3, Qt::RightButton); }, {"F0 00 01 05 01 00 02 00 09 00 03 F7"},
         [](MainWindow* w) {
             EXPECT_FALSE(w->PopMenuBank->isVisible());
             // Still the initial 0 and not the clicked 3: outside the user bank a right click
             // selects the row but leaves the pop-up's target alone.
             EXPECT_EQ(w->popupRow, 0);
         }},
        {"no pop-up in the library view", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             w->PushB[2]->click();
             clickRow(w->PrGrid, 2, Qt::RightButton);
         },
         {editDump(unitsim::pack(block(3, "LIBC")))},
         [](MainWindow* w) {
             EXPECT_FALSE(w->PopMenuBank->isVisible());
             EXPECT_EQ(w->popupRow, 0);
         }},
        {"a heading pressed: nothing is sorted", nullptr,
         [](MainWindow* w) { emit w->PrGrid->horizontalHeader()->sectionPressed(1); }, {},
         [](MainWindow* w) {
             EXPECT_EQ(w->PrGrid->Cell(0, 0), "U-00");
             EXPECT_EQ(w->PrGrid->Cell(99, 0), "U-99");
         }},
        {"double click on a factory row: its rename dialog",
         [](MainWindow* w) {
             w->showBank(Bank::Factory);
             // Showing the factory bank has started the timer; stopping it keeps its request for
             // the edit buffer out of the messages of the double click.
             w->ReqTimer->stop();
         },
         [](MainWindow* w) {
             std::string seen;
             // Has to be queued before the double click, which does not return while the dialog is
             // open. The callback runs inside the dialog's event loop, notes what it shows and
             // closes it. Without a dialog, seen stays empty and the comparison fails.
             QTimer::singleShot(0, [&] {
                 RenameDialog* d = RenameDialog::existing();
                 if (!d || !d->isVisible()) return;
                 seen = d->EditF->text().toStdString() + "|" + (d->kind() == RenameKind::BankPreset ? "KC" : "?") + "|" +
                        std::to_string(UnitData::numberOf(d->bank())) + "|" + std::to_string(d->number());
                 d->PushButton1_Action();
             });
             QTest::mouseDClick(w->PrGrid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(w->PrGrid, 3));
             // The 1 is what numberOf() gives for the factory bank. It is not the bank byte of the
             // selection message, which is 00 for the same bank.
             EXPECT_EQ(seen, "Fact 3|KC|1|3");
             w->ReqTimer->stop();
         },
         {"F0 00 01 05 01 00 02 00 09 00 03 F7"}, nullptr},
        {"double click in the library view or with no row selected: nothing", [this](MainWindow*) { threeAndTwo(); },
         [](MainWindow* w) {
             bool opened = false;
             // Closes a dialog that should not have come, so that a failure is reported instead of
             // the test hanging in it.
             auto watch = [&] {
                 if (RenameDialog* d = RenameDialog::existing(); d && d->isVisible()) {
                     opened = true;
                     d->PushButton1_Action();
                 }
             };
             QTimer::singleShot(0, watch);
             w->PrGrid->DoubleClick();  // the user bank, nothing selected
             w->PushB[2]->click();
             QTimer::singleShot(0, watch);
             QTest::mouseDClick(w->PrGrid->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(w->PrGrid, 1));
             // Lets both queued callbacks run while opened still exists; they refer to it and must
             // not fire after this function has returned.
             QTest::qWait(10);
             EXPECT_FALSE(opened);
         },
         {editDump(unitsim::pack(block(2, "LIBB")))}, nullptr},
        {"a selection while received values are shown", [](MainWindow* w) { w->ButtonCM[3]->Value = true; },
         [](MainWindow* w) {
             // While the scope lives, a change in the list counts as a display of received values
             // and not as the user's choice. The row is selected, yet polling goes on, preset 0
             // stays current and no timer starts.
             const EchoGuard::Scope showing;
             w->PrGrid->selectRow(5);
         },
         {},
         [](MainWindow* w) {
             EXPECT_TRUE(w->ButtonCM[3]->Value);
             EXPECT_EQ(Selection::currentPreset(), 0);
             EXPECT_FALSE(w->ReqTimer->isActive());
         },
         200},
        {"a refill raises no selection change",
         [](MainWindow* w) {
             w->PrGrid->selectRow(4);
             w->ReqTimer->stop();
         },
         [this](MainWindow* w) {
             // Cleared after row 4 was selected, so that any PrGrid_Change found below comes from
             // the refill. The number 4 carries over to the factory bank, hence the message with
             // 00 04.
             trace.clear();
             w->PushB[1]->click();
             w->ReqTimer->stop();
             EXPECT_TRUE(traced("PrGrid_Change").empty());
         },
         {"F0 00 01 05 01 00 02 00 09 00 04 F7"}, [](MainWindow* w) { EXPECT_EQ(w->PrGrid->ListIndex(), -1); }},
        {"a bank row past 99: nothing", nullptr, [](MainWindow* w) { w->makePresetCurrent(100); }, {},
         [](MainWindow*) { EXPECT_EQ(Selection::currentPreset(), 0); }},
    };
    // The order matters: the log and the arrival times are cleared after arrange, so what the
    // preparation sent is not counted against the case. Checks on the window come last, after the
    // waiting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.arrange) c.arrange(w);
        unit.clearLog();
        arrivals.clear();
        c.act(w);
        // The first wait ends as soon as the number of messages due is reached, at once when none
        // are due. The fixed wait after it is what would catch a surplus message.
        if (c.waitMs) {
            // What is due arrives, however slow the machine; then a while
            // longer, for anything sent beyond it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return received().size() >= c.sent.size(); }, 60000))
                << "the unit got " << received().size() << " of the " << c.sent.size() << " messages due";
            QTest::qWait(c.waitMs);
        }
        EXPECT_EQ(received(), c.sent);
        if (c.check) c.check(w);
    }
}

// Each item of the user bank's pop-up, chosen on row 7 while the clipboard
// holds another preset: Copy takes row 7 into the clipboard, Paste + Write
// writes the clipboard into row 7 on the unit and in the bank, Send puts row
// 7 into the edit buffer. Each leaves what the others change as it was.
TEST_F(ListTest, EachItemOfTheUserBankPopUpActsOnTheClickedRow) {
    // Three presets with different seeds and names are in play, for the row, the clipboard and the
    // edit buffer, so each comparison shows which of them ended up where.
    const std::string row7 = block(7, "WARM"), clip = block(3, "CLIP");
    struct Case {
        int item;
        const char* what;
        Sent sent;  // what reaches the unit after the choice
        // All three places are compared for each item, so an item that also changes a place it
        // should leave alone fails.
        std::string clipboard, bankRow, editBuffer;  // 64-byte blocks afterwards
    };
    const std::string before = block(1, "EDIT");
    // Paste + Write selects row 7 on the unit before it sends the dump, and the edit buffer held
    // here keeps EDIT throughout. Copy stays inside the program and sends nothing.
    const Case cases[] = {
        {0, "Copy WARM", {}, row7, row7, before},
        {1, "Paste + Write CLIP", {"F0 00 01 05 01 00 02 00 09 01 07 F7", unitsim::hex(unitsim::msg::presetDump(0x02, clip))}, clip, clip,
         before},
        {2, "Send WARM to the Edit Buffer", {editDump(unitsim::pack(row7))}, clip, row7, row7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        UnitData::storePreset(Bank::User, 7, makePreset(7, "WARM"));
        UnitData::setEditBufferPreset(makePreset(1, "EDIT"));
        Clipboards::holdPreset(makePreset(3, "CLIP"));
        clickRow(w->PrGrid, 7, Qt::RightButton);
        ASSERT_TRUE(w->PopMenuBank->isVisible());
        ASSERT_EQ(w->PopMenuBank->actions().at(c.item)->text(), c.what);
        // The click's own selection of row 7, asked for once the list's timer
        // fires, is not what is looked at here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() >= 2; }, 60000)) << "the click's selection never came";
        // Time for stragglers of the click, so that nothing of it reaches the log after it is
        // cleared.
        QTest::qWait(300);
        unit.clearLog();

        w->PopMenuBank->actions().at(c.item)->trigger();
        // Triggering an action from code does not close its menu, so it is hidden by hand.
        w->PopMenuBank->hide();
        // These three are compared before any waiting: the choice must have taken effect in the
        // program by the time trigger() returns. Going through hex makes a difference readable in
        // the failure text.
        EXPECT_EQ(unitsim::hex(unitsim::unpack(Clipboards::preset()->Data, 64)), unitsim::hex(c.clipboard));
        EXPECT_EQ(unitsim::hex(unitsim::unpack(UnitData::presetBanks()[Bank::User][7]->Data, 64)), unitsim::hex(c.bankRow));
        EXPECT_EQ(unitsim::hex(unitsim::unpack(UnitData::editBufferPreset()->Data, 64)), unitsim::hex(c.editBuffer));
        EXPECT_TRUE(QTest::qWaitFor([&] { return received().size() >= c.sent.size(); }, 60000))
            << "the unit got " << received().size() << " of the " << c.sent.size() << " messages due";
        QTest::qWait(300);  // for anything sent beyond them
        EXPECT_EQ(received(), c.sent);
    }
}

}  // namespace

namespace {

QStringList trimmedNames(ListBox* g) {
    QStringList out;
    for (const QString& n : column(g, 1)) out << n.trimmed();
    return out;
}

// Presses button `answer` of the question box once it is up.
void answerQuestion(int answer) {
    // Call this before the step that opens the box. That step blocks until an answer is given, and
    // the queued press runs in the box's own event loop. If some other modal window is up, nothing
    // is pressed.
    QTimer::singleShot(0, [answer] {
        if (auto* box = qobject_cast<QuestionBox*>(QApplication::activeModalWidget()))
            box->cmdOK[std::size_t(answer)]->click();
    });
}

void selectLibraryRow(LibraryWindow* l, int row) {
    // Uses the selection model and not the mouse, so the library window gets a selected row
    // without a click; any earlier selection is replaced.
    l->LbGrid->selectionModel()->select(l->LbGrid->model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The main window's library view follows what the library window does to the
// category it shows. Category 0 holds LIBA, LIBB, LIBC and category 3 LEAD1,
// LEAD2; the library window shows category 0. The main window shows category
// `shown` with row `selected` chosen (its preset already sent).
TEST_F(ListTest, LibraryViewFollowsTheLibraryWindow) {
    struct Case {
        const char* what;
        int shown;
        // Chosen by a click in the main window before the library window opens. Afterwards the
        // selection has to stay with its item and not with its row number.
        int selected;
        std::function<void(LibraryWindow*)> act;
        QStringList names;
        // With LIBB selected in row 1, deleting LIBA leaves it in row 0. When the selected item
        // itself goes, the value is -1: no neighbour takes over the selection.
        int selectedAfter;
    };
    const Case cases[] = {
        {"a delete before the selected row", 0, 1,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 0);
             l->EditDelete()->trigger();
         },
         {"LIBB", "LIBC"}, 0},
        {"the selected item deleted", 0, 1,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 1);
             l->EditDelete()->trigger();
         },
         {"LIBA", "LIBC"}, -1},
        {"a move out of the category shown", 0, 2,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 0);
             // Marks category 3 as the target; the button action after it carries out the move.
             // The item arrives at the end of the target category, so rows already there keep
             // their numbers.
             l->CatNu_MouseDown(3, 0, 0);
             l->SSCommand1_Action(2);
         },
         {"LIBB", "LIBC"}, 1},
        {"a move into the category shown", 3, 1,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 0);
             l->CatNu_MouseDown(3, 0, 0);
             l->SSCommand1_Action(2);
         },
         {"LEAD1", "LEAD2", "LIBA"}, 1},
        {"a drop on the category shown", 3, 0,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 2);
             QMimeData data;
             // The drag fills the data that the drop reads, so the drop is not tried unless the
             // row has agreed to be dragged.
             ASSERT_TRUE(l->LbGrid_DragRow(data, 2));
             l->CatN_DropObject(3, data, Qt::MoveAction);
         },
         {"LEAD1", "LEAD2", "LIBC"}, 0},
        {"a paste", 0, 0,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 2);
             // The pasted copy goes to the end of the category, and a second item of the same name
             // is allowed, so LIBC appears twice.
             l->MnuCopy()->trigger();
             l->EditPaste()->trigger();
         },
         {"LIBA", "LIBB", "LIBC", "LIBC"}, 0},
        {"a preset added from the edit buffer", 0, 2,
         [](LibraryWindow*) { LibraryStore::get()->addToCategory(makePreset(8, "ADDED"), Selection::currentCategory()); },
         {"LIBA", "LIBB", "LIBC", "ADDED"}, 2},
        {"a rename", 0, 1,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 1);
             // Queued first because the rename command opens the dialog and waits for it.
             QTimer::singleShot(0, [] {
                 if (RenameDialog* d = RenameDialog::existing()) {
                     {
                         // The inner braces end the scope after the text is set, so the button
                         // below is pressed outside it.
                         const EchoGuard::Scope typed;  // typed, not a name shown
                         d->EditF->setText("JAZZ");
                     }
                     d->PushButton2->click();
                 }
             });
             l->EditRename()->trigger();
         },
         {"LIBA", "JAZZ", "LIBC"}, 1},
        {"a library file loaded", 3, 0,
         [this](LibraryWindow*) {
             const std::string path = dir->path().toStdString() + "/again.kcl";
             // The file holds the same five items as the store. Loading it appends them, so
             // category 3 grows from two rows to four while row 0 stays selected.
             ASSERT_TRUE(Library::saveLibraryTo(path));
             ASSERT_TRUE(Library::loadLibraryFile(path));
         },
         {"LEAD1", "LEAD2", "LEAD1", "LEAD2"}, 0},
        {"New Library", 3, 0,
         [](LibraryWindow* l) {
             // The answer must be queued before the command is triggered, since the question is
             // asked from within it.
             answerQuestion(2);  // "No": not saved
             l->FileNewLibrary()->trigger();
         },
         {}, -1},
        {"a change to another category", 3, 1,
         [](LibraryWindow* l) {
             selectLibraryRow(l, 0);
             l->EditDelete()->trigger();
         },
         {"LEAD1", "LEAD2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        threeAndTwo();
        w->PushB[2]->click();
        chooseCategory(w, c.shown);
        clickRow(w->PrGrid, c.selected);
        // The first press brought up the library view; this second one, with that view already
        // showing, opens the library window.
        w->PushB[2]->click();
        LibraryWindow* l = edittest::libraryWindow();
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(Selection::currentCategory(), 0);
        // Lets the preset sent by the click reach the unit before the log is cleared, so what is
        // received later is due to the library change.
        QTest::qWait(50);
        unit.clearLog();
        trace.clear();

        c.act(l);
        QTest::qWait(50);

        EXPECT_EQ(trimmedNames(w->PrGrid), c.names);
        EXPECT_EQ(column(w->PrGrid, 0).size(), c.names.size());
        EXPECT_EQ(w->PrGrid->ListIndex(), c.selectedAfter);
        // The selected row may have moved or gone, but that must not look like a choice by the
        // user, which would send a preset to the unit.
        EXPECT_TRUE(traced("PrGrid_Change").empty());
        EXPECT_TRUE(received().empty());
        // Every row still sends the preset it names (shown without the blanks
        // that pad a library name).
        for (int row = 0; row < w->PrGrid->rowCount(); ++row) {
            // Checks that row numbers and library positions still match after the change, since a
            // click uses the row number to find the item.
            const PresetRef& item = Library::categoryItems()[std::size_t(c.shown)][std::size_t(row)];
            ASSERT_TRUE(item);
            // Built from pointer and length, with each byte taken as one Latin-1 character; the
            // padding is trimmed because the list shows names without it.
            EXPECT_EQ(w->PrGrid->Cell(row, 1), QString::fromLatin1(item->Name.data(), qsizetype(item->Name.size())).trimmed());
        }
    }
}

// The category shown renamed in the library window: the selector names it
// anew as it is typed; the rows and the selection stay, nothing is sent.
TEST_F(ListTest, LibraryViewNamesARenamedCategory) {
    threeAndTwo();
    w->PushB[2]->click();
    chooseCategory(w, 3);
    clickRow(w->PrGrid, 1);
    w->PushB[2]->click();
    LibraryWindow* l = edittest::libraryWindow();
    ASSERT_NE(l, nullptr);
    QTest::qWait(50);
    unit.clearLog();
    trace.clear();

    l->CatN_MouseDown(3, 0, 0);
    l->CatN_DblClick(3);
    // Setting the text is enough: the test never confirms the entry, and the selector must already
    // show the new name on the next line.
    l->RenTxT->setText("Metal");

    EXPECT_EQ(w->CatText->ValueLabel, "Cat: 3 Metal");
    EXPECT_EQ(trimmedNames(w->PrGrid), QStringList({"LEAD1", "LEAD2"}));
    EXPECT_EQ(w->PrGrid->ListIndex(), 1);
    EXPECT_TRUE(traced("PrGrid_Change").empty());
    QTest::qWait(50);
    EXPECT_TRUE(received().empty());
}

// While a bank is shown, library changes leave the list alone.
TEST_F(ListTest, BankViewIgnoresLibraryChanges) {
    threeAndTwo();
    w->PushB[2]->click();
    w->PushB[0]->click();
    // Waits out the request that follows the bank button, so it is not left pending while the row
    // is chosen.
    QTest::qWait(300);
    unit.clearLog();
    w->PrGrid->selectRow(4);
    unit.clearLog();
    // Unlike the quiet form used to build the file, this one announces the change, and category 0
    // is the one the library view last showed. A list that ignored which view is up would refill
    // here.
    Library::addToCategory(makePreset(8, "ADDED"), 0);
    Library::tellCategoryChanged(-1);
    EXPECT_EQ(w->PrGrid->rowCount(), 100);
    EXPECT_EQ(w->PrGrid->Cell(4, 1), "User 4");
    // A refill would have dropped the selection to -1, so this also shows that the rows were not
    // rewritten with the same text.
    EXPECT_EQ(w->PrGrid->ListIndex(), 4);
}

}  // namespace
