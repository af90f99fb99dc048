// The bank Receive and Transmit windows and the Write and Rename dialogs on
// their own: layout, interval, Start, Fire_Req, Cancel, the dialogs' rows and
// buttons, and the renaming of records.
#include "test_bankwin_bench.h"

#include "controls/KCRenEdit.h"
#include "core/Views.h"
#include "core/Vorn_Lib_Module.h"
#include "protocol/VORN_Code_Module.h"
#include "protocol/Vorn_Functions.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <map>
#include <utility>

namespace {

// A packed preset whose bytes are i * 3 + salt and whose name is `name`.
std::string packedPreset(int salt, const std::string& name) {
    std::string block(64, '\0');
    for (int i = 0; i < 64; ++i) block[i] = static_cast<char>((i * 3 + salt) & 0x7F);
    block.replace(32, 6, Vorn_Functions::KCRename(Vorn_Lib_Module::NameStr(name, 6)));
    return VORN_Code_Module::PackVorn(block);
}

QString q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

struct FakeMain : CurrentItemView, PresetListView {
    std::string curPName;
    std::map<std::pair<int, int>, std::string> cells;
    void setCurPName(const std::string& t) override { curPName = t; }
    void setPrGridName(int r, const std::string& t) override { cells[{r, 1}] = t; }
};

struct FakeLibrary : LibraryListView {
    std::string selectedName = "unchanged";
    bool enabled = false;
    void setSelectedName(const std::string& n) override { selectedName = n; }
    void setListEnabled(bool e) override { enabled = e; }
};

struct Geometry {
    const char* control;
    QRect rect;
};

void expectGeometry(QWidget* w, const std::vector<Geometry>& table) {
    for (const auto& g : table) {
        auto* c = w->findChild<QWidget*>(g.control);
        ASSERT_NE(c, nullptr) << g.control;
        EXPECT_EQ(c->geometry(), g.rect) << g.control;
    }
}

}  // namespace

// ---- Receive window --------------------------------------------------------

TEST_F(BankBench, ReceiveWindowOpensWithItsLayout) {
    A____A::Receive_TYPE = 1;
    M_REC* w = M_REC::get();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Receive");
    EXPECT_EQ(w->size(), QSize(397, 109));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    expectGeometry(w, {{"PBar", {15, 8, 367, 17}}, {"Stat", {15, 27, 260, 15}}, {"HScroll1", {13, 73, 116, 16}},
                       {"SSPanel1", {138, 74, 49, 15}}, {"PushButton1", {215, 70, 75, 20}},
                       {"StartCom", {302, 70, 75, 20}}});
    EXPECT_EQ(w->Stat->text(), "-");
    EXPECT_EQ(w->PBar->value(), 0);
    EXPECT_EQ(w->PBar->maximum(), 100);
    EXPECT_EQ(w->PushButton1->text(), "Cancel");
    EXPECT_EQ(w->StartCom->text(), "Start");
    EXPECT_TRUE(w->StartCom->isDefault());
    EXPECT_TRUE(w->Timer1->isSingleShot());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(M_REC::get(), w);  // one instance
    EXPECT_TRUE(sent.empty());   // nothing is requested before Start
}

TEST_F(BankBench, ReceiveIntervalFollowsTheStoredSettingAndTheScrollBar) {
    struct Case {
        int stored;
        const char* text;
        int period;
        int storedAfter;
    };
    for (const Case& c : {Case{0, "0 mS", 1, 0}, Case{30, "300 mS", 301, 30}, Case{100, "1000 mS", 1001, 100},
                          Case{250, "1000 mS", 1001, 100}}) {
        A____A::Receive_TYPE = 3;
        A____A::TimeIntRP = c.stored;
        Module2::BarPosEN = true;
        M_REC* w = M_REC::get();
        EXPECT_EQ(w->SSPanel1->text(), c.text) << c.stored;
        EXPECT_EQ(w->Timer1->interval(), c.period) << c.stored;
        EXPECT_EQ(A____A::TimeIntRP, c.storedAfter) << c.stored;
        EXPECT_FALSE(Module2::BarPosEN) << "clock pointers stop while the window is active";
        w->HScroll1->setValue(7);  // a user move, live
        EXPECT_EQ(w->SSPanel1->text(), "70 mS");
        EXPECT_EQ(w->Timer1->interval(), 71);
        EXPECT_EQ(A____A::TimeIntRP, 7);
        w->PushButton1->click();
        EXPECT_EQ(M_REC::existing(), nullptr);
        EXPECT_TRUE(Module2::BarPosEN);
    }
}

