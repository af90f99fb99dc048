// The drum beat window: building and layout, closing and quitting, keys, and
// its menu bar with the commands that act at once.
#include "../controls/ControlsTest.h"
#include "../core/CoreTestSupport.h"
#include "DrumBeatWindowTest.h"

#include "app/AppQt.h"
#include "controls/Pictures.h"
#include "controls/StepPointer.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/Files.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeatMenuBar.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/ComputerKeys.h"
#include "midi/MidiInput.h"
#include "protocol/PendingRequests.h"
#include "protocol/TransmitWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- Building ----

TEST_F(DrumBeatWindowTest, TheAccessorBuildsOneHiddenWindowAndRunsItsOpening) {
    // The records are stored before the window exists because its opening fills the list from
    // them.
    for (int r = 0; r < 100; ++r) {
        UnitData::storeDrumBeat(Bank::User, r, newDrumBeatRecord());
        UnitData::renameDrumBeat(Bank::User, r, "User beat " + std::to_string(r));
    }
    // The other bank is chosen first, so finding the user bank shown later proves that the opening
    // switched to it.
    Selection::showDrumBeatBank(Bank::Factory);

    DrumBeatWindow* w = DrumBeatWindow::get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DrumBeatWindow::get(), w);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(w->inherits("DrumBeatWindow"));  // the Write dialog finds its parent by this name
    EXPECT_TRUE(w->RunnerS->driven());
    EXPECT_EQ(w->windowTitle(), "Drum Beat  -EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION");
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // Step geometry and the pointer's dots.
    ASSERT_EQ(w->stepColumnX().size(), 32u);
    ASSERT_EQ(w->levelRowY().size(), 4u);
    // Steps lie 20 pixels apart, with 4 more after each group of eight: step 8 is at 8 * 20 + 4 =
    // 164 and step 31 at 31 * 20 + 3 * 4 = 632.
    EXPECT_EQ(w->stepColumnX()[0], 0);
    EXPECT_EQ(w->stepColumnX()[7], 140);
    EXPECT_EQ(w->stepColumnX()[8], 164);
    EXPECT_EQ(w->stepColumnX()[31], 632);
    EXPECT_EQ(w->levelRowY(), (std::array<int32_t, 4>{0, 12, 24, 36}));
    // The pointer's places are the step columns moved 10 pixels to the right, so 140 becomes 150
    // and 632 becomes 642.
    EXPECT_EQ(w->RunnerS->places()[0], 10);
    EXPECT_EQ(w->RunnerS->places()[7], 150);
    EXPECT_EQ(w->RunnerS->places()[8], 174);
    EXPECT_EQ(w->RunnerS->places()[31], 642);

    // The list shows the user bank, with the third column hidden.
    EXPECT_EQ(Selection::shownDrumBeatBank(), Bank::User);
    ListBox* list = w->PrGrid;
    ASSERT_EQ(list->rowCount(), 100);
    EXPECT_EQ(list->Cell(0, 0), "U-00");
    EXPECT_EQ(list->Cell(7, 0), "U-07");
    EXPECT_EQ(list->Cell(99, 0), "U-99");
    EXPECT_EQ(list->Cell(42, 1), "User beat 42");
    // The third column holds a number for the bank, 0 for user and 1 for factory. It is kept in
    // the list although its width of 0 hides it.
    EXPECT_EQ(list->Cell(42, 2), "0");
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->columnWidth(0), 40);
    EXPECT_EQ(list->columnWidth(1), 150);
    EXPECT_EQ(list->columnWidth(2), 0);
    EXPECT_FALSE(list->horizontalHeader()->isHidden());
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "No.");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), " Drum Beat");
    EXPECT_TRUE(sink.sent.empty());  // building sends nothing
}

