/*
 * Checks what UnitWrites sends to the unit and what each call leaves behind in the program. A test
 * sets up selection or pending requests, makes the call, moves a hand-driven clock where a delayed
 * message is due, then reads the sent bytes and after them UnitData, Selection, PendingRequests
 * and the recorded displays. Edit sends fill the edit buffer and serve a waiting write or copy
 * request. Writes select a slot, send its dump and update the User bank, and data of the wrong
 * length is refused before anything is sent.
 */
#include "core/Clipboards.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "midi/EchoGuard.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitWrites.h"

#include "Dumps.h"
#include "ViewTest.h"

namespace {

// The manual clock replaces the real scheduler, so a delayed dump leaves only when a test advances
// time. Fresh records go into slots 0 to 99 of each bank, so a name or data found there later
// comes from the test itself.
class Writes : public ViewTest {
protected:
    Transport::ManualClock clock;
    void SetUp() override {
        ViewTest::SetUp();
        Transport::setScheduler(&clock);
        for (const Bank b : UnitData::kBanks)
            for (int s = 0; s < 100; ++s) {
                UnitData::storePreset(b, s, newPresetRecord());
                UnitData::storeDrumBeat(b, s, newDrumBeatRecord());
            }
    }
    // The default codes spell abcdef: letters count up from 0C for a, whatever their case.
    static std::string packedPreset(const std::string& nameCodes = H("0C 0D 0E 0F 10 11")) {
        return Packing::pack(dumps::presetBlock(7, nameCodes));
    }
    // The 51-byte record of a stored drum beat (second byte 03).
    static std::string storedDrumRecord(int tempo) {
        // Offset 7 is the last byte of the eight-byte head and offset 8 the message code, so a
        // record is 00 03 followed by 49 data bytes.
        return dumps::drum(0x03, dumps::drumBlock(0x03, tempo)).substr(7, 51);
    }
};

const std::string kHead = "F0 00 01 05 01 00 02 00";

}  // namespace

TEST_F(Writes, EditPresetIsSentAndEchoed) {
    auto prog = newPresetRecord();
    // Code 1D is 0C + 17, the letter R. The record's own name differs on purpose, to show which of
    // the two is displayed.
    prog->Data = packedPreset(H("1D 1E 1F 00 00 00"));  // "RST   "
    prog->Name = "Library name";
    Selection::selectPreset(3);
    PendingRequests::requestWrite(PendingWrite::Preset);  // the Write command with no unit connected
    UnitWrites::sendEditPreset(prog);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string& m = sink.sent[0];
    // 85 bytes are 8 of head, 2 of code, 74 of packed preset and the closing F7.
    ASSERT_EQ(m.size(), 85u);
    EXPECT_EQ(Hex(m.substr(0, 10)), kHead + " 0B 02");
    EXPECT_EQ(m.substr(10, 74), prog->Data);
    ASSERT_TRUE(UnitData::editBufferPreset());
    // The edit buffer gets a record of its own, so the library's record keeps its name.
    EXPECT_NE(UnitData::editBufferPreset(), prog);
    EXPECT_EQ(UnitData::editBufferPreset()->Name, "RST   ");
    EXPECT_EQ(view.curPName, "RST   ");
    EXPECT_EQ(view.curPNo, "U-03");
    // The echo serves the waiting Write command: the dialog opens with the decoded name, and the
    // packed data is kept for the write.
    EXPECT_EQ(write.presetOpens, std::vector<std::string>{"RST   "});
    EXPECT_EQ(PendingRequests::writeData(), prog->Data);
    EXPECT_FALSE(EchoGuard::isSet());
    EXPECT_EQ(sink.sent.size(), 1u);  // the display sends nothing back
}

