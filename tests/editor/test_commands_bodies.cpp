// The main window's command bodies: the preset clipboard, the user-bank
// pop-up's commands on the row they name, the bank transfer windows, the user
// data files, the MIDI set-up, and the value pop-up's request, with the unit
// emulator in process where the unit's side matters.
#include "CommandsTest.h"
#include "CoreTestSupport.h"

#include "controls/ListBox.h"
#include "controls/StaticText.h"
#include "controls/ValuePopup.h"
#include "core/BankTransfer.h"
#include "core/Clipboards.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "editor/MainCommands.h"
#include "protocol/PendingRequests.h"

#include <filesystem>
#include <functional>

namespace {

using commandtest::CommandTest;
using commandtest::hex;

const std::string kHeader = "F0 00 01 05 01 00 02 00";

class BodiesTest : public CommandTest {
protected:
    // Both banks as the emulator holds them, names included.
    void fillBanksFromUnit() {
        for (const Bank b : UnitData::kBanks)
            for (int i = 0; i < 100; ++i) {
                const std::string block = unit.preset(b == Bank::User ? unitsim::User : unitsim::Factory, i);
                PresetRef p = newPresetRecord();
                p->Data = unitsim::pack(block);
                p->Name = unitsim::decodeName(block.substr(32, 6));
                p->Category = i % 32;
                UnitData::storePreset(b, i, p);
            }
    }
};

// "Copy Preset" asks for the edit buffer with a copy pending; a silent unit
// leaves it pending, and the local echo of "Send Preset" then fills the
// clipboard with the current values.
TEST_F(BodiesTest, CopyPresetWithASilentUnitThenSendPresetFillsTheClipboard) {
    attachUnit();
    unit.faults.silent = true;
    open();
    const std::string block = unit.preset(unitsim::User, 8);
    setCurrentValues(block);
    Selection::selectPreset(4);
    wire.sent.clear();

    MainCommands::copyCurrentPreset();
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
    answer();
    EXPECT_FALSE(isFull(Clipboards::preset()));

    MainCommands::sendCurrentPreset();
    ASSERT_TRUE(isFull(Clipboards::preset()));
    EXPECT_EQ(Clipboards::preset()->Data, unitsim::pack(block));
    EXPECT_EQ(Clipboards::preset()->Name, unitsim::decodeName(block.substr(32, 6)));
    EXPECT_FALSE(PendingRequests::presetCopyRequested());
}

// Right after start-up the clipboard holds no preset: Paste sends nothing.
// Once a copy is answered, Paste sends the copied preset into the edit buffer
// and leaves the current preset's number alone.
TEST_F(BodiesTest, PastePresetSendsTheCopiedPresetOnlyOnceThereIsOne) {
    attachUnit();
    MainWindow* w = open();
    answer();
    Selection::selectPreset(6);
    for (const PresetRef& clip : {PresetRef(), newPresetRecord()}) {
        Clipboards::holdPreset(clip);
        wire.sent.clear();
        MainCommands::pastePreset();
        EXPECT_TRUE(wire.sent.empty());
    }

    MainCommands::copyCurrentPreset();
    answer();
    ASSERT_TRUE(isFull(Clipboards::preset()));
    EXPECT_EQ(Clipboards::preset()->Data, unitsim::pack(unit.editPreset()));
    unit.setEditPreset(unit.preset(unitsim::Factory, 40));
    wire.sent.clear();
    MainCommands::pastePreset();
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].bytes, unitsim::msg::presetDump(0x0B, unitsim::unpack(Clipboards::preset()->Data, 64)));
    EXPECT_EQ(Selection::currentPreset(), 6);
    EXPECT_EQ(w->CurPNo->text(), "U-06");
    EXPECT_EQ(w->CurPName->text().toStdString(), Clipboards::preset()->Name);
    answer();
    EXPECT_EQ(unit.editPreset(), unitsim::unpack(Clipboards::preset()->Data, 64));
}