TEST_F(DrumBeatWindowTest, TheFactoryBankFillsTheListAndAnUnknownBankChangesNothing) {
    UnitData::storeDrumBeat(Bank::Factory, 3, newDrumBeatRecord());
    // The padding blanks are part of the stored name here; the list is expected to trim them for
    // showing.
    UnitData::renameDrumBeat(Bank::Factory, 3, "Shuffle   ");
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->showBank(Bank::Factory);
    EXPECT_EQ(Selection::shownDrumBeatBank(), Bank::Factory);
    EXPECT_EQ(w->PrGrid->Cell(0, 0), "F-00");
    EXPECT_EQ(w->PrGrid->Cell(3, 1), "Shuffle");  // without the blanks that pad it
    EXPECT_EQ(w->PrGrid->Cell(3, 2), "1");
    EXPECT_EQ(w->PrGrid->Cell(4, 1), "");  // a slot without a record
    // Neither the selection nor the list may change for a bank other than user and factory, so
    // both are compared with the factory state set above.
    w->showBank(UnitData::bankNumbered(2));
    EXPECT_EQ(Selection::shownDrumBeatBank(), Bank::Factory);
    EXPECT_EQ(w->PrGrid->Cell(0, 0), "F-00");
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowTest, TheContentAreaIsFixedBelowTheMenuBarOnTheSurfacePicture) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->content()->size(), QSize(992, 204));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->menuBar(), DrumBeatMenuBar::get());  // the one bar
    EXPECT_GE(w->content()->y(), w->menuBar()->height());
    // Where no control stands, the window shows the surface picture.
    const QImage shot = w->content()->grab().toImage();
    const Pictures::Picture surface = Pictures::parSurface();
    // The picture is dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(surface);
    // The picture starts at the content's top left corner, so the same coordinates serve both
    // images.
    EXPECT_EQ(shot.pixelColor(500, 5), surface->pixelColor(500, 5));
    EXPECT_EQ(shot.pixelColor(60, 195), surface->pixelColor(60, 195));
    // The picture of the window is saved only when this variable names a directory; the test's
    // result does not depend on it.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("lseq-created.png"));
}

TEST_F(DrumBeatWindowTest, EveryControlIsFoundByNameAndIndex) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    struct Array {
        const char* name;
        std::set<int> indices;
        const char* cls;
    };
    // Both ends are included, so range(0, 3) gives four indices.
    auto range = [](int from, int to) {
        std::set<int> s;
        for (int i = from; i <= to; ++i) s.insert(i);
        return s;
    };
    const Array arrays[] = {
        {"CnT", range(0, 3), "DrumBeatWindowControls::CnT"},         {"BeatPanel", {0}, "DrumBeatWindowControls::BeatPanel"},
        {"ParGrp", {1, 4, 5, 6}, "DrumBeatWindowControls::ParGrp"},
        {"ParV", {4, 5, 6, 7, 14, 15, 16, 17}, "DrumBeatWindowControls::ParV"},
        {"ParL", {0, 1, 27, 37}, "DrumBeatWindowControls::ParL"},    {"StepNo", {0, 1}, "DrumBeatWindowControls::StepNo"},
        {"ParSVT", range(4, 7), "DrumBeatWindowControls::ParSVT"},   {"BevelB", range(0, 2), "DrumBeatWindowControls::BevelB"},
        {"PrGrid", {0}, "ListBox"},                        {"PopBankMenu", {0}, "QMenu"},
        {"PushButton1", {0}, "QPushButton"},               {"PopSam", {0}, "QMenu"},
        {"RunnerS", {0}, "StepPointer"},                       {"CheckBox1", {0}, "QCheckBox"},
        {"Line1", {0}, "DrumBeatWindowControls::Line"},              {"Line2", {0}, "DrumBeatWindowControls::Line"},
        {"Line3", {0}, "DrumBeatWindowControls::Line"},              {"Line4", {0}, "DrumBeatWindowControls::Line"},
        {"Line5", {0}, "DrumBeatWindowControls::Line"},              {"Line6", {0}, "DrumBeatWindowControls::Line"},
        {"Line7", {0}, "DrumBeatWindowControls::Line"},              {"Line8", {0}, "DrumBeatWindowControls::Line"},
    };
    std::size_t total = 0;
    for (const Array& a : arrays) {
        std::set<int> found;
        // Only direct children are searched, which leaves out the inner widgets that composite
        // controls such as the list create for themselves.
        for (QObject* o : w->content()->findChildren<QObject*>(a.name, Qt::FindDirectChildrenOnly)) {
            // A control without this property reads as index 0, because an invalid QVariant
            // converts to 0. That is also the index the table gives to controls that stand alone.
            found.insert(o->property("Index").toInt());
            EXPECT_EQ(className(o), a.cls) << a.name;
        }
        EXPECT_EQ(found, a.indices) << a.name;
        for (int i : a.indices) {
            QObject* o = w->control(a.name, i);
            ASSERT_NE(o, nullptr) << a.name << " " << i;
            EXPECT_EQ(o->objectName(), a.name);
        }
        total += a.indices.size();
    }
    // The total of the table is compared with the number of direct children below. Together they
    // catch a control that is missing and one that was added without an entry here, so both
    // numbers change when a control is added.
    EXPECT_EQ(total, 44u);
    EXPECT_EQ(w->content()->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 44);
    // Index 8 falls in the gap between the digits, 4 to 7, and the sample names, 14 to 17. A
    // lookup that finds nothing gives null.
    EXPECT_EQ(w->control("ParV", 8), nullptr);
    EXPECT_EQ(w->control("Nothing"), nullptr);
    // The members are the controls found by name.
    EXPECT_EQ(w->control("BeatPanel"), w->BeatPanel);
    EXPECT_EQ(w->control("ParV", 15), w->ParV[15]);
    EXPECT_EQ(w->control("Line5"), w->Line5);
    EXPECT_EQ(w->control("RunnerS"), w->RunnerS);
}

