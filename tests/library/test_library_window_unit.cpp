// The library window with the unit emulator in process: "Add Current" files
// the unit's edit-buffer preset, and Auto Send puts a library preset into the
// unit's edit buffer.
#include "../controls/ControlsTest.h"
#include "../protocol/test_bankwin_bench.h"

#include "controls/ListBox.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "library/LibraryWindow.h"
#include "library/LibraryWindowControls.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"

#include <QCheckBox>

namespace {

using Library::categorySizes;
using Library::categoryItems;

class LibraryWindowOnUnit : public BankBench {
protected:
    void SetUp() override {
        BankBench::SetUp();
        controlstest::loadSkin();
        toUnit = true;
    }
    void TearDown() override {
        delete LibraryWindow::existing();
        BankBench::TearDown();
    }

    static void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Messages that reached the unit asking for its edit-buffer preset.
    int editRequests() const {
        int n = 0;
        for (const std::string& m : unit.received()) n += unitsim::hex(m) == "F0 00 01 05 01 00 02 00 0A F7";
        return n;
    }

    // Asks the unit for its edit-buffer preset, as the main window's request
    // does, and waits for the answer to be handled.
    void requestEditBuffer() {
        const PresetRef before = UnitData::editBufferPreset();
        UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0);
        ASSERT_TRUE(runUntil([&] { return UnitData::editBufferPreset() != before; }));
    }
};

TEST_F(LibraryWindowOnUnit, AddCurrentFilesTheUnitsEditBufferPresetIntoTheChosenCategoryOnce) {
    LibraryWindow* w = LibraryWindow::get();
    const std::string edit = unit.editPreset();
    clickOn(w->CatN[9]);
    ASSERT_EQ(Selection::currentCategory(), 9);

    clickOn(w->PushBB[8]);
    EXPECT_TRUE(PendingRequests::libraryAddRequested());
    ASSERT_TRUE(runUntil([] { return categorySizes()[9] == 1; }));
    EXPECT_EQ(editRequests(), 1);
    const PresetRef& item = categoryItems()[9][0];
    EXPECT_EQ(item->Data, unitsim::pack(edit));
    EXPECT_EQ(item->Data.size(), 74u);
    EXPECT_EQ(item->Name, unitsim::decodeName(edit.substr(32, 6)));
    EXPECT_EQ(item->Category, 9);
    EXPECT_FALSE(PendingRequests::libraryAddRequested());
    ASSERT_EQ(w->LbGrid->rowCount(), 1);
    EXPECT_EQ(w->LbGrid->Cell(0, 1).toStdString(), item->Name);
    EXPECT_EQ(w->CatNu[9]->text(), "(1)");

    // A later dump without a press files nothing.
    std::string other = edit;
    other[1] = char((other[1] + 1) % 100);
    unit.setEditPreset(other);
    requestEditBuffer();
    EXPECT_EQ(UnitData::editBufferPreset()->Data, unitsim::pack(other));
    EXPECT_EQ(categorySizes()[9], 1);
    EXPECT_EQ(w->LbGrid->rowCount(), 1);
}

// Add Current against a unit that answers slowly. An answer 2.5 s after the
// press still files the preset; from a unit that never answers, or only after
// 6 s, the request lapses 5 s after the press, the status line says so, and
// the late answer files nothing.
TEST_F(LibraryWindowOnUnit, AddCurrentWaitsFiveSecondsForTheUnitsAnswer) {
    StatusLine status;
    ScopedView<StatusView> registered{status};
    LibraryWindow* w = LibraryWindow::get();
    clickOn(w->CatN[9]);
    timersOnTheClock();
    struct Unit {
        const char* what;
        double answerAfter;  // seconds; below 0 never
    };
    const Unit units[] = {{"answers after 2.5 s", 2.5}, {"never answers", -1.0}, {"answers after 6 s", 6.0}};
    for (const Unit& u : units) {
        SCOPED_TRACE(std::string("the unit ") + u.what);
        const bool answered = u.answerAfter == 2.5;
        const int filed = categorySizes()[9];
        unit.faults.silent = u.answerAfter < 0;
        unit.replyDelay = std::max(u.answerAfter, 0.0);
        sent.clear();

        clickOn(w->PushBB[8]);
        ASSERT_EQ(sentWith(0x0A).size(), 1u);
        passMs(2499);
        EXPECT_EQ(categorySizes()[9], filed);
        passMs(1);
        EXPECT_EQ(categorySizes()[9], filed + (answered ? 1 : 0));
        const std::string before = status.text;
        passMs(2499);
        EXPECT_EQ(status.text, before) << "before the 5 s are up";
        passMs(1);
        EXPECT_EQ(status.text, answered ? before : "Preset not added: the Kuvo Cube did not answer Add Current");
        passMs(2000);  // the late answer, if any, has come
        EXPECT_EQ(categorySizes()[9], filed + (answered ? 1 : 0));
        EXPECT_FALSE(PendingRequests::libraryAddRequested());
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST_F(LibraryWindowOnUnit, WithAutoSendChoosingARowPutsItsPresetIntoTheUnitsEditBuffer) {
    LibraryWindow* w = LibraryWindow::get();
    for (int i = 0; i < 4; ++i) {
        auto p = newPresetRecord();
        p->Data = unitsim::pack(unit.preset(unitsim::User, 10 + i));
        p->Name = unit.presetName(unitsim::User, 10 + i);
        ASSERT_TRUE(Library::addToCategoryQuietly(p, 2));
    }
    clickOn(w->CatN[2]);
    clickOn(w->AutoL);
    ASSERT_TRUE(w->AutoL->isChecked());
    ListBox* l = w->LbGrid;
    for (int row : {2, 0}) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 1)).center());
        ASSERT_TRUE(runUntil([&] { return unit.editPreset() == unit.preset(unitsim::User, 10 + row); })) << row;
        EXPECT_EQ(unitsim::pack(unit.editPreset()), categoryItems()[2][std::size_t(row)]->Data);
    }
    EXPECT_EQ(categorySizes()[2], 4) << "choosing files nothing";
}

}  // namespace