TEST_F(BankBench, ReceiveStartRequestsItemZeroOfTheChosenBankOnce) {
    struct Case {
        int kind;
        const char* request;
    };
    for (const Case& c : {Case{1, "F0 00 01 05 01 00 02 00 05 01 00 F7"}, Case{3, "F0 00 01 05 01 00 02 00 05 00 00 F7"}}) {
        sent.clear();
        A____A::Receive_TYPE = c.kind;
        A____A::Rec_PST = 42;
        M_REC* w = M_REC::get();
        w->StartCom->click();
        ASSERT_EQ(sent.size(), 1u) << c.kind;
        EXPECT_EQ(hex(sent[0]), c.request);
        EXPECT_TRUE(A____A::Receive_ON);
        EXPECT_EQ(A____A::Rec_PST, 0);
        EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");
        EXPECT_EQ(w->PBar->value(), 0);
        // A second press cannot restart the receive and shift later slots.
        EXPECT_FALSE(w->StartCom->isEnabled());
        A____A::Rec_PST = 5;
        w->StartCom->click();
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(A____A::Rec_PST, 5);
        w->close();
        EXPECT_FALSE(A____A::Receive_ON);
        EXPECT_EQ(A____A::Receive_TYPE, 0);
    }
}

TEST_F(BankBench, FireReqSendsOneRequestWithTheLatestArgumentsAfterTheInterval) {
    A____A::Receive_TYPE = 1;
    A____A::TimeIntRP = 2;
    M_REC* w = M_REC::get();
    w->Fire_Req(5, 1, 3);
    w->Fire_Req(5, 1, 4);
    EXPECT_TRUE(sent.empty()) << "never sent from inside the caller";
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 21);
    ASSERT_TRUE(runUntil([&] { return !w->Timer1->isActive(); }, 500));
    QTest::qWait(30);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0]), "F0 00 01 05 01 00 02 00 05 01 04 F7");
    w->Fire_Req(6, 9, 0);
    ASSERT_TRUE(runUntil([&] { return sent.size() == 2; }, 500));
    EXPECT_EQ(hex(sent[1]), "F0 00 01 05 01 00 02 00 06 09 00 F7");
}

TEST_F(BankBench, CancelBeforeTheScheduledRequestSendsNothingMore) {
    A____A::Receive_TYPE = 1;
    A____A::TimeIntRP = 1;
    M_REC* w = M_REC::get();
    w->StartCom->click();
    w->Fire_Req(5, 1, 1);
    w->PushButton1->click();
    QTest::qWait(40);
    EXPECT_EQ(sent.size(), 1u) << "only the first request";
    EXPECT_FALSE(A____A::Receive_ON);
    EXPECT_EQ(A____A::Receive_TYPE, 0);
    EXPECT_TRUE(Module2::BarPosEN);
    EXPECT_EQ(M_REC::existing(), nullptr);
    // The next opening starts again from the layout.
    A____A::Receive_TYPE = 1;
    M_REC* again = M_REC::get();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->Stat->text(), "-");
    EXPECT_TRUE(again->StartCom->isEnabled());
}

// ---- Transmit window -------------------------------------------------------