TEST_F(Writes, EditPresetWithBrokenDataKeepsTheRecordGiven) {
    auto prog = newPresetRecord();
    prog->Data = "short";
    prog->Name = "N";
    PendingRequests::requestPresetCopy();
    UnitWrites::sendEditPreset(prog);
    ASSERT_EQ(sink.sent.size(), 1u);
    // 8 + 2 + 5 + 1 = 16, with the five characters of "short" in place of the packed preset.
    EXPECT_EQ(sink.sent[0].size(), 16u);  // sent as built
    EXPECT_EQ(UnitData::editBufferPreset()->Data, "short");
    EXPECT_EQ(UnitData::editBufferPreset()->Name, "N");
    // Data that cannot be decoded does not use up the copy request; it stays waiting.
    EXPECT_TRUE(PendingRequests::presetCopyRequested());
    EXPECT_TRUE(view.log.empty());
}

TEST_F(Writes, EditDrumOfATemplate) {
    auto drumTemplate = newDrumBeatRecord();
    drumTemplate->Data = storedDrumRecord(133);
    drumTemplate->Name = "My template";
    PendingRequests::requestDrumBeatCopy();
    UnitWrites::sendEditDrumBeat(drumTemplate);
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string& m = sink.sent[0];
    ASSERT_EQ(m.size(), 59u);
    EXPECT_EQ(Hex(m.substr(0, 9)), kHead + " 0D");
    // The template's first two bytes are left out because the message carries its own code, 0D
    // instead of 03. The echoed record therefore starts 00 0D.
    EXPECT_EQ(m.substr(9, 49), drumTemplate->Data.substr(2));
    ASSERT_TRUE(UnitData::editBufferDrumBeat());
    EXPECT_EQ(Hex(UnitData::editBufferDrumBeat()->Data.substr(0, 2)), "00 0D");
    EXPECT_NE(UnitData::editBufferDrumBeat()->Name, "My template");
    EXPECT_NE(UnitData::editBufferDrumBeat()->Name.find("133 bpm"), std::string::npos);
    EXPECT_EQ(DrumBeat::current().values[8], 133);
    EXPECT_EQ(Clipboards::drumBeat(), UnitData::editBufferDrumBeat());
    EXPECT_FALSE(EchoGuard::isSet());
}

TEST_F(Writes, WritePresetNamesAndPaces) {
    // Starting from another slot makes the later check for 7 show that the write moved the
    // selection.
    Selection::selectPreset(0);
    UnitWrites::writePreset(packedPreset(), 7, "ab");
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
    const std::string block = Packing::unpack(dump.substr(10, 74));
    // Two letters replace all six name codes; the rest become 00, so nothing of the old abcdef
    // remains.
    EXPECT_EQ(Hex(block.substr(32, 6)), "0C 0D 00 00 00 00");
    std::string want = dumps::presetBlock(7);
    want.replace(32, 6, H("0C 0D 00 00 00 00"));
    EXPECT_EQ(block, want);  // nothing else changed
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Data, dump.substr(10, 74));
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Name, "ab");
    EXPECT_EQ(view.grid[7], "ab");
    EXPECT_EQ(Selection::currentPreset(), 7);
}

// Only six codes fit, so abcdefgh is cut to abcdef in the dump while the bank keeps the full name.
// A character without a code, such as the exclamation mark, is sent as 00.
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
        UnitWrites::writePreset(packedPreset(), 5, c.name);
        // Lets this case's dump leave before the next case clears the sink; otherwise it would be
        // counted there.
        clock.advance(400);
        ASSERT_EQ(sink.sent.size(), 2u) << c.name;
        const std::string block = Packing::unpack(sink.sent[1].substr(10, 74));
        EXPECT_EQ(Hex(block.substr(32, 6)), c.codes) << c.name;
        EXPECT_EQ(UnitData::presetBanks()[Bank::User][5]->Name, c.name);
    }
}

TEST_F(Writes, WritePresetLeavesOtherListsAlone) {
    Selection::showPresetBank(Bank::Factory);
    UnitWrites::writePreset(packedPreset(), 9, "fact");
    Selection::showPresetBank(Bank::User);
    view.catVisible = true;
    UnitWrites::writePreset(packedPreset(), 10, "lib");
    EXPECT_TRUE(view.grid.empty());
    // The selection follows the write even when the grid is not redrawn.
    EXPECT_EQ(Selection::currentPreset(), 10);
    EXPECT_EQ(Selection::shownPresetBank(), Bank::User);
    // The clock never moves in this test, so the bank is updated at once, without waiting for the
    // dump.
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][9]->Name, "fact");
}