// The pop-up opened on row 9 while U-02 is current: Copy and Send take row 9.
// Paste + Write onto row 12 of a clipboard named with more than six
// characters: the unit's slot 12 gets the first six, the record and its row
// the whole name; the dump leaves at least 0.4 s after the select.
TEST_F(BodiesTest, UserBankPopUpActsOnTheRowItNames) {
    attachUnit();
    fillBanksFromUnit();
    MainWindow* w = open();
    answer();
    Selection::selectPreset(2);
    const PresetRef row9 = UnitData::presetBanks()[Bank::User][9];

    MainCommands::copyClickedPreset(Bank::User, 9);
    ASSERT_NE(Clipboards::preset(), nullptr);
    EXPECT_NE(Clipboards::preset(), row9);  // a copy, not the bank's record
    EXPECT_EQ(Clipboards::preset()->Data, row9->Data);
    EXPECT_EQ(Clipboards::preset()->Name, row9->Name);
    EXPECT_EQ(Clipboards::preset()->Category, 9);

    wire.sent.clear();
    MainCommands::sendClickedPreset(Bank::User, 9);
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].bytes, unitsim::msg::presetDump(0x0B, unit.preset(unitsim::User, 9)));
    EXPECT_EQ(w->CurPName->text().toStdString(), row9->Name);
    EXPECT_EQ(Selection::currentPreset(), 2);
    answer();
    EXPECT_EQ(unit.editPreset(), unit.preset(unitsim::User, 9));

    Clipboards::preset()->Name = "Groove Machine";
    wire.sent.clear();
    MainCommands::pasteOverClickedPreset(Bank::User, 12);
    wire.clock.advance(1000);
    ASSERT_EQ(wire.sent.size(), 2u);
    EXPECT_EQ(hex(wire.sent[0].bytes), kHeader + " 09 01 0C F7");
    EXPECT_EQ(hex(wire.sent[1].bytes.substr(0, 10)), kHeader + " 02 02");
    EXPECT_GE(wire.sent[1].ms - wire.sent[0].ms, 400);
    answer();
    EXPECT_EQ(unit.writes(), 1);
    EXPECT_EQ(unit.presetName(unitsim::User, 12), "GROOVE");
    std::string want = unit.preset(unitsim::User, 9);
    want.replace(32, 6, unitsim::encodeName("GROOVE"));
    EXPECT_EQ(unit.preset(unitsim::User, 12), want);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][12]->Name, "Groove Machine");
    EXPECT_EQ(w->PrGrid->Cell(12, 1), "Groove Machine");
    EXPECT_EQ(Selection::currentPreset(), 12);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][9], row9);  // the row copied from stays as it was
}

// Outside the user bank, without a main window or a row, the three commands
// do nothing; Paste needs a whole clipboard and Send a whole row, while Copy
// still copies a damaged row.
TEST_F(BodiesTest, UserBankPopUpPreconditions) {
    fillBanksFromUnit();
    open();
    Bank bank = Bank::User;  // what the pop-up names
    int32_t row = 9;
    const PresetRef clip = newPresetRecord();
    clip->Data = UnitData::presetBanks()[Bank::User][30]->Data;
    clip->Name = "CLIP";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool copies, writes, sends;
    };
    const Case cases[] = {
        {"user bank", [] {}, true, true, true},
        {"factory bank", [] { Selection::showPresetBank(Bank::Factory); }, false, false, false},
        {"a factory row named", [&] { bank = Bank::Factory; }, false, false, false},
        {"row past the bank", [&] { row = 100; }, false, false, false},
        {"negative row", [&] { row = -1; }, false, false, false},
        {"clipboard without a whole preset", [] { Clipboards::preset()->Data.resize(73); }, true, false, true},
        {"row without a whole preset",
         [] {
             const PresetRef& row = UnitData::presetBanks()[Bank::User][9];
             UnitData::updatePreset(Bank::User, 9, row->Data.substr(0, 10), row->Name);
         },
         true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillBanksFromUnit();
        Selection::showPresetBank(Bank::User);
        bank = Bank::User;
        row = 9;
        Clipboards::holdPreset(std::make_shared<PresetRecord>(*clip));
        c.arrange();
        const PresetRef clipBefore = Clipboards::preset();

        MainCommands::copyClickedPreset(bank, row);
        EXPECT_EQ(Clipboards::preset() != clipBefore, c.copies);
        if (c.copies) {
            EXPECT_EQ(Clipboards::preset()->Data, UnitData::presetBanks()[Bank::User][9]->Data);
        }

        Clipboards::holdPreset(clipBefore);
        wire.sent.clear();
        MainCommands::pasteOverClickedPreset(bank, row);
        wire.clock.advance(1000);
        EXPECT_EQ(!wire.sent.empty(), c.writes);
        if (c.writes) {
            EXPECT_EQ(UnitData::presetBanks()[Bank::User][9]->Name, "CLIP");
        }

        fillBanksFromUnit();
        c.arrange();
        wire.sent.clear();
        MainCommands::sendClickedPreset(bank, row);
        EXPECT_EQ(!wire.sent.empty(), c.sends);
    }
    // No main window: no row is named.
    delete opened.data();
    maintest::processDeletes();
    Selection::showPresetBank(Bank::User);
    Clipboards::holdPreset(clip);
    wire.sent.clear();
    const PresetRef before = Clipboards::preset();
    MainCommands::copyClickedPreset(Bank::User, 9);
    MainCommands::pasteOverClickedPreset(Bank::User, 9);
    MainCommands::sendClickedPreset(Bank::User, 9);
    wire.clock.advance(1000);
    EXPECT_EQ(Clipboards::preset(), before);
    EXPECT_TRUE(wire.sent.empty());
}