TEST_F(BankBench, TransmitWindowOpensWithItsLayoutAndInterval) {
    A____A::Receive_TYPE = 1;
    A____A::TimeIntTP = 0;
    A____A::TimeIntTW = -3;
    A____A::TimeIntTC = 0;
    A____A::TimeIntTE = 5;
    M_TRN* w = M_TRN::get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Transmit");
    EXPECT_EQ(w->size(), QSize(395, 108));
    expectGeometry(w, {{"PBar", {12, 8, 371, 12}}, {"Stat", {11, 25, 260, 15}}, {"HScroll1", {12, 73, 111, 15}},
                       {"SSPanel1", {135, 73, 78, 17}}, {"PushButton1", {214, 70, 75, 20}},
                       {"StartCom", {300, 70, 75, 20}}});
    EXPECT_EQ(w->Stat->text(), "-");
    EXPECT_TRUE(w->StartCom->isDefault());
    EXPECT_EQ(w->SSPanel1->text(), "10 mS");
    EXPECT_EQ(A____A::TimeIntTP, 1);
    EXPECT_EQ(A____A::TimeIntTW, 1);
    EXPECT_EQ(A____A::TimeIntTC, 1);
    EXPECT_EQ(A____A::TimeIntTE, 5);
    w->HScroll1->setValue(0);
    EXPECT_EQ(w->SSPanel1->text(), "0 mS");
    EXPECT_EQ(A____A::TimeIntTP, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(BankBench, TransmitStartWritesPresetZeroAndWaitsForTheUnit) {
    for (int i = 0; i < 100; ++i) {
        A____A::VORN_PRG[0][i]->Data = packedPreset(i, "P" + std::to_string(i));
        A____A::VORN_PRG[0][i]->Name = "P" + std::to_string(i);
    }
    A____A::VORN_PRG[0][1]->Name = "ROCK";
    A____A::Receive_TYPE = 4;  // the drum window's command also writes the presets
    M_TRN* w = M_TRN::get();
    w->StartCom->click();
    EXPECT_TRUE(A____A::Receive_ON);
    EXPECT_EQ(A____A::Receive_TYPE, 1);
    EXPECT_EQ(w->Stat->text(), "Check Kuvo Cube Communication");
    EXPECT_EQ(w->PBar->value(), 1);
    EXPECT_EQ(w->TRNINcR, 1);
    EXPECT_FALSE(w->StartCom->isEnabled());
    clock.advance(400);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0]), "F0 00 01 05 01 00 02 00 09 01 00 F7");
    EXPECT_EQ(sent[1], UnitMsg::PresetDump(0x02, A____A::VORN_PRG[0][0]->Data));

    // The next acknowledgement's step names the next preset.
    w->TransmitBrv();
    EXPECT_EQ(w->Stat->text(), "Transmiting Preset: U-01  ROCK");
    EXPECT_EQ(w->PBar->value(), 2);

    w->PushButton1->click();
    EXPECT_FALSE(A____A::Receive_ON);
    EXPECT_EQ(A____A::Receive_TYPE, 0);
    EXPECT_EQ(M_TRN::existing(), nullptr);
}

TEST_F(BankBench, TransmitStepAfterTheLastPresetClosesTheWindow) {
    A____A::Receive_TYPE = 1;
    M_TRN* w = M_TRN::get();
    A____A::Receive_ON = true;
    w->TRNINcR = 100;
    w->TransmitBrv();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(M_TRN::existing(), nullptr);
    EXPECT_FALSE(A____A::Receive_ON);
    EXPECT_EQ(A____A::Receive_TYPE, 0);
}

// ---- Write dialog ----------------------------------------------------------