TEST_F(DrumBeatWindowTest, TheCreationStateStandsWhereTheLayoutPutsIt) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    // Lanes, and every light hidden: the program holds level 0 for every
    // voice at every step.
    const int laneTops[] = {43, 83, 123, 163};
    for (int v = 0; v < 4; ++v) {
        // Lanes are 40 pixels apart and 37 high, which leaves 3 pixels between them.
        EXPECT_EQ(w->CnT[v]->geometry(), QRect(134, laneTops[v], 653, 37)) << v;
        EXPECT_EQ(w->CnT[v]->backdrop(), Pictures::grid());
    }
    const DrumBeatWindowControls::BeatPanel* lights = w->BeatPanel;
    // The panel spans all four lanes: its bottom, 43 + 157 = 200, is that of the last lane, 163 +
    // 37, and its right edge, 8 + 779 = 787, is the lanes' 134 + 653. It starts further left than
    // the lanes so as to hold the sample names and digits too.
    EXPECT_EQ(lights->geometry(), QRect(8, 43, 779, 157));
    for (int s = 0; s < 32; ++s) {
        for (int v = 0; v < 4; ++v) {
            EXPECT_FALSE(lights->isShown(v, s)) << v << " " << s;
            EXPECT_EQ(lights->place(v, s).x(), lights->place(0, s).x());
            EXPECT_EQ(lights->place(v, s).y(), laneTops[v] + 2) << v << " " << s;  // hidden, waiting in the top row
        }
    }
    // A light's x is the lane's left edge 134, plus 2, plus the step's column: 136 for step 0, 136
    // + 140 = 276 for step 7 and 136 + 632 = 768 for step 31.
    EXPECT_EQ(lights->place(0, 0).x(), 136);
    EXPECT_EQ(lights->place(0, 7).x(), 276);
    EXPECT_EQ(lights->place(0, 8).x(), 300);  // 24 pixels right of step 7
    EXPECT_EQ(lights->place(0, 16).x() - lights->place(0, 15).x(), 24);
    EXPECT_EQ(lights->place(0, 24).x() - lights->place(0, 23).x(), 24);
    EXPECT_EQ(lights->place(0, 31).x(), 768);
    EXPECT_EQ(lights->place(0, 3).size(), QSize(16, 9));
    // The percussion lights are one pixel taller than the kick's, so code that uses light sizes
    // has to ask for the voice as well.
    EXPECT_EQ(lights->place(3, 3).size(), QSize(16, 10));
    EXPECT_EQ(lights->picture(0), Pictures::VLedsm());
    EXPECT_EQ(lights->picture(1), Pictures::VLedsmY());
    EXPECT_EQ(lights->picture(2), Pictures::VLedsmG());
    EXPECT_EQ(lights->picture(3), Pictures::VLedsmB());

    // Level thumbs, digits and sample names.
    const int thumbTops[] = {70, 110, 123, 163};
    for (int i = 4; i <= 7; ++i) {
        // The hats and percussion thumbs are created at their lanes' tops, 123 and 163. The rule
        // that places a thumb by its level, three pixels up per level, applies once a level is
        // shown.
        EXPECT_EQ(w->ParSVT[i]->geometry(), QRect(117, thumbTops[i - 4], 15, 8)) << i;
        EXPECT_FALSE(w->ParSVT[i]->isEnabled());
        EXPECT_EQ(w->ParSVT[i]->backdrop(), Pictures::Sqthumb0());
        // Digits follow the lanes, 4 pixels below each top: 47 for the kick, 87 for the snare.
        EXPECT_EQ(w->ParV[i]->geometry(), QRect(86, 47 + 40 * (i - 4), 27, 12)) << i;
        EXPECT_EQ(w->ParV[i]->text(), "0");
        EXPECT_EQ(w->ParV[i]->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
        // The sample name of a voice has the index of its digit plus 10, the same pairing the
        // model uses when it shows a voice value.
        EXPECT_EQ(w->ParV[i + 10]->text(), "-");
        EXPECT_EQ(w->ParV[i + 10]->palette().color(QPalette::WindowText), QColor(0xCC, 0xFF, 0x66));
    }
    EXPECT_EQ(w->ParV[16]->geometry(), QRect(10, 143, 100, 13));
    EXPECT_EQ(w->ParV[17]->geometry(), QRect(10, 183, 104, 13));

    // Texts and the remaining controls.
    EXPECT_EQ(w->ParGrp[6]->text(), "Percussion");
    EXPECT_TRUE(w->ParGrp[6]->font().bold());
    EXPECT_EQ(w->ParL[27]->text(), "Drum Sequence Banks");
    EXPECT_EQ(w->ParL[0]->text(), "BAR 1");
    EXPECT_EQ(w->ParL[1]->geometry(), QRect(606, 13, 41, 13));
    EXPECT_EQ(w->ParL[37]->toolTip(), "Running pointer");
    const QString numbers = w->StepNo[0]->text();
    // The step numbers of a bar are one text whose blanks do the spacing, so its length and its
    // ends are compared exactly; losing a blank would shift the numbers after it away from their
    // steps.
    EXPECT_EQ(numbers.size(), 87);
    EXPECT_TRUE(numbers.startsWith("1       2      3     4"));
    EXPECT_TRUE(numbers.endsWith("15  16  "));
    EXPECT_EQ(w->StepNo[1]->text(), numbers);
    EXPECT_EQ(w->StepNo[1]->geometry(), QRect(468, 26, 319, 11));
    EXPECT_EQ(w->Line1->geometry(), QRect(135, 18, 139, 1));
    EXPECT_EQ(w->Line5->geometry(), QRect(786, 18, 1, 25));
    EXPECT_EQ(w->Line8->to(), QPoint(786, 18));
    EXPECT_EQ(w->PushButton1->text(), "Write");
    EXPECT_TRUE(w->PushButton1->isDefault());
    EXPECT_EQ(w->BevelB[1]->text(), "Factory");
    EXPECT_EQ(w->BevelB[2]->geometry(), QRect(926, 18, 60, 20));
    EXPECT_EQ(w->PrGrid->geometry(), QRect(793, 42, 193, 158));
    EXPECT_EQ(w->RunnerS->geometry(), QRect(134, 36, 653, 6));
    EXPECT_FALSE(w->RunnerS->isHidden());
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->CheckBox1->geometry(), QRect(25, 26, 15, 15));
}

