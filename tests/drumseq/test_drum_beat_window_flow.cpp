// The drum beat window against the unit emulator in process: choosing a user
// drum beat loads it, Write stores the edit buffer into a chosen slot, the
// contextual Copy and Paste + Write move a drum beat between slots, and the
// running pointer follows the unit's clock after its start.
#include "../protocol/test_bankwin_bench.h"
#include "DrumBeatWindowTest.h"

#include "controls/Pictures.h"
#include "controls/StepPointer.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The drum beat list's rows as the protocol names them (what the start-up
// registers in the program).
struct ListRows : DrumBeatDisplay {
    void setPrGridName(int row, const std::string& name) override {
        if (DrumBeatWindow* w = DrumBeatWindow::existing())
            w->PrGrid->setCell(row, 1, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
};

class DrumFlow : public BankBench {
protected:
    ListRows rows;
    ScopedView<DrumBeatDisplay> rowsRegistered{rows};
    DrumBeatWindow* w = nullptr;

    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        Pictures::setSource(nullptr);
        DrumBeatWindow::keyControl = [](const std::string&) {};
        w = DrumBeatWindow::get();
        w->show();
    }
    void TearDown() override {
        delete DrumBeatWindow::existing();
        processDeletes();
        DrumBeatWindow::keyControl = &ComputerKeys::handleKey;
        BankBench::TearDown();
    }

    // Chooses user row `row` and waits until its drum beat has arrived.
    void load(int row) {
        clickRow(w, row);
        ASSERT_TRUE(runUntil([row] { return isFull(State::drumBeatBanks[0][row]); }, 200)) << row;
    }

    void chooseFromMenu(int row, const QString& startsWith) {
        clickRow(w, row, Qt::RightButton);
        for (QAction* a : w->PopBankMenu->actions())
            if (a->text().startsWith(startsWith)) {
                a->trigger();
                w->PopBankMenu->hide();
                return;
            }
        FAIL() << "no item " << startsWith.toStdString();
    }
};

TEST_F(DrumFlow, ChoosingAUserRowLoadsThatDrumBeatFromTheUnit) {
    load(5);
    const std::string beat = unit.drum(unitsim::User, 5);
    ASSERT_EQ(beat.size(), 44u);
    for (int i = 1; i < 44; ++i) EXPECT_EQ(State::drumBeatValues[i], static_cast<unsigned char>(beat[i])) << i;
    const std::string name = UnitCodes::drumBeatCaption(beat);
    EXPECT_EQ(State::drumBeatBanks[0][5]->Name, name);
    EXPECT_EQ(w->PrGrid->Cell(5, 1).toStdString(), name);
    EXPECT_EQ(static_cast<unsigned char>(unit.editPreset()[24]), 105) << "the unit's current drum beat";
    EXPECT_EQ(static_cast<unsigned char>(unit.globals()[1]), 105);
}

TEST_F(DrumFlow, WriteThenARowAndOkStoresTheEditDrumBeatInThatUserSlot) {
    ASSERT_NE(unit.drum(unitsim::User, 7), unit.editDrum());
    w->PushButton1->click();
    ASSERT_TRUE(runUntil([] { return WriteDialog::existing() && WriteDialog::existing()->isVisible(); }, 200));
    WriteDialog* d = WriteDialog::existing();
    EXPECT_EQ(d->parentWidget(), w) << "a sheet of the drum beat window";
    d->List1->setCurrentRow(7);
    d->oks->click();
    ASSERT_TRUE(runUntil([this] { return unit.writes() == 1; }, 200));
    for (int i = 0; i < 20; ++i) step(20);
    EXPECT_EQ(unit.drum(unitsim::User, 7), unit.editDrum());
    EXPECT_EQ(unit.writes(), 1);
    EXPECT_EQ(sentWith(0x03).size(), 1u);
    EXPECT_EQ(State::pendingWriteKind, 0);
    EXPECT_EQ(State::currentDrumBeatNumber, 7);
}

TEST_F(DrumFlow, CopyOnOneRowThenPasteAndWriteOnAnotherLandsInThatSlot) {
    ASSERT_NE(unit.drum(unitsim::User, 9).substr(1), unit.drum(unitsim::User, 3).substr(1));
    const std::string current = unit.drum(unitsim::User, 20);
    load(3);
    load(20);  // the current drum beat is neither
    chooseFromMenu(3, "Copy ");
    chooseFromMenu(9, "Paste + Write ");
    ASSERT_TRUE(runUntil([this] { return unit.writes() == 1; }, 200));
    // Value 0 is the command byte of the dump that carried the drum beat.
    EXPECT_EQ(unit.drum(unitsim::User, 9).substr(1), unit.drum(unitsim::User, 3).substr(1));
    EXPECT_EQ(unit.drum(unitsim::User, 20), current) << "not the current drum beat";
    EXPECT_EQ(State::drumBeatBanks[0][9]->Data, State::drumBeatBanks[0][3]->Data);
    EXPECT_EQ(w->PrGrid->Cell(9, 1), w->PrGrid->Cell(3, 1));
}

TEST_F(DrumFlow, AfterTheUnitsStartTheLitDotFollowsItsClock) {
    MidiInput::clockSensing = true;
    MidiInput::onDrumRunState = [](int32_t on) { DrumTransport::drumRunState = on; };
    int clocks = 0;
    unit.setOutput([&clocks](const std::string& chunk) {
        if (chunk == "\xF8" && clocks == 12) return;  // stop listening after 12
        if (chunk == "\xF8") ++clocks;
        MidiInput::receiveChunk(chunk);
    });
    deliver(H("FA 00 00"));  // the drum machine's start, as the program sends it
    ASSERT_TRUE(runUntil([&clocks] { return clocks == 12; }, 2000, 2));
    EXPECT_TRUE(unit.drumRunning());
    EXPECT_EQ(DrumTransport::drumRunState, 1);
    EXPECT_EQ(MidiInput::clockCount, 12);
    const QImage& s = w->RunnerS->surface();
    EXPECT_EQ(s.pixelColor(MidiInput::drumPointerPositions[1] + 1, 3), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(s.pixelColor(MidiInput::drumPointerPositions[0] + 1, 3), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(s.pixelColor(MidiInput::drumPointerPositions[2] + 1, 3).alpha(), 0);
}

}  // namespace