TEST_F(BankBench, WriteDialogListsTheUserSlotsOfThePendingKind) {
    for (int i = 0; i < 100; ++i) {
        A____A::VORN_PRG[0][i]->Name = "PR" + std::to_string(i);
        A____A::VORN_SEQ[0][i]->Name = "DB" + std::to_string(i);
    }
    A____A::VORN_PRG[0][3]->Name = "LOADED" + std::string(44, ' ');  // from a file: kept as stored
    struct Case {
        int kind;
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{2, "U-00  PR0", "U-99  PR99"}, Case{3, "U-00  DB0", "U-99  DB99"}}) {
        A____A::WRTYPE = c.kind;
        WriteSnd* d = WriteSnd::get();
        EXPECT_EQ(d->windowTitle(), "Write");
        EXPECT_EQ(d->size(), QSize(412, 112));
        ASSERT_EQ(d->List1->count(), 100);
        EXPECT_EQ(d->List1->item(0)->text(), c.first);
        EXPECT_EQ(d->List1->item(99)->text(), c.last);
        if (c.kind == 2) {
            EXPECT_EQ(d->List1->item(3)->text(), q("U-03  LOADED" + std::string(44, ' ')));
        }
        EXPECT_TRUE(d->List1->selectedItems().isEmpty());
        EXPECT_EQ(d->CurPNo->text(), "U-00");
        EXPECT_EQ(d->RenTxT->text(), "");
        EXPECT_TRUE(d->oks->isDefault());
        d->scl->click();
        EXPECT_EQ(WriteSnd::existing(), nullptr);
    }
    A____A::WRTYPE = 0;
    EXPECT_EQ(WriteSnd::get()->List1->count(), 0);
}

TEST_F(BankBench, WriteDialogOkNeedsARowAndCancelDropsThePendingWrite) {
    A____A::VORN_PRG[0][7]->Data = packedPreset(1, "OLD");
    A____A::WRTYPE = 2;
    A____A::WriteStr = packedPreset(9, "NEWONE");
    WriteSnd* d = WriteSnd::get();
    d->showWithin(nullptr);
    d->oks->click();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(WriteSnd::existing(), d) << "stays open without a row";
    EXPECT_TRUE(d->oks->isEnabled());
    EXPECT_EQ(A____A::WRTYPE, 2);

    d->close();  // the close box is not a way out
    EXPECT_EQ(WriteSnd::existing(), d);

    A____A::GONOT = true;
    d->List1->setCurrentRow(7);
    EXPECT_EQ(d->CurPNo->text(), "U-07");
    EXPECT_FALSE(A____A::GONOT);

    d->scl->click();
    EXPECT_EQ(A____A::WRTYPE, 0);
    EXPECT_EQ(WriteSnd::existing(), nullptr);
    clock.advance(1000);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(A____A::VORN_PRG[0][7]->Data, packedPreset(1, "OLD"));
    EXPECT_EQ(A____A::WriteStr, packedPreset(9, "NEWONE"));

    // A new pending write starts from a fresh dialog.
    A____A::WRTYPE = 2;
    WriteSnd* again = WriteSnd::get();
    EXPECT_TRUE(again->List1->selectedItems().isEmpty());
    EXPECT_EQ(again->CurPNo->text(), "U-00");
    EXPECT_TRUE(again->oks->isEnabled());
}

TEST_F(BankBench, WriteDialogOkWritesTheChosenSlotUnderTheFieldsName) {
    A____A::WRTYPE = 2;
    A____A::WriteStr = packedPreset(9, "NEWONE");
    WriteSnd* d = WriteSnd::get();
    A____A::GONOT = true;  // as the dump handler puts the received name in
    d->RenTxT->setText("NEWONE");
    A____A::GONOT = false;
    d->List1->setCurrentRow(7);
    d->oks->click();
    EXPECT_EQ(WriteSnd::existing(), nullptr);
    EXPECT_EQ(A____A::WRTYPE, 0);
    EXPECT_EQ(A____A::VORN_PRG[0][7]->Name, "NEWONE");
    EXPECT_EQ(A____A::VORN_PRG[0][7]->Data, packedPreset(9, "NEWONE"));
    EXPECT_EQ(A____A::Cur_PST, 7);
    clock.advance(400);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0]), "F0 00 01 05 01 00 02 00 09 01 07 F7");
    EXPECT_EQ(sent[1], UnitMsg::PresetDump(0x02, packedPreset(9, "NEWONE")));
}

// ---- Rename dialog ---------------------------------------------------------