TEST_F(DrumBeatWindowTest, LightsLieAboveTheLanesAndPassPressesToThemThumbsToTheWindow) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    // The panel lies above the lanes and the voice names, below the digits,
    // sample names and thumbs it draws.
    const QObjectList order = w->content()->children();
    const int panel = order.indexOf(w->BeatPanel);
    for (int v = 0; v < 4; ++v) EXPECT_GT(panel, order.indexOf(w->CnT[v])) << v;
    for (int i : {1, 4, 5, 6}) EXPECT_GT(panel, order.indexOf(w->ParGrp[i])) << i;
    for (int i : {4, 5, 6, 7, 14, 15, 16, 17}) EXPECT_LT(panel, order.indexOf(w->ParV[i])) << i;
    for (int i = 4; i <= 7; ++i) EXPECT_LT(panel, order.indexOf(w->ParSVT[i])) << i;
    // A press on a light hits the lane under it, on a sample name the name;
    // one on a thumb the window.
    const std::pair<int, int> lights[] = {{0, 5}, {1, 8}, {2, 20}, {3, 31}};
    for (const auto& [v, s] : lights)
        EXPECT_EQ(w->content()->childAt(w->BeatPanel->place(v, s).center()), w->CnT[v]) << v;
    for (int i = 14; i <= 17; ++i) EXPECT_EQ(w->content()->childAt(w->ParV[i]->geometry().center()), w->ParV[i]) << i;
    // Null means that no child takes the press, so it goes to the content area, where the window
    // handles the dragging of thumbs.
    for (int i = 4; i <= 7; ++i) EXPECT_EQ(w->content()->childAt(w->ParSVT[i]->geometry().center()), nullptr) << i;
}

// ---- Closing and quitting ----

