// The protocol against the in-process unit emulator: what the program sends
// reaches the emulator through the transport, what it answers comes back
// through the SysEx assembly into the receive dispatcher.
#include "core/CurrentValues.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitWrites.h"

#include "Unit.h"
#include "ViewTest.h"

namespace {

// Joins the program's output to the emulator and notes when each message left. Both pointers start
// as null and must be set before the first message, because deliver uses them unchecked.
struct UnitSink : Transport::Sink {
    unitsim::Unit* unit = nullptr;
    Transport::ManualClock* clock = nullptr;
    std::vector<std::pair<int64_t, std::string>> sent;  // time in ms, message
    void deliver(const std::string& m) override {
        sent.emplace_back(clock->nowMs(), m);
        unit->receive(m);
    }
};

// Closes the loop between program and emulator. Messages go through the sink into the unit, and
// the unit's answers are fed to MidiInput in chunks. Time is a manual clock, so delays cost no
// real time and nothing moves until a test calls settle.
class WithUnit : public ViewTest {
protected:
    unitsim::Unit unit{7};
    Transport::ManualClock clock;
    UnitSink toUnit;

    void SetUp() override {
        ViewTest::SetUp();
        toUnit.unit = &unit;
        toUnit.clock = &clock;
        Transport::setSink(&toUnit);
        Transport::setScheduler(&clock);
        unit.setOutput([](const std::string& chunk) { MidiInput::receiveChunk(chunk); });
        // Puts a record into each of the User slots 0 to 99; the write test later reads slot 7
        // through its pointer.
        for (int s = 0; s < 100; ++s) UnitData::storePreset(Bank::User, s, newPresetRecord());
    }
    // Lets the clock run and hands over everything the unit has answered.
    void settle(int64_t ms = 1000) {
        // The clock goes first: it lets delayed sends reach the unit, and the flush then delivers
        // the answers to them too.
        clock.advance(ms);
        unit.flush();
    }
};

}  // namespace

TEST_F(WithUnit, EditBufferRequestReachesTheView) {
    Selection::selectPreset(4);
    UnitCodes::requestDump(10, 4, 0);
    EXPECT_FALSE(UnitData::editBufferPreset());  // never answered from inside the send
    settle();
    const std::string block = unit.editPreset();
    ASSERT_EQ(block.size(), 64u);
    ASSERT_TRUE(UnitData::editBufferPreset());
    // The expected name comes from the emulator's own decoder, so the program's decoding is not
    // compared with itself.
    const std::string name = unitsim::decodeName(block.substr(32, 6));
    EXPECT_EQ(UnitData::editBufferPreset()->Name, name);
    EXPECT_EQ(view.curPName, name);
    EXPECT_EQ(view.curPNo, "U-04");
    for (int i = 0; i < 64; ++i) EXPECT_EQ(CurrentValues::presetValues()[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(view.parC[0].value, static_cast<unsigned char>(block[0]));
    EXPECT_EQ(view.parC[22].value, static_cast<unsigned char>(block[22]));
    EXPECT_EQ(toUnit.sent.size(), 1u);  // nothing echoed back
}

TEST_F(WithUnit, GlobalsAndDrumBeatArrive) {
    UnitCodes::requestDump(14, 0, 0);
    UnitCodes::requestDump(12, 0, 0);
    settle();
    const std::string g = unit.globals();
    for (int i = 0; i <= 12; ++i) EXPECT_EQ(CurrentValues::globalValues()[i], static_cast<unsigned char>(g[i])) << i;
    const std::string d = unit.editDrum();
    ASSERT_EQ(d.size(), 44u);
    // Starts at 1 because entry 0 does not hold the block's first byte; it has 0x0D, the command
    // byte of an edit-buffer drum dump.
    for (int i = 1; i < 44; ++i) EXPECT_EQ(DrumBeat::current().values[i], static_cast<unsigned char>(d[i])) << i;
    EXPECT_EQ(DrumBeat::current().values[0], 0x0D);
}

TEST_F(WithUnit, WriteOfPreset7LandsInUserSlot7) {
    // The preset to write: the unit's edit buffer, fetched first.
    UnitCodes::requestDump(10, 0, 0);
    settle();
    ASSERT_TRUE(UnitData::editBufferPreset());
    // Drops the fetch request so that only the messages of the write are counted.
    toUnit.sent.clear();
    const int64_t start = clock.nowMs();

    UnitWrites::writePreset(UnitData::editBufferPreset()->Data, 7, "ab(1)x");
    settle();

    ASSERT_EQ(toUnit.sent.size(), 2u);
    EXPECT_EQ(toUnit.sent[0].second.substr(8), std::string("\x09\x01\x07\xF7", 4));
    EXPECT_EQ(toUnit.sent[0].first, start);
    // The select and the dump must be at least 400 ms apart. The one second in settle covers this
    // wait; a much longer delay would need a longer settle.
    EXPECT_GE(toUnit.sent[1].first - toUnit.sent[0].first, 400);
    EXPECT_EQ(unit.writes(), 1);
    EXPECT_EQ(unit.presetName(unitsim::User, 7), "AB(1)X");
    std::string want = unit.editPreset();
    // The name fills bytes 32 to 37 and is meant to differ, so the block is compared on either
    // side of it.
    EXPECT_EQ(unit.preset(unitsim::User, 7).substr(0, 32), want.substr(0, 32));
    EXPECT_EQ(unit.preset(unitsim::User, 7).substr(38), want.substr(38));
    // The program keeps the name as typed, while the unit has it in capitals because its code has
    // no small letters.
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][7]->Name, "ab(1)x");
    EXPECT_TRUE(unit.ignored().empty());
}