class RenameBench : public BankBench {
protected:
    FakeMain view;
    FakeLibrary library;
    ScopedView<CurrentItemView, PresetListView> viewReg{view};
    ScopedView<LibraryListView> libraryReg{library};
    // Opens the dialog for the item and, once it shows, runs act inside it.
    void showAnd(const std::string& name, const std::string& kind, int bank, int number,
                 const std::function<void(RenameX*)>& act) {
        RenameX* d = RenameX::get();
        QTimer::singleShot(0, d, [d, act] { act(d); });
        d->ShowMe(name, kind, bank, number);
    }
};

TEST_F(RenameBench, ShowsTheNameAsPassedInItsLayout) {
    showAnd("lower case name", "KC", 0, 4, [](RenameX* d) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->windowTitle(), "Rename");
        EXPECT_EQ(d->size(), QSize(247, 65));
        EXPECT_EQ(d->EditF->geometry(), QRect(60, 6, 126, 27));
        EXPECT_EQ(d->PushButton1->geometry(), QRect(39, 40, 69, 18));
        EXPECT_EQ(d->PushButton2->geometry(), QRect(143, 40, 69, 18));
        EXPECT_EQ(d->PushButton1->text(), "Cancel");
        EXPECT_EQ(d->PushButton2->text(), "OK");
        EXPECT_TRUE(d->PushButton2->isDefault());
        EXPECT_EQ(d->EditF->text(), "lower case name");  // set under the echo guard: not rewritten
        EXPECT_FALSE(d->EditF->SendName);
        d->PushButton1->click();
    });
    EXPECT_EQ(A____A::RenTxTType, "KC");
    EXPECT_EQ(A____A::RenTxTNo, 4);
    EXPECT_EQ(A____A::RenTxTBn, 0);
    EXPECT_FALSE(A____A::GONOT);
    EXPECT_EQ(RenameX::existing(), nullptr);
}

TEST_F(RenameBench, OkRewritesTheNameBytesOfABankPresetAndItsListRow) {
    struct Case {
        std::string text;
        std::string name;
        std::string codes;
    };
    const std::vector<Case> cases = {
        {"ab", "AB    ", std::string("\x0C\x0D\0\0\0\0", 6)},
        {"ROCKSTAR1", "ROCKST", Vorn_Functions::KCRename("ROCKST")},
        {"a,b", "A B   ", std::string("\x0C\0\x0D\0\0\0", 6)},
        {"", "      ", std::string(6, '\0')},
        {"LOADED" + std::string(44, ' '), "LOADED", Vorn_Functions::KCRename("LOADED")},
    };
    for (int bank = 0; bank < 2; ++bank) {
        for (const Case& c : cases) {
            const std::string before = packedPreset(5, "OLDNAM");
            ProgRef& rec = A____A::VORN_PRG[bank][12];
            rec->Data = before;
            rec->Name = "OLDNAM";
            view.cells.clear();
            A____A::Cur_PBN = bank;
            showAnd("OLDNAM", "KC", bank, 12, [&](RenameX* d) {
                const bool g = A____A::GONOT;
                A____A::GONOT = true;  // the field's rewrite is its own business
                d->EditF->setText(q(c.text));
                A____A::GONOT = g;
                d->PushButton2->click();
            });
            const std::string block = VORN_Code_Module::UnPackVorn(rec->Data);
            std::string expected = VORN_Code_Module::UnPackVorn(before);
            expected.replace(32, 6, c.codes);
            EXPECT_EQ(block, expected) << "only bytes 32 to 37 change: " << c.text;
            EXPECT_EQ(rec->Name, c.name) << c.text;
            EXPECT_EQ((view.cells[{12, 1}]), c.name) << c.text;
            EXPECT_EQ(view.curPName, "") << "the current preset's name text is not touched";
        }
    }
    EXPECT_TRUE(sent.empty()) << "a bank rename sends nothing";
}