// Each transfer command sets the kind and shows its window; nothing is sent
// until its Start.
TEST_F(BodiesTest, BankTransfersSetTheKindAndShowTheirWindow) {
    struct Case {
        const char* what;
        void (*body)();
        TransferKind kind;
        bool receive;
    };
    const Case cases[] = {
        {"Receive User Data", MainCommands::receiveUserData, TransferKind::UserPresets, true},
        {"Receive Factory Data", MainCommands::receiveFactoryData, TransferKind::FactoryPresets, true},
        {"Transmit User Data", MainCommands::transmitUserPresets, TransferKind::UserPresets, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BankTransfer::choose(TransferKind::None);
        wire.sent.clear();
        c.body();
        EXPECT_EQ(BankTransfer::kind(), c.kind);
        QWidget* shown = c.receive ? static_cast<QWidget*>(ReceiveWindow::existing()) : TransmitWindow::existing();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(c.receive ? static_cast<QWidget*>(TransmitWindow::existing()) : ReceiveWindow::existing(), nullptr);
        EXPECT_TRUE(wire.sent.empty());
        delete shown;
        maintest::processDeletes();
    }
}

// The Transmit window writes user presets only: the drum beat command opens
// nothing, sends nothing and says so.
TEST_F(BodiesTest, TransmitUserDrumDataSendsNothingAndSaysSo) {
    MainWindow* w = open();
    wire.sent.clear();
    MainCommands::transmitUserDrumBeats();
    wire.clock.advance(1000);
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(TransmitWindow::existing(), nullptr);
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_EQ(w->Stat->text(), "Drum beats are not transmitted: only the user presets can be transmitted");
}

// Save User Data As writes the banks into the chosen file; Load User Data
// reads them back and shows the list again; cancelled, each says so.
TEST_F(BodiesTest, UserDataFilesThroughTheirDialogs) {
    fillBanksFromUnit();
    MainWindow* w = open();
    coretest::FakeDialogs dialogs;
    Files::FileDialogs::set(&dialogs);
    const std::string path = coretest::scratch() + "mine.kcx";

    dialogs.answer = path;
    MainCommands::saveUserDataAs();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dialogs.asked.back().rfind("save|Save Kuvo Cube Data|", 0), 0u) << dialogs.asked.back();

    const std::string savedName = UnitData::presetBanks()[Bank::User][3]->Name;
    UnitData::renamePreset(Bank::User, 3, "Changed");
    w->showListedName(3, "Changed");
    MainCommands::loadUserData();
    EXPECT_EQ(dialogs.asked.back().rfind("open|Load Kuvo Cube Data|", 0), 0u) << dialogs.asked.back();
    EXPECT_EQ(Library::paddedName(UnitData::presetBanks()[Bank::User][3]->Name, 6), savedName);
    EXPECT_EQ(w->Stat->text().toStdString(), " Loaded: " + path);

    dialogs.answer.reset();
    MainCommands::loadUserData();
    EXPECT_EQ(w->Stat->text(), "File not loaded");
    MainCommands::saveUserDataAs();
    EXPECT_EQ(w->Stat->text(), "File not saved");
    Files::FileDialogs::set(nullptr);
}

TEST_F(BodiesTest, MidiSetupShowsItsWindow) {
    MainCommands::showMidiSetup();
    ASSERT_NE(MidiSetupWindow::existing(), nullptr);
    EXPECT_TRUE(MidiSetupWindow::existing()->isVisible());
}

// With the program's wiring, a preset list of the value pop-up asks for the
// edit buffer through the main window's command when it goes away.
TEST_F(BodiesTest, ValuePopUpAsksForTheEditBufferWhenItGoes) {
    connectWindows();
    open();
    ValuePopup* s = ValuePopup::get();
    s->showPresetList(13);
    wire.sent.clear();
    s->Event_Deactivate();
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
    delete ValuePopup::current();
}

}  // namespace