TEST_F(DrumBeatWindowTest, CloseBoxEscapeAndFileCloseOnlyHideTheWindowWithItsState) {
    const std::vector<std::pair<const char*, std::function<void(DrumBeatWindow*)>>> ways = {
        {"close box", [](DrumBeatWindow* w) { w->close(); }},
        {"Escape", [](DrumBeatWindow* w) { QTest::keyClick(w->PrGrid, Qt::Key_Escape); }},
        {"File > Close", [](DrumBeatWindow* w) { w->FileClose()->trigger(); }},
    };
    for (const auto& [way, hide] : ways) {
        DrumBeatWindow* w = shownWindow();
        // The Escape case types into the list, so the list gets the focus for each way alike.
        w->PrGrid->setFocus();
        // Tops 45 and 85 are the top rows of the kick and snare lanes, 43 + 2 and 83 + 2. One
        // light is shown and the other hidden, so both states have to survive the hiding.
        w->BeatPanel->setLight(0, 3, true, 45);
        w->BeatPanel->setLight(1, 9, false, 85);
        w->PrGrid->selectRow(12);
        hide(w);
        EXPECT_TRUE(w->isHidden()) << way;
        // Hiding leaves the running pointer driven; the quit test below expects the opposite once
        // the program ends.
        EXPECT_TRUE(w->RunnerS->driven()) << way;
        EXPECT_EQ(DrumBeatWindow::get(), w) << way;
        w->show();
        EXPECT_EQ(w->BeatPanel->place(0, 3).y(), 45) << way;
        EXPECT_TRUE(w->BeatPanel->isShown(0, 3)) << way;
        EXPECT_FALSE(w->BeatPanel->isShown(1, 9)) << way;
        EXPECT_EQ(w->PrGrid->ListIndex(), 12) << way;
        // Both lights are turned round and moved down a row, 45 to 57 and 85 to 97, so the next
        // way has to set them itself and cannot pass on what this one left.
        w->BeatPanel->setLight(0, 3, false, 57);
        w->BeatPanel->setLight(1, 9, true, 97);
    }
}

TEST_F(DrumBeatWindowTest, AtQuitTheWindowClosesAndNoneIsBuiltAgain) {
    // A QPointer turns null when its window is deleted, so no stale address is left after the
    // delete below.
    QPointer<DrumBeatWindow> w = DrumBeatWindow::get();
    w->show();
    App::closeAllAndQuit();
    EXPECT_TRUE(App::isQuitting());
    EXPECT_FALSE(w->RunnerS->driven());
    EXPECT_FALSE(w->isVisible());
    // While the program quits, the accessor still hands out an existing window; it just builds no
    // new one, as the check after the delete shows.
    EXPECT_EQ(DrumBeatWindow::get(), w.data());  // the closed window, not a new one
    delete w.data();
    processDeletes();
    EXPECT_EQ(DrumBeatWindow::get(), nullptr);
    EXPECT_EQ(topWindowOf("DrumBeatWindow"), nullptr);
    // The quitting flag is shared by the whole program. Left set, it would keep the accessor from
    // building a window for the tests that follow.
    App::setQuitting(false);
}

// ---- Keys ----

TEST_F(DrumBeatWindowTest, EscapeReachesTheKeyControlBeforeTheWindowHides) {
    DrumBeatWindow* w = shownWindow();
    w->PrGrid->setFocus();
    QTest::keyClick(w->PrGrid, Qt::Key_Escape);
    ASSERT_EQ(KeyLog::keys().size(), 1u);
    // The key control receives characters, and Escape arrives as 1B. The log also notes whether
    // the window was visible at that moment, which is how the order of handing on and hiding can
    // be tested.
    EXPECT_EQ(KeyLog::keys()[0].first, "\x1B");
    EXPECT_TRUE(KeyLog::keys()[0].second);  // still shown when the key went on
    EXPECT_TRUE(w->isHidden());
}

TEST_F(DrumBeatWindowTest, EveryKeyReachesTheKeyControlOnceWhicheverControlHasTheFocus) {
    DrumBeatWindow* w = shownWindow();
    struct Case {
        const char* focus;
        QWidget* widget;
    };
    const Case cases[] = {
        {"list", w->PrGrid}, {"Write", w->PushButton1}, {"Pointer", w->CheckBox1}, {"User", w->BevelB[0]},
    };
    for (const Case& c : cases) {
        c.widget->setFocus();
        // The focus is checked first, since a control that refuses it would make the case test
        // some other widget.
        ASSERT_EQ(w->focusWidget(), c.widget) << c.focus;
        KeyLog::keys().clear();
        QTest::keyClick(c.widget, Qt::Key_D);  // the list takes letters for its search
        QTest::keyClick(c.widget, Qt::Key_Space);
        QTest::keyClick(c.widget, Qt::Key_Left);
        // Shift on its own has to leave no entry, which is why four key clicks are expected to
        // give three records. The left arrow is recorded as the character 1C.
        QTest::keyClick(c.widget, Qt::Key_Shift);
        const std::vector<std::pair<std::string, bool>> want = {{"d", true}, {" ", true}, {"\x1C", true}};
        EXPECT_EQ(KeyLog::keys(), want) << c.focus;
        EXPECT_TRUE(w->isVisible()) << c.focus;
    }
}

