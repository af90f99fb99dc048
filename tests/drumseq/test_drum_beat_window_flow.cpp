// The drum beat window against the unit emulator in process: its first
// showing fetches the unit's drum beat, choosing a user drum beat loads it,
// Write stores the edit buffer into a chosen slot, Edit > Copy waits for the
// unit's answer, the contextual Copy and Paste + Write move a drum beat
// between slots, and the running pointer follows the unit's clock after its
// start.
#include "../protocol/test_bankwin_bench.h"
#include "DrumBeatWindowTest.h"

#include "controls/Pictures.h"
#include "controls/StepPointer.h"
#include "core/Clipboards.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The drum beat list's rows as the protocol names them (what the start-up
// registers in the program).
struct ListRows : DrumBeatDisplay {
    void showListedName(int row, const std::string& name) override {
        if (DrumBeatWindow* w = DrumBeatWindow::existing())
            w->PrGrid->setCell(row, 1, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
};

// The bench wired as in a run (the drum beat window made, hidden, by what
// reaches it), keys going nowhere, the level rows known; no window yet.
class DrumBench : public BankBench {
protected:
    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        Pictures::setSource(nullptr);
        UnitCodes::fillNameTables();
        DrumBeatWindow::keyControl = [](const std::string&) {};
    }
    void TearDown() override {
        delete DrumBeatWindow::existing();
        processDeletes();
        DrumBeatWindow::keyControl = &ComputerKeys::handleKey;
        BankBench::TearDown();
    }

    // Every answer the unit has queued arrives, and the program's events run.
    void answer() {
        unit.flush();
        QCoreApplication::processEvents();
    }
    // Every light the window shows, as "Snare 9".
    static std::vector<std::string> litLights(const DrumBeatWindow* w) {
        std::vector<std::string> out;
        const char* voices[] = {"Kick", "Snare", "Hat", "Perc"};
        for (int s = 0; s < 32; ++s)
            for (int v = 0; v < 4; ++v)
                if (w->BeatPanel->isShown(v, s)) out.push_back(voices[v] + (" " + std::to_string(s)));
        return out;
    }
    // The edit-buffer drum beat requests sent, in hex.
    std::vector<std::string> editDrumRequests() const {
        std::vector<std::string> out;
        for (const std::string& m : sentWith(0x0C)) out.push_back(hex(m));
        return out;
    }
};

// ---- The first showing ----

struct FirstShowing {
    const char* name;
    bool unitAnswers;
    int stepValueSent;  // step 4's value after a top-row press on the snare lane
};

void PrintTo(const FirstShowing& c, std::ostream* out) { *out << c.name; }

class DrumFirstShowing : public DrumBench, public ::testing::WithParamInterface<FirstShowing> {};

// The unit's edit-buffer drum beat holds kick 1 and hats 1 at step 4. Shown
// for the first time, the window asks for it (and asks no more when shown
// again), and its lights show it before any press: a press on the snare
// lane then keeps the kick and the hats. Without an answer the program holds
// level 0 everywhere, the window shows no light, and the press sends the
// snare alone.
TEST_P(DrumFirstShowing, TheWindowAsksForTheUnitsDrumBeatAndAPressKeepsItsOtherVoices) {
    const FirstShowing& c = GetParam();
    std::string beat = unit.editDrum();
    beat[12 + 4] = 1 + 16 * 1;
    unit.setEditDrum(beat);
    unit.faults.silent = !c.unitAnswers;

    DrumBeatWindow* w = DrumBeatWindow::get();
    EXPECT_TRUE(editDrumRequests().empty()) << "built hidden, it asks nothing yet";
    w->show();
    EXPECT_EQ(editDrumRequests(), std::vector<std::string>{hex(unitsim::msg::requestEditDrum())});
    answer();

    // Lane tops 43, 83, 123, 163; the bottom row (level 1) 26 below.
    EXPECT_EQ(w->BeatPanel->isShown(0, 4), c.unitAnswers);
    EXPECT_EQ(w->BeatPanel->isShown(2, 4), c.unitAnswers);
    if (c.unitAnswers) {
        EXPECT_EQ(w->BeatPanel->place(0, 4).y(), 43 + 26);
        EXPECT_EQ(w->BeatPanel->place(2, 4).y(), 123 + 26);
    }
    EXPECT_FALSE(w->BeatPanel->isShown(1, 4));
    EXPECT_FALSE(w->BeatPanel->isShown(3, 4));
    if (!c.unitAnswers) {
        EXPECT_EQ(litLights(w), std::vector<std::string>{});
    }

    sent.clear();
    QTest::mouseClick(w->CnT[1], Qt::LeftButton, {}, QPoint(90, 5));
    EXPECT_EQ(unitsim::hex(sent.empty() ? std::string() : sent.back()),
              unitsim::hex(unitsim::msg::parameterChange(1, 12 + 4, c.stepValueSent)));
    answer();
    EXPECT_EQ(static_cast<unsigned char>(unit.editDrum()[12 + 4]), c.stepValueSent);

    w->hide();
    w->show();
    answer();
    EXPECT_TRUE(editDrumRequests().empty()) << "shown again";
}

INSTANTIATE_TEST_SUITE_P(UnitOrNone, DrumFirstShowing,
                         ::testing::Values(FirstShowing{"TheUnitAnswers", true, 1 + 4 * 3 + 16 * 1},
                                           FirstShowing{"NoUnitAnswers", false, 4 * 3}),
                         [](const ::testing::TestParamInfo<FirstShowing>& info) { return std::string(info.param.name); });

class DrumOpening : public DrumBench {};

// A drum beat from the unit before the window's first showing (the window
// made hidden for it) is the unit's: the showing asks nothing more.
TEST_F(DrumOpening, AfterADrumBeatFromTheUnitTheFirstShowingAsksNothing) {
    std::string beat = unit.editDrum();
    beat[12 + 4] = 1 + 16 * 1;
    unit.setEditDrum(beat);
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, 0, 0);
    answer();
    DrumBeatWindow* w = DrumBeatWindow::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isHidden());
    sent.clear();

    w->show();
    answer();
    EXPECT_TRUE(editDrumRequests().empty());
    EXPECT_TRUE(w->BeatPanel->isShown(0, 4));
    EXPECT_TRUE(w->BeatPanel->isShown(2, 4));
    EXPECT_FALSE(w->BeatPanel->isShown(1, 4));
}

