// The drum beat window against the unit emulator in process: choosing a user
// drum beat loads it, Write stores the edit buffer into a chosen slot, the
// contextual Copy and Paste + Write move a drum beat between slots, and the
// running pointer follows the unit's clock after its start.
#include "../protocol/test_bankwin_bench.h"
#include "LSeqTest.h"

#include "controls/Pictures.h"
#include "drumseq/LSeq.h"
#include "drumseq/RunnerS.h"
#include "editor/L_Menu_Module.h"
#include "protocol/Vorn_Functions.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The drum beat list's rows as the protocol names them (what the start-up
// registers in the program).
struct ListRows : SeqView {
    void setPrGridName(int row, const std::string& name) override {
        if (LSeq* w = LSeq::existing())
            w->PrGrid->setCell(row, 1, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
};

class DrumFlow : public BankBench {
protected:
    ListRows rows;
    ScopedView<SeqView> rowsRegistered{rows};
    LSeq* w = nullptr;

    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        Pictures::setSource(nullptr);
        LSeq::keyControl = [](const std::string&) {};
        w = LSeq::get();
        w->show();
    }
    void TearDown() override {
        delete LSeq::existing();
        processDeletes();
        LSeq::keyControl = &Vorn_Functions::Komputer;
        BankBench::TearDown();
    }

    // Chooses user row `row` and waits until its drum beat has arrived.
    void load(int row) {
        clickRow(w, row);
        ASSERT_TRUE(runUntil([row] { return isFull(A____A::VORN_SEQ[0][row]); }, 200)) << row;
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
    for (int i = 1; i < 44; ++i) EXPECT_EQ(A____A::GSVal[i], static_cast<unsigned char>(beat[i])) << i;
    const std::string name = Vorn_Functions::GetSeqName(beat);
    EXPECT_EQ(A____A::VORN_SEQ[0][5]->Name, name);
    EXPECT_EQ(w->PrGrid->Cell(5, 1).toStdString(), name);
    EXPECT_EQ(static_cast<unsigned char>(unit.editPreset()[24]), 105) << "the unit's current drum beat";
    EXPECT_EQ(static_cast<unsigned char>(unit.globals()[1]), 105);
}

TEST_F(DrumFlow, WriteThenARowAndOkStoresTheEditDrumBeatInThatUserSlot) {
    ASSERT_NE(unit.drum(unitsim::User, 7), unit.editDrum());
    w->PushButton1->click();
    ASSERT_TRUE(runUntil([] { return WriteSnd::existing() && WriteSnd::existing()->isVisible(); }, 200));
    WriteSnd* d = WriteSnd::existing();
    EXPECT_EQ(d->parentWidget(), w) << "a sheet of the drum beat window";
    d->List1->setCurrentRow(7);
    d->oks->click();
    ASSERT_TRUE(runUntil([this] { return unit.writes() == 1; }, 200));
    for (int i = 0; i < 20; ++i) step(20);
    EXPECT_EQ(unit.drum(unitsim::User, 7), unit.editDrum());
    EXPECT_EQ(unit.writes(), 1);
    EXPECT_EQ(sentWith(0x03).size(), 1u);
    EXPECT_EQ(A____A::WRTYPE, 0);
    EXPECT_EQ(A____A::Cur_SEQ, 7);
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
    EXPECT_EQ(A____A::VORN_SEQ[0][9]->Data, A____A::VORN_SEQ[0][3]->Data);
    EXPECT_EQ(w->PrGrid->Cell(9, 1), w->PrGrid->Cell(3, 1));
}

TEST_F(DrumFlow, AfterTheUnitsStartTheLitDotFollowsItsClock) {
    Module2::BarPosON = true;
    Module2::onParLedSeqOn = [](int32_t on) { L_Menu_Module::ParLedSeqOn = on; };
    int clocks = 0;
    unit.setOutput([&clocks](const std::string& chunk) {
        if (chunk == "\xF8" && clocks == 12) return;  // stop listening after 12
        if (chunk == "\xF8") ++clocks;
        Module2::SysexFilter(chunk);
    });
    deliver(H("FA 00 00"));  // the drum machine's start, as the program sends it
    ASSERT_TRUE(runUntil([&clocks] { return clocks == 12; }, 2000, 2));
    EXPECT_TRUE(unit.drumRunning());
    EXPECT_EQ(L_Menu_Module::ParLedSeqOn, 1);
    EXPECT_EQ(Module2::SongPos, 12);
    const QImage& s = w->RunnerS->surface();
    EXPECT_EQ(s.pixelColor(Module2::BSngPos[1] + 1, 3), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(s.pixelColor(Module2::BSngPos[0] + 1, 3), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(s.pixelColor(Module2::BSngPos[2] + 1, 3).alpha(), 0);
}

}  // namespace