// A click on a button leaves the keys where they were: Space and Return typed
// after it reach the key control and press no button again (the Write
// request, a bank, the library window, the pointer switch).
TEST_F(DrumBeatWindowTest, APressOnAButtonLeavesTheKeysWithTheKeyControl) {
    DrumBeatWindow* w = shownWindow();
    w->PrGrid->setFocus();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{w->PushButton1, w->BevelB[0], w->BevelB[1],
                                                                      w->BevelB[2], w->CheckBox1}) {
        SCOPED_TRACE(b->text().toStdString());
        // The spy is in place before the press, so the count of zero covers the press that slides
        // off the button as well as the two keys typed afterwards.
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        controlstest::pressAndSlideOff(b);
        EXPECT_EQ(w->focusWidget(), w->PrGrid);
        KeyLog::keys().clear();
        // The keys go to the window's handle and not to a widget, so Qt delivers them to whatever
        // really holds the focus, as it does for typed keys.
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 0);
        const std::vector<std::pair<std::string, bool>> want = {{" ", true}, {"\r", true}};
        EXPECT_EQ(KeyLog::keys(), want);
    }
    // The loop ends with the check box, so this confirms that neither the press nor the Space
    // after it switched the pointer off.
    EXPECT_TRUE(w->CheckBox1->isChecked());
}

TEST_F(DrumBeatWindowTest, LettersTypedIntoTheListSelectNoRow) {
    DrumBeatWindow* w = shownWindow();
    w->PrGrid->setFocus();
    QSignalSpy changes(w->PrGrid, &QTableWidget::itemSelectionChanged);
    // Item views search their rows for typed letters, and the user bank's first column begins with
    // U, so an unblocked search could select a row here.
    for (Qt::Key k : {Qt::Key_U, Qt::Key_F, Qt::Key_0}) QTest::keyClick(w->PrGrid, k);
    EXPECT_EQ(w->PrGrid->ListIndex(), -1);
    EXPECT_EQ(changes.count(), 0);
    // The keys kept from the list's search still have to reach the key control, one record for
    // each of the three.
    EXPECT_EQ(KeyLog::keys().size(), 3u);
}

// ---- Menu bar ----

TEST_F(DrumBeatWindowTest, TheMenuBarHoldsEveryEntryInOrderWithItsTextAndShortcut) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    struct Entry {
        const char* parent;
        const char* name;
        const char* text;
        const char* keys;
    };
    // Each row gives the parent, the object name, the text and the shortcut. A text of "-" stands
    // for a separator, and the order of the rows is the order expected in the menus, so a new
    // entry has to be inserted at its place.
    const Entry entries[] = {
        {"", "FileMenu", "&File", ""},
        {"FileMenu", "FileLoadUserData", "Load User Data", "Ctrl+O"},
        {"FileMenu", "FileSaveUserDataAs", "Save Usesr Data As", "Ctrl+S"},
        {"FileMenu", "UntitledMenu2", "-", ""},
        {"FileMenu", "FileLibrary", "Library", "Ctrl+L"},
        {"FileMenu", "FileDrumBeatTemplates", "Drum Beat Templates", ""},
        {"FileMenu", "UntitledMenu1", "-", ""},
        {"FileMenu", "FileClose", "Close", "Ctrl+E"},
        {"", "EditMenu", "&Edit", ""},
        {"EditMenu", "EditCopy", "&Copy", "Ctrl+C"},
        {"EditMenu", "EditPaste", "&Paste", "Ctrl+V"},
        {"EditMenu", "UntitledMenu0", "-", ""},
        {"EditMenu", "EditWrite", "Write", "Ctrl+W"},
        {"", "MidiMenu", "Midi", ""},
        {"MidiMenu", "MidiMidiSetup", "Midi Setup", "Ctrl+M"},
        {"MidiMenu", "MidiTransmitUserDrumSequenceData", "Transmit User Drum Sequence Data", "Ctrl+T"},
        {"MidiMenu", "MidiReceiveUserData", "Receive User Data", "Ctrl+R"},
        {"", "FunctionsMenu", "Functions", ""},
        {"FunctionsMenu", "FunctionsReset", "Reset", ""},
        {"FunctionsReset", "ResetAllSteps", "All Steps", ""},
        {"FunctionsReset", "ResetKick", "Kick", ""},
        {"FunctionsReset", "ResetSnare", "Snare", ""},
        {"FunctionsReset", "ResetHats", "Hats", ""},
        {"FunctionsReset", "ResetPerc", "Perc", ""},
        {"FunctionsMenu", "FunctionsExpert", "Expert", ""},
        {"", "SongArrangerMenu", "Song Arranger", ""},
    };
    std::map<QString, QStringList> children;  // parent -> names in order, as the table gives them
    for (const Entry& e : entries) {
        QAction* a = w->menuItem(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        const bool separator = QString(e.text) == "-";
        EXPECT_EQ(a->isSeparator(), separator) << e.name;
        // A separator action carries no text of its own, so the dash in the table is not expected
        // on the action.
        EXPECT_EQ(a->text(), separator ? QString() : QString(e.text)) << e.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString(e.keys))) << e.name;
        EXPECT_TRUE(a->isEnabled()) << e.name;
        // Grouping the rows by parent as they are checked yields the lists of names that the real
        // menus are compared with below.
        children[e.parent] << e.name;
    }
    // The bar and each menu hold exactly these, in this order.
    auto names = [](const QList<QAction*>& actions) {
        QStringList n;
        for (QAction* a : actions) n << a->objectName();
        return n;
    };
    EXPECT_EQ(names(w->menuBar()->actions()), children[""]);
    // Comparing complete lists also catches an entry that the table does not have, which the
    // lookups by name above would miss.
    for (const char* menu : {"FileMenu", "EditMenu", "MidiMenu", "FunctionsMenu", "FunctionsReset"})
        EXPECT_EQ(names(w->menuItem(menu)->menu()->actions()), children[menu]) << menu;
    // The Song Arranger entry does have a menu, but one without actions, so it is checked apart
    // from the menus in the list above.
    EXPECT_TRUE(w->SongArrangerMenu()->menu()->actions().isEmpty());
    // The named accessors answer the same items.
    EXPECT_EQ(w->EditPaste(), w->menuItem("EditPaste"));
    EXPECT_EQ(w->ResetHats(), w->menuItem("ResetHats"));
    EXPECT_EQ(w->menuItem("NoSuchItem"), nullptr);
}

