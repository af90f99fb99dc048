#include "protocol/Vorn_Functions.h"
#include "protocol/ZZZZZQt.h"

#include "Dumps.h"
#include "ViewTest.h"

namespace {

class Writes : public ViewTest {
protected:
    Transport::ManualClock clock;
    void SetUp() override {
        ViewTest::SetUp();
        Transport::setScheduler(&clock);
        for (int b = 0; b < 2; ++b)
            for (int s = 0; s < 100; ++s) {
                A____A::VORN_PRG[b][s] = newProg();
                A____A::VORN_SEQ[b][s] = newSeq();
            }
    }
    static std::string packedPreset(const std::string& nameCodes = H("0C 0D 0E 0F 10 11")) {
        return VORN_Code_Module::PackVorn(dumps::presetBlock(7, nameCodes));
    }
    // The 51-byte record of a stored drum beat (second byte 03).
    static std::string storedDrumRecord(int tempo) {
        return dumps::drum(0x03, dumps::drumBlock(0x03, tempo)).substr(7, 51);
    }
};

const std::string kHead = "F0 00 01 05 01 00 02 00";

}  // namespace

TEST_F(Writes, EditPresetIsSentAndEchoed) {
    auto prog = newProg();
    prog->Data = packedPreset(H("1D 1E 1F 00 00 00"));  // "RST   "
    prog->Name = "Library name";
    A____A::Cur_PST = 3;
    A____A::WRTYPE = 2;  // the Write command with no unit connected
    ZZZZZ::Send_Edit_Preset(prog);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string& m = sink.sent[0];
    ASSERT_EQ(m.size(), 85u);
    EXPECT_EQ(Hex(m.substr(0, 10)), kHead + " 0B 02");
    EXPECT_EQ(m.substr(10, 74), prog->Data);
    EXPECT_EQ(A____A::minm, m);  // the echo runs without the dispatcher
    ASSERT_TRUE(A____A::VORN_PED);
    EXPECT_NE(A____A::VORN_PED, prog);
    EXPECT_EQ(A____A::VORN_PED->Name, "RST   ");
    EXPECT_EQ(view.curPName, "RST   ");
    EXPECT_EQ(view.curPNo, "U-03");
    EXPECT_EQ(write.presetOpens, std::vector<std::string>{"RST   "});
    EXPECT_EQ(A____A::WriteStr, prog->Data);
    EXPECT_FALSE(A____A::GONOT);
    EXPECT_EQ(sink.sent.size(), 1u);  // the display sends nothing back
}

TEST_F(Writes, EditPresetWithBrokenDataKeepsTheRecordGiven) {
    auto prog = newProg();
    prog->Data = "short";
    prog->Name = "N";
    A____A::COPY_PRG_ON = true;
    ZZZZZ::Send_Edit_Preset(prog);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].size(), 16u);  // sent as built
    EXPECT_EQ(A____A::VORN_PED->Data, "short");
    EXPECT_EQ(A____A::VORN_PED->Name, "N");
    EXPECT_TRUE(A____A::COPY_PRG_ON);
    EXPECT_TRUE(view.log.empty());
}

TEST_F(Writes, EditDrumOfATemplate) {
    auto tpl = newSeq();
    tpl->Data = storedDrumRecord(133);
    tpl->Name = "My template";
    A____A::COPY_SEQ_ON = true;
    ZZZZZ::Send_Edit_Drum(tpl);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string& m = sink.sent[0];
    ASSERT_EQ(m.size(), 59u);
    EXPECT_EQ(Hex(m.substr(0, 9)), kHead + " 0D");
    EXPECT_EQ(m.substr(9, 49), tpl->Data.substr(2));
    ASSERT_TRUE(A____A::VORN_SED);
    EXPECT_EQ(Hex(A____A::VORN_SED->Data.substr(0, 2)), "00 0D");
    EXPECT_NE(A____A::VORN_SED->Name, "My template");
    EXPECT_NE(A____A::VORN_SED->Name.find("133 bpm"), std::string::npos);
    EXPECT_EQ(A____A::GSVal[8], 133);
    EXPECT_EQ(A____A::COPY_SEQ, A____A::VORN_SED);
    EXPECT_TRUE(A____A::minm.empty());
    EXPECT_FALSE(A____A::GONOT);
}

TEST_F(Writes, WritePresetNamesAndPaces) {
    A____A::Cur_PST = 0;
    ZZZZZ::Send_Write_Preset(packedPreset(), 7, "ab");
    // The select leaves at once; the dump waits 0.4 s behind it.
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Hex(sink.sent[0]), kHead + " 09 01 07 F7");
    clock.advance(399);
    EXPECT_EQ(sink.sent.size(), 1u);
    clock.advance(1);
    ASSERT_EQ(sink.sent.size(), 2u);
    const std::string& dump = sink.sent[1];
    ASSERT_EQ(dump.size(), 85u);
    EXPECT_EQ(Hex(dump.substr(0, 10)), kHead + " 02 02");
    const std::string block = VORN_Code_Module::UnPackVorn(dump.substr(10, 74));
    EXPECT_EQ(Hex(block.substr(32, 6)), "0C 0D 00 00 00 00");
    std::string want = dumps::presetBlock(7);
    want.replace(32, 6, H("0C 0D 00 00 00 00"));
    EXPECT_EQ(block, want);  // nothing else changed
    EXPECT_EQ(A____A::VORN_PRG[0][7]->Data, dump.substr(10, 74));
    EXPECT_EQ(A____A::VORN_PRG[0][7]->Name, "ab");
    EXPECT_EQ(view.grid[7], "ab");
    EXPECT_EQ(A____A::Cur_PST, 7);
}

