// The main window's command bodies: the preset clipboard, the user-bank
// pop-up's commands on the row they name, the bank transfer windows, the user
// data files, the MIDI set-up, and the value pop-up's request, with the unit
// emulator in process where the unit's side matters.
#include "CommandsTest.h"
#include "CoreTestSupport.h"

#include "controls/ListBox.h"
#include "controls/Selector.h"
#include "controls/StaticText.h"
#include "core/Templates_Module.h"
#include "core/Vorn_Lib_Module.h"
#include "editor/Menus_Module.h"

#include <filesystem>
#include <functional>

namespace {

using cmdtest::CommandTest;
using cmdtest::hex;

const std::string kHeader = "F0 00 01 05 01 00 02 00";

class BodiesTest : public CommandTest {
protected:
    // Both banks as the emulator holds them, names included.
    void fillBanksFromUnit() {
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 100; ++i) {
                const std::string block = unit.preset(b == 0 ? unitsim::User : unitsim::Factory, i);
                ProgRef p = newProg();
                p->Data = unitsim::pack(block);
                p->Name = unitsim::decodeName(block.substr(32, 6));
                p->Cat = i % 32;
                A____A::VORN_PRG[std::size_t(b)][std::size_t(i)] = p;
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
    A____A::Cur_PST = 4;
    wire.sent.clear();

    Menus_Module::Lmenu_mnuCopy_Click();
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
    answer();
    EXPECT_FALSE(isFull(A____A::COPY_PRG));

    Menus_Module::Lmenu_mnuTrnC_Click();
    ASSERT_TRUE(isFull(A____A::COPY_PRG));
    EXPECT_EQ(A____A::COPY_PRG->Data, unitsim::pack(block));
    EXPECT_EQ(A____A::COPY_PRG->Name, unitsim::decodeName(block.substr(32, 6)));
    EXPECT_FALSE(A____A::COPY_PRG_ON);
}

// Right after start-up the clipboard holds no preset: Paste sends nothing.
// Once a copy is answered, Paste sends the copied preset into the edit buffer
// and leaves the current preset's number alone.
TEST_F(BodiesTest, PastePresetSendsTheCopiedPresetOnlyOnceThereIsOne) {
    attachUnit();
    LMain* w = open();
    answer();
    A____A::Cur_PST = 6;
    for (const ProgRef& clip : {ProgRef(), newProg()}) {
        A____A::COPY_PRG = clip;
        wire.sent.clear();
        Menus_Module::Lmenu_mnuPaste_Click();
        EXPECT_TRUE(wire.sent.empty());
    }

    Menus_Module::Lmenu_mnuCopy_Click();
    answer();
    ASSERT_TRUE(isFull(A____A::COPY_PRG));
    EXPECT_EQ(A____A::COPY_PRG->Data, unitsim::pack(unit.editPreset()));
    unit.setEditPreset(unit.preset(unitsim::Factory, 40));
    wire.sent.clear();
    Menus_Module::Lmenu_mnuPaste_Click();
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].bytes, unitsim::msg::presetDump(0x0B, unitsim::unpack(A____A::COPY_PRG->Data, 64)));
    EXPECT_EQ(A____A::Cur_PST, 6);
    EXPECT_EQ(w->CurPNo->text(), "U-06");
    EXPECT_EQ(w->CurPName->text().toStdString(), A____A::COPY_PRG->Name);
    answer();
    EXPECT_EQ(unit.editPreset(), unitsim::unpack(A____A::COPY_PRG->Data, 64));
}