TEST_F(RenameBench, CancelAndRecordsWithoutAPresetLeaveEverythingAsItWas) {
    ProgRef& rec = A____A::VORN_PRG[0][3];
    rec->Data = packedPreset(2, "KEEP");
    rec->Name = "KEEP";
    showAnd("KEEP", "KC", 0, 3, [](RenameX* d) {
        const bool g = A____A::GONOT;
        A____A::GONOT = true;
        d->EditF->setText("OTHER");
        A____A::GONOT = g;
        d->PushButton1->click();
    });
    EXPECT_EQ(rec->Data, packedPreset(2, "KEEP"));
    EXPECT_EQ(rec->Name, "KEEP");
    EXPECT_TRUE(view.cells.empty());

    rec->Data = "short";
    showAnd("KEEP", "KC", 0, 3, [](RenameX* d) { d->PushButton2->click(); });
    EXPECT_EQ(rec->Data, "short");
    EXPECT_EQ(rec->Name, "KEEP");
    EXPECT_TRUE(view.cells.empty());

    A____A::VORN_SEQ[0][3]->Name = "K1 S2 90 bpm";
    showAnd("K1 S2 90 bpm", "SEQ", 0, 3, [](RenameX* d) { d->PushButton2->click(); });
    EXPECT_EQ(A____A::VORN_SEQ[0][3]->Name, "K1 S2 90 bpm");
    EXPECT_TRUE(view.cells.empty());
    EXPECT_EQ(view.curPName, "");
    EXPECT_TRUE(sent.empty());
}

TEST_F(RenameBench, OkKeepsATypedDrumBeatNameInItsRecordOnly) {
    struct Case {
        const char* what;
        int bank, number;
        bool ok;
        bool hadRecord;
        std::string name;  // of record (bank, number) afterwards
    };
    const Case cases[] = {
        {"user", 0, 12, true, true, "NEW-1"},
        {"factory", 1, 12, true, true, "NEW-1"},
        {"cancelled", 0, 12, false, true, "K1 S2 90 bpm"},
        {"no record yet", 0, 40, true, false, "NEW-1"},
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 2; ++b) {
            A____A::VORN_SEQ[b][12]->Name = "K1 S2 90 bpm";
            A____A::VORN_SEQ[b][12]->Data = std::string(51, '\x05');
        }
        A____A::VORN_SEQ[0][40] = c.hadRecord ? newSeq() : nullptr;
        showAnd("K1 S2 90 bpm", "SEQ", c.bank, c.number, [&](RenameX* d) {
            d->EditF->setText("new-1");  // typed: rewritten to the unit's name code
            (c.ok ? d->PushButton2 : d->PushButton1)->click();
        });
        const SeqRef& rec = A____A::VORN_SEQ[c.bank][c.number];
        ASSERT_TRUE(rec) << c.what;
        EXPECT_EQ(rec->Name, c.name) << c.what;
        EXPECT_EQ(A____A::VORN_SEQ[1 - c.bank][12]->Name, "K1 S2 90 bpm") << c.what;
        if (c.hadRecord) {
            EXPECT_EQ(A____A::VORN_SEQ[c.bank][12]->Data, std::string(51, '\x05')) << c.what;
        }
    }
    // A number outside the bank names no record.
    showAnd("X", "SEQ", 0, 100, [](RenameX* d) { d->PushButton2->click(); });
    EXPECT_FALSE(A____A::VORN_SEQ[0][100]);
    EXPECT_TRUE(view.cells.empty()) << "the main window's list is not touched";
    EXPECT_TRUE(sent.empty()) << "the unit keeps no drum beat names";
}