// Both values cross as two nibbles and must be joined again: 180 is 0xB4 and travels as 04 0B.
TEST_F(WithUnit, ParameterChangeReachesTheUnit) {
    ParameterChange::sendPresetParameter(12, 77);
    ParameterChange::sendGlobalSetting(11, 180);
    settle();
    EXPECT_EQ(static_cast<unsigned char>(unit.editPreset()[12]), 77);
    EXPECT_EQ(static_cast<unsigned char>(unit.globals()[11]), 180);
    EXPECT_TRUE(unit.ignored().empty());
}

TEST_F(WithUnit, SplitRepliesAmongStrayMessagesStillArrive) {
    unit.faults.splitChunks = 5;
    unit.faults.strayMessages = true;
    UnitCodes::requestDump(12, 0, 0);
    UnitCodes::requestDump(10, 0, 0);
    settle();
    ASSERT_TRUE(UnitData::editBufferDrumBeat());
    // Records keep the packed form, 51 bytes for a beat and 74 for a preset. The exact sizes show
    // that no piece was lost and no stray byte got in.
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Data.size(), 51u);
    ASSERT_TRUE(UnitData::editBufferPreset());
    EXPECT_EQ(UnitData::editBufferPreset()->Data.size(), 74u);
}

// The three requests run in one session on purpose: neither the reply of wrong length nor the
// unfinished one may leave anything behind that spoils the good reply after them.
TEST_F(WithUnit, BadRepliesAreDroppedAndTheNextOneCounts) {
    unit.faults.lengthChange = -1;
    UnitCodes::requestDump(10, 0, 0);
    settle();
    EXPECT_FALSE(UnitData::editBufferPreset());
    unit.faults.lengthChange = 0;
    unit.faults.missingF7 = true;  // never completed, so never handed over
    UnitCodes::requestDump(10, 0, 0);
    settle();
    EXPECT_FALSE(UnitData::editBufferPreset());
    unit.faults.missingF7 = false;
    UnitCodes::requestDump(10, 0, 0);
    settle();
    ASSERT_TRUE(UnitData::editBufferPreset());
    EXPECT_EQ(UnitData::editBufferPreset()->Data.size(), 74u);
}