// The pop-up opened on row 9 while U-02 is current: Copy and Send take row 9.
// Paste + Write onto row 12 of a clipboard named with more than six
// characters: the unit's slot 12 gets the first six, the record and its row
// the whole name; the dump leaves at least 0.4 s after the select.
TEST_F(BodiesTest, UserBankPopUpActsOnTheRowItNames) {
    attachUnit();
    fillBanksFromUnit();
    LMain* w = open();
    answer();
    A____A::Cur_PST = 2;
    w->popBank = 0;
    w->popProg = 9;
    const ProgRef row9 = A____A::VORN_PRG[0][9];

    Menus_Module::Lmenu_mnuPopCopy_Click();
    ASSERT_NE(A____A::COPY_PRG, nullptr);
    EXPECT_NE(A____A::COPY_PRG, row9);  // a copy, not the bank's record
    EXPECT_EQ(A____A::COPY_PRG->Data, row9->Data);
    EXPECT_EQ(A____A::COPY_PRG->Name, row9->Name);
    EXPECT_EQ(A____A::COPY_PRG->Cat, 9);

    wire.sent.clear();
    Menus_Module::Lmenu_mnuPopSend_Click();
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].bytes, unitsim::msg::presetDump(0x0B, unit.preset(unitsim::User, 9)));
    EXPECT_EQ(w->CurPName->text().toStdString(), row9->Name);
    EXPECT_EQ(A____A::Cur_PST, 2);
    answer();
    EXPECT_EQ(unit.editPreset(), unit.preset(unitsim::User, 9));

    A____A::COPY_PRG->Name = "Groove Machine";
    w->popProg = 12;
    wire.sent.clear();
    Menus_Module::Lmenu_mnuPopPaste_Click();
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
    EXPECT_EQ(A____A::VORN_PRG[0][12]->Name, "Groove Machine");
    EXPECT_EQ(w->PrGrid->Cell(12, 1), "Groove Machine");
    EXPECT_EQ(A____A::Cur_PST, 12);
    EXPECT_EQ(A____A::VORN_PRG[0][9], row9);  // the row copied from stays as it was
}

// Outside the user bank, without a main window or a row, the three commands
// do nothing; Paste needs a whole clipboard and Send a whole row, while Copy
// still copies a damaged row.
TEST_F(BodiesTest, UserBankPopUpPreconditions) {
    fillBanksFromUnit();
    LMain* w = open();
    const ProgRef clip = newProg();
    clip->Data = A____A::VORN_PRG[0][30]->Data;
    clip->Name = "CLIP";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool copies, writes, sends;
    };
    const Case cases[] = {
        {"user bank", [] {}, true, true, true},
        {"factory bank", [] { A____A::Cur_PBN = 1; }, false, false, false},
        {"row past the bank", [&] { w->popProg = 100; }, false, false, false},
        {"negative row", [&] { w->popProg = -1; }, false, false, false},
        {"clipboard without a whole preset", [] { A____A::COPY_PRG->Data.resize(73); }, true, false, true},
        {"row without a whole preset", [] { A____A::VORN_PRG[0][9]->Data.resize(10); }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillBanksFromUnit();
        A____A::Cur_PBN = 0;
        w->popBank = 0;
        w->popProg = 9;
        A____A::COPY_PRG = std::make_shared<Brevano_Prog>(*clip);
        c.arrange();
        const ProgRef clipBefore = A____A::COPY_PRG;

        Menus_Module::Lmenu_mnuPopCopy_Click();
        EXPECT_EQ(A____A::COPY_PRG != clipBefore, c.copies);
        if (c.copies) {
            EXPECT_EQ(A____A::COPY_PRG->Data, A____A::VORN_PRG[0][9]->Data);
        }

        A____A::COPY_PRG = clipBefore;
        wire.sent.clear();
        Menus_Module::Lmenu_mnuPopPaste_Click();
        wire.clock.advance(1000);
        EXPECT_EQ(!wire.sent.empty(), c.writes);
        if (c.writes) {
            EXPECT_EQ(A____A::VORN_PRG[0][9]->Name, "CLIP");
        }

        fillBanksFromUnit();
        c.arrange();
        wire.sent.clear();
        Menus_Module::Lmenu_mnuPopSend_Click();
        EXPECT_EQ(!wire.sent.empty(), c.sends);
    }
    // No main window: no row is named.
    delete opened.data();
    maintest::processDeletes();
    A____A::Cur_PBN = 0;
    A____A::COPY_PRG = clip;
    wire.sent.clear();
    const ProgRef before = A____A::COPY_PRG;
    Menus_Module::Lmenu_mnuPopCopy_Click();
    Menus_Module::Lmenu_mnuPopPaste_Click();
    Menus_Module::Lmenu_mnuPopSend_Click();
    wire.clock.advance(1000);
    EXPECT_EQ(A____A::COPY_PRG, before);
    EXPECT_TRUE(wire.sent.empty());
}