TEST_F(DrumBeatWindowTest, CtrlWAsksForTheEditBufferDrumBeatToWriteAndKeepsTheWindow) {
    Selection::selectDrumBeat(17);
    DrumBeatWindow* w = shownWindow();
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    // The request is the eight header bytes, the code 0C and the closing F7. It asks the unit for
    // the drum beat, and the pending write marks what the answer is for.
    EXPECT_EQ(sink.hex(), std::vector<std::string>{"F0 00 01 05 01 00 02 00 0C F7"});
    EXPECT_TRUE(w->isVisible());
    // The Write button is the same command.
    sink.sent.clear();
    // The pending write has to be dropped as well as the message; otherwise the check after the
    // click would pass on what the shortcut left behind.
    PendingRequests::dropWrite();
    w->PushButton1->click();
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::DrumBeat);
    EXPECT_EQ(sink.hex(), std::vector<std::string>{"F0 00 01 05 01 00 02 00 0C F7"});
}

TEST_F(DrumBeatWindowTest, CtrlEHidesTheWindow) {
    DrumBeatWindow* w = shownWindow();
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(w->isHidden());
    // As with the other ways of hiding, the running pointer stays driven.
    EXPECT_TRUE(w->RunnerS->driven());
}

TEST_F(DrumBeatWindowTest, CopyAndPasteShortcutsReachTheMenuWhileTheListHasTheFocus) {
    DrumBeatWindow* w = shownWindow();
    w->PrGrid->selectRow(4);
    w->PrGrid->setFocus();
    // The spies count the triggering of the menu actions, so this test shows that the shortcuts
    // arrive and says nothing about what is copied or pasted.
    QSignalSpy copy(w->EditCopy(), &QAction::triggered);
    QSignalSpy paste(w->EditPaste(), &QAction::triggered);
    // An item view handles the copy key itself when it gets it, so with the focus in the list this
    // checks that the menu's shortcut comes first.
    QTest::keyClick(w->PrGrid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->PrGrid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(paste.count(), 1);
}

TEST_F(DrumBeatWindowTest, ExpertSongArrangerAndTransmitDrumDataSendNothing) {
    DrumBeatWindow* w = shownWindow();
    coretest::ViewGuard view;  // after the first showing's request
    w->FunctionsExpert()->trigger();
    w->SongArrangerMenu()->trigger();
    // The first two commands write no status. Checking that before Ctrl+T makes sure that the
    // single line counted afterwards comes from the transmit command.
    EXPECT_TRUE(view.view.status.empty());
    QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier);
    // Ctrl+T reached the command, which says why nothing is transmitted.
    EXPECT_EQ(view.view.status.size(), 1u);
    EXPECT_TRUE(sink.sent.empty());
    // existing() is asked because it does not build a window, and so the check cannot create what
    // it expects to be absent.
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(DrumBeatWindowTest, LibraryShowsTheLibraryWindow) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    w->FileLibrary()->trigger();
    QWidget* library = topWindowOf("LibraryWindow");
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    // Hiding comes first so that the second command has to show the window again; the same address
    // afterwards proves that no second library window was built.
    library->hide();
    w->FileLibrary()->trigger();  // shown again, the same window
    EXPECT_EQ(topWindowOf("LibraryWindow"), library);
    EXPECT_TRUE(library->isVisible());
}