TEST_F(Writes, WritePresetNameLengths) {
    struct Case {
        std::string name, codes;
    } cases[] = {
        {"abcdefgh", "0C 0D 0E 0F 10 11"},
        {"", "00 00 00 00 00 00"},
        {"x!", "23 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        sink.sent.clear();
        ZZZZZ::Send_Write_Preset(packedPreset(), 5, c.name);
        clock.advance(400);
        ASSERT_EQ(sink.sent.size(), 2u) << c.name;
        const std::string block = VORN_Code_Module::UnPackVorn(sink.sent[1].substr(10, 74));
        EXPECT_EQ(Hex(block.substr(32, 6)), c.codes) << c.name;
        EXPECT_EQ(A____A::VORN_PRG[0][5]->Name, c.name);
    }
}

TEST_F(Writes, WritePresetLeavesOtherListsAlone) {
    A____A::Cur_PBN = 1;
    ZZZZZ::Send_Write_Preset(packedPreset(), 9, "fact");
    A____A::Cur_PBN = 0;
    view.catVisible = true;
    ZZZZZ::Send_Write_Preset(packedPreset(), 10, "lib");
    EXPECT_TRUE(view.grid.empty());
    EXPECT_EQ(A____A::Cur_PST, 10);
    EXPECT_EQ(A____A::Cur_PBN, 0);
    EXPECT_EQ(A____A::VORN_PRG[0][9]->Name, "fact");
}

TEST_F(Writes, WritePresetRefusesBrokenData) {
    A____A::VORN_PRG[0][4]->Data = packedPreset();
    A____A::VORN_PRG[0][4]->Name = "keep";
    for (std::size_t len : {0u, 73u, 75u}) {
        ZZZZZ::Send_Write_Preset(std::string(len, '\x01'), 4, "new");
        clock.advance(1000);
    }
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(A____A::VORN_PRG[0][4]->Name, "keep");
    EXPECT_EQ(A____A::VORN_PRG[0][4]->Data, packedPreset());
    ASSERT_EQ(view.status.size(), 3u);
    EXPECT_EQ(view.status[0], "U-04 not written: its preset data is damaged");
}

TEST_F(Writes, WriteDrumSendsBothAtOnce) {
    const std::string record = storedDrumRecord(99);
    ZZZZZ::Send_Write_Drum(record, 12, "Beat");
    ASSERT_EQ(sink.sent.size(), 2u);  // no gap between them
    EXPECT_EQ(Hex(sink.sent[0]), kHead + " 08 0C F7");
    ASSERT_EQ(sink.sent[1].size(), 59u);
    EXPECT_EQ(Hex(sink.sent[1].substr(0, 9)), kHead + " 03");
    EXPECT_EQ(sink.sent[1].substr(9, 49), record.substr(2));
    EXPECT_EQ(A____A::VORN_SEQ[0][12]->Data, record);
    EXPECT_EQ(A____A::VORN_SEQ[0][12]->Name, "Beat");
    EXPECT_EQ(seq.grid[12], "Beat");
    EXPECT_EQ(A____A::Cur_SEQ, 12);
    A____A::Cur_SBN = 1;
    ZZZZZ::Send_Write_Drum(record, 13, "Other");
    EXPECT_EQ(seq.grid.count(13), 0u);
    EXPECT_EQ(A____A::Cur_SEQ, 13);
}

TEST_F(Writes, WriteDrumRefusesBrokenData) {
    const std::string record = storedDrumRecord(99);
    A____A::VORN_SEQ[0][6]->Data = record;
    A____A::VORN_SEQ[0][6]->Name = "keep";
    for (std::size_t len : {0u, 50u, 52u}) ZZZZZ::Send_Write_Drum(std::string(len, '\x01'), 6, "new");
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(A____A::VORN_SEQ[0][6]->Data, record);
    EXPECT_EQ(A____A::VORN_SEQ[0][6]->Name, "keep");
    EXPECT_TRUE(seq.grid.empty());
    ASSERT_EQ(view.status.size(), 3u);
    EXPECT_EQ(view.status[0], "Drum beat 06 not written: its data is damaged");
}

TEST_F(Writes, WriteToVornByPendingKind) {
    ZZZZZ::WRITE_TO_VORN(3, "none");
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(A____A::WRTYPE, 0);

    A____A::WRTYPE = 2;
    A____A::WriteStr = packedPreset();
    ZZZZZ::WRITE_TO_VORN(3, "Pre");
    clock.advance(400);
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(A____A::VORN_PRG[0][3]->Name, "Pre");
    EXPECT_EQ(A____A::WRTYPE, 0);

    A____A::WRTYPE = 3;
    A____A::WriteStr = storedDrumRecord(80);
    ZZZZZ::WRITE_TO_VORN(4, "Drm");
    EXPECT_EQ(sink.sent.size(), 4u);
    EXPECT_EQ(A____A::VORN_SEQ[0][4]->Data, A____A::WriteStr);
    EXPECT_EQ(A____A::WRTYPE, 0);

    // Broken pending data never lands in the bank.
    A____A::WRTYPE = 2;
    A____A::WriteStr = "bad";
    ZZZZZ::WRITE_TO_VORN(3, "X");
    EXPECT_EQ(A____A::VORN_PRG[0][3]->Name, "Pre");
    EXPECT_EQ(A____A::WRTYPE, 0);
}