class DrumFlow : public DrumBench {
protected:
    ListRows rows;
    ScopedView<DrumBeatDisplay> rowsRegistered{rows};
    DrumBeatWindow* w = nullptr;

    void SetUp() override {
        DrumBench::SetUp();
        w = DrumBeatWindow::get();
        w->show();
    }

    // Chooses user row `row` and waits until its drum beat has arrived.
    void load(int row) {
        clickRow(w, row);
        ASSERT_TRUE(runUntil([row] { return isFull(UnitData::drumBeatBanks()[Bank::User][row]); }, 200)) << row;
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
    for (int i = 1; i < 44; ++i) EXPECT_EQ(DrumBeat::current().values[i], static_cast<unsigned char>(beat[i])) << i;
    const std::string name = UnitCodes::drumBeatCaption(beat);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][5]->Name, name);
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
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
    EXPECT_EQ(Selection::currentDrumBeatNumber(), 7);
}

// Edit > Copy against a unit that answers slowly. An answer 2.5 s after the
// press still fills the clipboard and enables Edit > Paste; from a unit that
// never answers, or only after 6 s, the request lapses 5 s after the press,
// the status line says so, and the late answer fills nothing.
TEST_F(DrumFlow, CopyWaitsFiveSecondsForTheUnitsAnswer) {
    StatusLine status;
    ScopedView<StatusView> registered{status};
    answer();  // whatever the window's showing asked for has come
    timersOnTheClock();
    const auto copied = [this] { return isFull(Clipboards::drumBeat()) && w->EditPaste()->isEnabled(); };
    struct Unit {
        const char* what;
        double answerAfter;  // seconds; below 0 never
    };
    const Unit units[] = {{"answers after 2.5 s", 2.5}, {"never answers", -1.0}, {"answers after 6 s", 6.0}};
    for (const Unit& u : units) {
        SCOPED_TRACE(std::string("the unit ") + u.what);
        const bool answered = u.answerAfter == 2.5;
        Clipboards::holdDrumBeat(nullptr);
        w->EditPaste()->setEnabled(false);
        unit.faults.silent = u.answerAfter < 0;
        unit.replyDelay = std::max(u.answerAfter, 0.0);
        sent.clear();

        w->EditCopy()->trigger();
        ASSERT_EQ(editDrumRequests().size(), 1u);
        passMs(2499);
        EXPECT_FALSE(copied());
        passMs(1);
        EXPECT_EQ(copied(), answered);
        const std::string before = status.text;
        passMs(2499);
        EXPECT_EQ(status.text, before) << "before the 5 s are up";
        passMs(1);
        EXPECT_EQ(status.text, answered ? before : "Drum beat not copied: the Kuvo Cube did not answer Copy");
        passMs(2000);  // the late answer, if any, has come
        EXPECT_EQ(copied(), answered);
        EXPECT_FALSE(PendingRequests::drumBeatCopyRequested());
        EXPECT_EQ(sent.size(), 1u);
    }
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
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][9]->Data, UnitData::drumBeatBanks()[Bank::User][3]->Data);
    EXPECT_EQ(w->PrGrid->Cell(9, 1), w->PrGrid->Cell(3, 1));
}

TEST_F(DrumFlow, AfterTheUnitsStartTheLitDotFollowsItsClock) {
    MidiInput::setClockSensing(true);
    MidiInput::onDrumRunState = DrumTransport::setRunning;
    int clocks = 0;
    unit.setOutput([&clocks](const std::string& chunk) {
        if (chunk == "\xF8" && clocks == 12) return;  // stop listening after 12
        if (chunk == "\xF8") ++clocks;
        MidiInput::receiveChunk(chunk);
    });
    deliver(H("FA 00 00"));  // the drum machine's start, as the program sends it
    ASSERT_TRUE(runUntil([&clocks] { return clocks == 12; }, 2000, 2));
    EXPECT_TRUE(unit.drumRunning());
    EXPECT_EQ(DrumTransport::isRunning(), 1);
    EXPECT_EQ(MidiInput::clockCount(), 12);
    const QImage& s = w->RunnerS->surface();
    EXPECT_EQ(s.pixelColor(w->RunnerS->places()[1] + 1, 3), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(s.pixelColor(w->RunnerS->places()[0] + 1, 3), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(s.pixelColor(w->RunnerS->places()[2] + 1, 3).alpha(), 0);
}

}  // namespace