TEST_F(Writes, WritePresetRefusesBrokenData) {
    UnitData::updatePreset(Bank::User, 4, packedPreset(), "keep");
    // 74 is the accepted length; these are empty data and its two neighbours.
    for (std::size_t len : {0u, 73u, 75u}) {
        UnitWrites::writePreset(std::string(len, '\x01'), 4, "new");
        // Goes well past the 400 ms delay, so a dump wrongly scheduled would show up in the sink.
        clock.advance(1000);
    }
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][4]->Name, "keep");
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][4]->Data, packedPreset());
    ASSERT_EQ(view.status.size(), 3u);
    EXPECT_EQ(view.status[0], "U-04 not written: its preset data is damaged");
}

TEST_F(Writes, WriteDrumSendsBothAtOnce) {
    const std::string record = storedDrumRecord(99);
    UnitWrites::writeDrumBeat(record, 12, "Beat");
    ASSERT_EQ(sink.sent.size(), 2u);  // no gap between them
    EXPECT_EQ(Hex(sink.sent[0]), kHead + " 08 0C F7");
    ASSERT_EQ(sink.sent[1].size(), 59u);
    EXPECT_EQ(Hex(sink.sent[1].substr(0, 9)), kHead + " 03");
    EXPECT_EQ(sink.sent[1].substr(9, 49), record.substr(2));
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][12]->Data, record);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][12]->Name, "Beat");
    EXPECT_EQ(drumBeatDisplay.grid[12], "Beat");
    EXPECT_EQ(Selection::currentDrumBeatNumber(), 12);
    // With the Factory bank shown, the write to User slot 13 leaves the grid alone but still moves
    // the current number.
    Selection::showDrumBeatBank(Bank::Factory);
    UnitWrites::writeDrumBeat(record, 13, "Other");
    EXPECT_EQ(drumBeatDisplay.grid.count(13), 0u);
    EXPECT_EQ(Selection::currentDrumBeatNumber(), 13);
}

TEST_F(Writes, WriteDrumRefusesBrokenData) {
    const std::string record = storedDrumRecord(99);
    UnitData::updateDrumBeat(Bank::User, 6, record, "keep");
    // A record has 51 bytes, so one less and one more are both refused.
    for (std::size_t len : {0u, 50u, 52u}) UnitWrites::writeDrumBeat(std::string(len, '\x01'), 6, "new");
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][6]->Data, record);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][6]->Name, "keep");
    EXPECT_TRUE(drumBeatDisplay.grid.empty());
    ASSERT_EQ(view.status.size(), 3u);
    EXPECT_EQ(view.status[0], "Drum beat 06 not written: its data is damaged");
}

TEST_F(Writes, WritePendingItemByKind) {
    UnitWrites::writePendingItem(3, "none");
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);

    PendingRequests::requestWrite(PendingWrite::Preset);
    PendingRequests::keepWriteData(packedPreset());
    UnitWrites::writePendingItem(3, "Pre");
    clock.advance(400);
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][3]->Name, "Pre");
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);

    PendingRequests::requestWrite(PendingWrite::DrumBeat);
    PendingRequests::keepWriteData(storedDrumRecord(80));
    UnitWrites::writePendingItem(4, "Drm");
    // Two more messages without advancing the clock, as a drum beat's dump does not wait.
    EXPECT_EQ(sink.sent.size(), 4u);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::User][4]->Data, PendingRequests::writeData());
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);

    // Broken pending data never lands in the bank.
    PendingRequests::requestWrite(PendingWrite::Preset);
    // The refused write still clears the request, so the damaged data is not tried again.
    PendingRequests::keepWriteData("bad");
    UnitWrites::writePendingItem(3, "X");
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][3]->Name, "Pre");
    EXPECT_EQ(PendingRequests::pendingWrite(), PendingWrite::None);
}