// A file dialog that notes whether single keys were off while it was open.
struct KeysWatchingDialogs : Files::FileDialogs {
    // The answers cover the three ways a dialog can end: dismissed, a path chosen, or an exception
    // thrown while it is open.
    enum class Answer { Cancel, Choose, Fail } answer = Answer::Cancel;
    std::string path;
    std::vector<std::string> asked;  // title, and whether single keys were off while open
    std::optional<std::string> ask(const std::string& title) {
        // The note is made before the answer is acted on, so a cancelled or failing dialog is
        // recorded too.
        asked.push_back(title + (ComputerKeys::keysDisabled() ? " / keys off" : " / keys on"));
        if (answer == Answer::Fail) throw std::runtime_error("dialog failed");
        if (answer == Answer::Cancel) return std::nullopt;
        return path;
    }
    std::optional<std::string> askOpen(const std::string& t, const std::string&, const std::string&) override {
        return ask(t);
    }
    std::optional<std::string> askSave(const std::string& t, const std::string&, const std::string&) override {
        return ask(t);
    }
    // Agreeing to replace lets a save go through when the file is already there.
    bool confirmReplace(const std::string&) override { return true; }
};

TEST_F(DrumBeatWindowTest, SingleKeysAreOffWhileAFileDialogOfTheMenuRunsAndOnAfterwards) {
    coretest::ViewGuard view;
    KeysWatchingDialogs dialogs;
    // The dialogs are registered by address and live on this test's stack, so the registration has
    // to be taken back before the test returns.
    Files::FileDialogs::set(&dialogs);
    const std::string dir = coretest::scratch();
    DrumBeatWindow* w = DrumBeatWindow::get();
    struct Case {
        const char* item;
        KeysWatchingDialogs::Answer answer;
        const char* title;
    };
    // Each command meets each of the three answers, because the single keys have to come back on
    // along every path, the exception included.
    const Case cases[] = {
        {"FileLoadUserData", KeysWatchingDialogs::Answer::Cancel, "Load Kuvo Cube Data"},
        {"FileLoadUserData", KeysWatchingDialogs::Answer::Choose, "Load Kuvo Cube Data"},
        {"FileLoadUserData", KeysWatchingDialogs::Answer::Fail, "Load Kuvo Cube Data"},
        {"FileSaveUserDataAs", KeysWatchingDialogs::Answer::Cancel, "Save Kuvo Cube Data"},
        {"FileSaveUserDataAs", KeysWatchingDialogs::Answer::Choose, "Save Kuvo Cube Data"},
        {"FileSaveUserDataAs", KeysWatchingDialogs::Answer::Fail, "Save Kuvo Cube Data"},
    };
    for (const Case& c : cases) {
        dialogs.asked.clear();
        dialogs.answer = c.answer;
        dialogs.path = dir + "user.kcx";
        const bool load = std::string(c.item) == "FileLoadUserData";
        if (c.answer == KeysWatchingDialogs::Answer::Fail) {
            // The failing case calls the command directly and not through its menu item, because
            // Qt does not support exceptions that pass through its signal and slot calls.
            EXPECT_THROW(load ? w->FileLoadUserData_Action() : w->FileSaveUserDataAs_Action(), std::runtime_error);
        } else {
            w->menuItem(c.item)->trigger();
        }
        // One entry is expected per run, so a command that asked twice would fail here as well as
        // one that left the single keys on.
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{std::string(c.title) + " / keys off"}) << c.item;
        // After the failing answer this holds only if the keys are switched on again while the
        // exception unwinds, not merely at the end of the command.
        EXPECT_FALSE(ComputerKeys::keysDisabled()) << c.item;
    }
    // Saving, then loading, went through to the file.
    EXPECT_TRUE(std::filesystem::exists(dir + "user.kcx"));
    Files::FileDialogs::set(nullptr);
}

}  // namespace