TEST_F(RenameBench, LibraryListTakesInputAgainWhateverEndsTheDialog) {
    Vorn_Lib_Module::LIB_SIZE[2] = 3;
    for (int i = 0; i < 3; ++i) {
        Vorn_Lib_Module::VORN_LIB[2][i] = newProg();
        Vorn_Lib_Module::VORN_LIB[2][i]->Data = packedPreset(i, "LIB");
        Vorn_Lib_Module::VORN_LIB[2][i]->Name = "LIB";
    }
    A____A::Cur_Cat = 2;
    const std::vector<std::pair<const char*, std::function<void(RenameX*)>>> endings = {
        {"OK", [](RenameX* d) { d->PushButton2->click(); }},
        {"Cancel", [](RenameX* d) { d->PushButton1->click(); }},
        {"close box", [](RenameX* d) { d->close(); }},
        {"Escape", [](RenameX* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& ending : endings) {
        const char* how = ending.first;
        const auto& end = ending.second;
        library.enabled = false;  // the caller disables the list before opening
        library.selectedName = "unchanged";
        showAnd("LIB", "LBP", 0, 1, [&](RenameX* d) {
            const bool g = A____A::GONOT;
            A____A::GONOT = true;
            d->EditF->setText("JAZZ");
            A____A::GONOT = g;
            end(d);
        });
        EXPECT_TRUE(library.enabled) << how;
        EXPECT_EQ(RenameX::existing(), nullptr) << how;
        if (std::string(how) == "OK") {
            EXPECT_EQ(library.selectedName, "JAZZ  ");
            EXPECT_EQ(Vorn_Lib_Module::VORN_LIB[2][1]->Name, "JAZZ  ");
            EXPECT_EQ(VORN_Code_Module::UnPackVorn(Vorn_Lib_Module::VORN_LIB[2][1]->Data).substr(32, 6),
                      Vorn_Functions::KCRename("JAZZ  "));
        } else {
            EXPECT_EQ(library.selectedName, "unchanged") << how;
        }
    }
    EXPECT_EQ(Vorn_Lib_Module::VORN_LIB[2][0]->Name, "LIB");
    EXPECT_EQ(Vorn_Lib_Module::VORN_LIB[2][2]->Name, "LIB");
}

TEST_F(RenameBench, EditSendsTheNameAsTypedAndShowsItWhenTheDialogCloses) {
    A____A::GPVal.fill(0);
    showAnd("OLDNAM", "EDIT", 0, 0, [&](RenameX* d) {
        EXPECT_TRUE(d->EditF->SendName);
        d->EditF->selectAll();
        QTest::keyClicks(d->EditF, "r");
        QTest::keyClicks(d->EditF, "x");
        d->PushButton1->click();  // Cancel does not take back what the unit got
    });
    clock.advance(1000);
    // Each change sends parameters 32 to 37; the last one carries R X.
    ASSERT_GE(sent.size(), 6u);
    std::vector<std::string> last(sent.end() - 6, sent.end());
    const std::string codes = Vorn_Functions::KCRename("RX    ");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(last[i], UnitMsg::ParamChange(0, 32 + i, static_cast<unsigned char>(codes[i]))) << i;
    EXPECT_EQ(A____A::GPVal[32], 12 + ('R' - 'A'));
    EXPECT_EQ(A____A::GPVal[33], 12 + ('X' - 'A'));
    EXPECT_EQ(view.curPName, "RX");
}

// ---- The name field both dialogs hold -------------------------------------

TEST_F(BankBench, NameFieldRewritesEveryChangeThroughTheNameCode) {
    struct Case {
        QString typed;
        QString shown;
    };
    KCRenEdit field;
    int done = 0;
    QObject::connect(&field, &KCRenEdit::DoneTyping, [&] { ++done; });
    for (const Case& c : {Case{"a", "A"}, Case{"abc-9", "ABC-9"}, Case{"Rock ,1.", "ROCK  "},
                          Case{"0123456789", "012345"}, Case{QString::fromUtf8("\xE2\x82\xAC" "x"), " X"}}) {
        done = 0;
        field.clear();
        field.insert(c.typed);  // typed or pasted: one change
        EXPECT_EQ(field.text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(field.cursorPosition(), c.shown.size()) << c.typed.toStdString();
        EXPECT_GE(done, 1);
    }
    A____A::GONOT = true;
    field.setText("lower");
    A____A::GONOT = false;
    EXPECT_EQ(field.text(), "lower") << "a text set under the echo guard stays as set";
    EXPECT_TRUE(sent.empty()) << "SendName is off";

    // With SendName on, emptying the field puts six blanks into the unit.
    field.SendName = true;
    field.clear();
    clock.advance(100);
    ASSERT_EQ(sent.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sent[i], UnitMsg::ParamChange(0, 32 + i, 0)) << i;
}
