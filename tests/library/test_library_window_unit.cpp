// The library window with the unit emulator in process: "Add Current" files
// the unit's edit-buffer preset, and Auto Send puts a library preset into the
// unit's edit buffer.
#include "../controls/ControlsTest.h"
#include "../protocol/test_bankwin_bench.h"

#include "controls/ListBox.h"
#include "core/Library.h"
#include "library/LibraryWindow.h"
#include "library/LibraryWindowControls.h"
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
        const PresetRef before = State::editBufferPreset;
        UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0);
        ASSERT_TRUE(runUntil([&] { return State::editBufferPreset != before; }));
    }
};

TEST_F(LibraryWindowOnUnit, AddCurrentFilesTheUnitsEditBufferPresetIntoTheChosenCategoryOnce) {
    LibraryWindow* w = LibraryWindow::get();
    const std::string edit = unit.editPreset();
    clickOn(w->CatN[9]);
    ASSERT_EQ(State::currentCategory, 9);

    clickOn(w->PushBB[8]);
    EXPECT_TRUE(State::addNextToLibrary);
    ASSERT_TRUE(runUntil([] { return categorySizes[9] == 1; }));
    EXPECT_EQ(editRequests(), 1);
    const PresetRef& item = categoryItems[9][0];
    EXPECT_EQ(item->Data, unitsim::pack(edit));
    EXPECT_EQ(item->Data.size(), 74u);
    EXPECT_EQ(item->Name, unitsim::decodeName(edit.substr(32, 6)));
    EXPECT_EQ(item->Category, 9);
    EXPECT_FALSE(State::addNextToLibrary);
    ASSERT_EQ(w->LbGrid->rowCount(), 1);
    EXPECT_EQ(w->LbGrid->Cell(0, 1).toStdString(), item->Name);
    EXPECT_EQ(w->CatNu[9]->text(), "(1)");

    // A later dump without a press files nothing.
    std::string other = edit;
    other[1] = char((other[1] + 1) % 100);
    unit.setEditPreset(other);
    requestEditBuffer();
    EXPECT_EQ(State::editBufferPreset->Data, unitsim::pack(other));
    EXPECT_EQ(categorySizes[9], 1);
    EXPECT_EQ(w->LbGrid->rowCount(), 1);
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
        EXPECT_EQ(unitsim::pack(unit.editPreset()), categoryItems[2][std::size_t(row)]->Data);
    }
    EXPECT_EQ(categorySizes[2], 4) << "choosing files nothing";
}

}  // namespace