// Each transfer command sets the kind and shows its window; nothing is sent
// until its Start.
TEST_F(BodiesTest, BankTransfersSetTheKindAndShowTheirWindow) {
    struct Case {
        const char* what;
        void (*body)();
        int32_t kind;
        bool receive;
    };
    const Case cases[] = {
        {"Receive User Data", Menus_Module::Lmenu_mnuRUD_Click, 1, true},
        {"Receive Factory Data", Menus_Module::Lmenu_mnuRFD_Click, 3, true},
        {"Transmit User Data", Menus_Module::Lmenu_mnuTUDP_Click, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A____A::Receive_TYPE = 0;
        wire.sent.clear();
        c.body();
        EXPECT_EQ(A____A::Receive_TYPE, c.kind);
        QWidget* shown = c.receive ? static_cast<QWidget*>(M_REC::existing()) : M_TRN::existing();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(c.receive ? static_cast<QWidget*>(M_TRN::existing()) : M_REC::existing(), nullptr);
        EXPECT_TRUE(wire.sent.empty());
        delete shown;
        maintest::processDeletes();
    }
}

// The Transmit window writes user presets only: the drum beat command opens
// nothing, sends nothing and says so.
TEST_F(BodiesTest, TransmitUserDrumDataSendsNothingAndSaysSo) {
    LMain* w = open();
    wire.sent.clear();
    Menus_Module::Lmenu_mnuTUDD_Click();
    wire.clock.advance(1000);
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(M_TRN::existing(), nullptr);
    EXPECT_EQ(A____A::Receive_TYPE, 0);
    EXPECT_EQ(w->Stat->text(), "Drum beats are not transmitted: only the user presets can be transmitted");
}

// Save User Data As writes the banks into the chosen file; Load User Data
// reads them back and shows the list again; cancelled, each says so.
TEST_F(BodiesTest, UserDataFilesThroughTheirDialogs) {
    fillBanksFromUnit();
    LMain* w = open();
    coretest::FakeDialogs dialogs;
    VTQ_FileM_Module::FileDialogs::set(&dialogs);
    const std::string path = coretest::scratch() + "mine.kcx";

    dialogs.answer = path;
    Menus_Module::Lmenu_mnuSUD_Click();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dialogs.asked.back().rfind("save|Save Kuvo Cube Data|", 0), 0u) << dialogs.asked.back();

    const std::string savedName = A____A::VORN_PRG[0][3]->Name;
    A____A::VORN_PRG[0][3]->Name = "Changed";
    w->setPrGridName(3, "Changed");
    Menus_Module::Lmenu_mnuLUD_Click();
    EXPECT_EQ(dialogs.asked.back().rfind("open|Load Kuvo Cube Data|", 0), 0u) << dialogs.asked.back();
    EXPECT_EQ(Vorn_Lib_Module::NameStr(A____A::VORN_PRG[0][3]->Name, 6), savedName);
    EXPECT_EQ(w->Stat->text().toStdString(), " Loaded: " + path);

    dialogs.answer.reset();
    Menus_Module::Lmenu_mnuLUD_Click();
    EXPECT_EQ(w->Stat->text(), "File not loaded");
    Menus_Module::Lmenu_mnuSUD_Click();
    EXPECT_EQ(w->Stat->text(), "File not saved");
    VTQ_FileM_Module::FileDialogs::set(nullptr);
}

TEST_F(BodiesTest, MidiSetupShowsItsWindow) {
    Menus_Module::Lmenu_mnuMS_Click();
    ASSERT_NE(MIDI_IO_OSX::existing(), nullptr);
    EXPECT_TRUE(MIDI_IO_OSX::existing()->isVisible());
}

// With the program's wiring, a preset list of the value pop-up asks for the
// edit buffer through the main window's command when it goes away.
TEST_F(BodiesTest, ValuePopUpAsksForTheEditBufferWhenItGoes) {
    connectWindows();
    open();
    A____A::ListTag = 13;
    Selector* s = Selector::get();
    s->ShowMePR();
    wire.sent.clear();
    s->Event_Deactivate();
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{kHeader + " 0A F7"});
    delete Selector::current();
}

}  // namespace
