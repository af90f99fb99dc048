/*
 * Pins down the data model in memory: the sizes of its tables, the values they start with, and
 * what an operation may or may not change. Much of this state is global, so the fixture resets it
 * around the tests that use it. Those tests store, rename or copy through the model's own
 * functions and then read the tables back. The byte buffer used for record fields is tested by
 * itself, without the fixture, across the length where it switches to the heap.
 */
#include "ResetAll.h"
#include "controls/ValueLabels.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/PortChoice.h"
#include "core/Records.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "midi/EchoGuard.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"
#include "templates/Templates.h"

#include <gtest/gtest.h>

#include <utility>

// The reset before the test makes it independent of what ran earlier in the same program; the one
// after it protects the tests that follow.
class DataModel : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

TEST_F(DataModel, BoundsAndStartValues) {
    EXPECT_EQ(UnitData::presetBanks().size(), 2u);
    EXPECT_EQ(UnitData::presetBanks()[Bank::User].size(), 101u);
    EXPECT_EQ(UnitData::drumBeatBanks()[Bank::Factory].size(), 101u);
    EXPECT_EQ(Clipboards::kLibraryEntries, 10001u);
    EXPECT_EQ(TemplateStore::kKindNumbers, 10u);
    EXPECT_EQ(TemplateStore::entries(TemplateKind::FilterSteps).size(), 1001u);
    EXPECT_EQ(App::settingsLines().size(), 101u);
    EXPECT_EQ(UnitCodes::drumSampleCodes()[3].size(), 11u);
    EXPECT_EQ(DrumBeat::current().stepLevels.size(), 32u);
    EXPECT_EQ(DrumBeat::current().stepLevels[0].size(), 4u);
    struct Bound {
        const char* name;
        std::size_t size, expected;
    };
    // Each row carries a name so that a failure tells which table has the wrong size. The drum
    // sample names are counted as rows times the length of the first row, which must give 44.
    for (Bound b : {Bound{"globalValues", CurrentValues::globalValues().size(), 64}, Bound{"drumBeatValues", DrumBeat::current().values.size(), 64},
                    Bound{"drumSampleNumbers", DrumBeat::current().sampleNumbers.size(), 11}, Bound{"drumLevels", DrumBeat::current().levels.size(), 11},
                    Bound{"drumLevelToRow", DrumBeat::kLevelRows.size(), 4}, Bound{"draggedPresets", Clipboards::kDragEntries, 10001},
                    Bound{"parameterClipboard", Clipboards::kParameterEntries, 10}, Bound{"categoryLabels", CategoryNames::names().size(), 32},
                    Bound{"entryDataLengths", Templates::entryDataLengths().size(), 10}, Bound{"effectTypeDescriptions", ValueLabels::effectTypeDescriptions().size(), 129},
                    Bound{"ampModelDescriptions", ValueLabels::ampModelDescriptions().size(), 129}, Bound{"drumTimeBaseNames", UnitCodes::drumTimeBaseNames().size(), 129},
                    Bound{"drumSampleNames", UnitCodes::drumSampleNames().size() * UnitCodes::drumSampleNames()[0].size(), 44}})
        EXPECT_EQ(b.size, b.expected) << b.name;
    // An unused slot is a null pointer, not a blank record, so code that reads a bank before
    // anything is loaded has to check for null.
    for (const auto& bank : UnitData::presetBanks())
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    for (const auto& bank : UnitData::drumBeatBanks())
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(UnitData::editBufferPreset(), nullptr);
    EXPECT_EQ(Clipboards::drumBeat(), nullptr);
    for (const auto& name : CategoryNames::names()) EXPECT_TRUE(name.empty());
    EXPECT_EQ(PortChoice::unitInputRow(), 0);
    EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 0);
    EXPECT_EQ(Clipboards::preset(), nullptr);
    EXPECT_FALSE(EchoGuard::isSet());
    EXPECT_EQ(BankTransfer::kind(), TransferKind::None);
    EXPECT_TRUE(UnitMsg::messageHeader().empty());
    for (int v : CurrentValues::presetValues()) EXPECT_EQ(v, 0);
}

TEST_F(DataModel, ResetClearsWhatATestChanged) {
    UnitData::storePreset(Bank::User, 5, newPresetRecord());
    CurrentValues::setPresetValue(63, 9);
    CategoryNames::rename(31, "x");
    // This object is still alive when the flag is checked below, so only resetAll() can have
    // cleared it, not the destructor.
    const EchoGuard::Scope leftSet;
    resetAll();
    EXPECT_EQ(UnitData::presetBanks()[Bank::User][5], nullptr);
    EXPECT_EQ(CurrentValues::presetValues()[63], 0);
    EXPECT_TRUE(CategoryNames::names()[31].empty());
    EXPECT_FALSE(EchoGuard::isSet());
}

TEST_F(DataModel, NewRecordsAreEmptyAndNotFull) {
    auto p = newPresetRecord();
    EXPECT_TRUE(p->Data.empty());
    EXPECT_FALSE(p->SpareFlag);
    EXPECT_EQ(p->SpareNumber, 0);
    EXPECT_EQ(p->Category, 0);
    EXPECT_FALSE(isFull(p));
    // Zero bytes count as full, because isFull() goes by the length and not by the contents: 74
    // bytes for a preset, 51 for a drum beat. A null reference is accepted and is not full.
    p->Data.assign(74, '\0');
    EXPECT_TRUE(isFull(p));
    auto s = newDrumBeatRecord();
    EXPECT_FALSE(isFull(s));
    s->Data.assign(51, '\x7f');
    EXPECT_TRUE(isFull(s));
    EXPECT_FALSE(isFull(PresetRef{}));
}

// Slots 0 to 100 of each bank; an operation on any other slot, 101 just past
// the last one among them, changes no slot of either bank.
TEST_F(DataModel, AnOperationOnASlotOutsideTheBanksChangesNothing) {
    struct Op {
        const char* what;
        void (*run)(Bank bank, int32_t slot);
    };
    // Lambdas without captures convert to the plain function pointer in Op, which lets operations
    // with different parameters run through one loop.
    const Op ops[] = {
        {"updatePreset", [](Bank b, int32_t s) { UnitData::updatePreset(b, s, std::string(74, '\x11'), "P"); }},
        {"renamePreset", [](Bank b, int32_t s) { UnitData::renamePreset(b, s, "P"); }},
        {"storePreset", [](Bank b, int32_t s) { UnitData::storePreset(b, s, newPresetRecord()); }},
        {"updateDrumBeat", [](Bank b, int32_t s) { UnitData::updateDrumBeat(b, s, std::string(51, '\x11'), "D"); }},
        {"renameDrumBeat", [](Bank b, int32_t s) { UnitData::renameDrumBeat(b, s, "D"); }},
        {"storeDrumBeat", [](Bank b, int32_t s) { UnitData::storeDrumBeat(b, s, newDrumBeatRecord()); }},
    };
    // These are pairs of bank number and slot. In the first four the slot is out of range; in {2,
    // 0} and {-1, 5} the slot is fine and the bank number is wrong, so a number that fell back on
    // a real bank would leave a record there.
    const std::pair<int32_t, int32_t> outside[] = {{0, 101}, {1, 101}, {0, -1}, {1, 1000}, {2, 0}, {-1, 5}};
    for (const Op& op : ops) {
        for (const auto& [bank, slot] : outside) {
            op.run(UnitData::bankNumbered(bank), slot);
            // Nothing has been stored before the loop, so a record anywhere in either bank is a
            // failure, even at another slot than the one asked for.
            for (const auto& b : UnitData::presetBanks())
                for (const auto& record : b) EXPECT_TRUE(record == nullptr) << op.what << " " << bank << "/" << slot;
            for (const auto& b : UnitData::drumBeatBanks())
                for (const auto& record : b) EXPECT_TRUE(record == nullptr) << op.what << " " << bank << "/" << slot;
        }
    }
    // Slot 100 is a slot of the banks.
    ops[0].run(Bank::Factory, 100);
    // Both update operations do create a record in an empty slot that exists. This shows that the
    // loop passed because of the bounds, not because an update of an empty slot does nothing.
    ops[3].run(Bank::Factory, 100);
    EXPECT_NE(UnitData::presetBanks()[Bank::Factory][100], nullptr);
    EXPECT_NE(UnitData::drumBeatBanks()[Bank::Factory][100], nullptr);
}

TEST_F(DataModel, CopyPresetMakesAnIndependentRecord) {
    auto src = newPresetRecord();
    src->Data = std::string(74, '\x11');
    src->Name = "ROCK 1";
    src->Category = 7;
    // The spare fields get values that differ from those of a new record, as the checks that the
    // copy leaves them out would otherwise prove nothing.
    src->SpareFlag = true;
    src->SpareNumber = 3;
    Clipboards::copyPreset(src);
    ASSERT_NE(Clipboards::preset(), nullptr);
    EXPECT_NE(Clipboards::preset(), src);
    EXPECT_EQ(Clipboards::preset()->Data, src->Data);
    EXPECT_EQ(Clipboards::preset()->Name, "ROCK 1");
    EXPECT_EQ(Clipboards::preset()->Category, 7);
    EXPECT_FALSE(Clipboards::preset()->SpareFlag);
    EXPECT_EQ(Clipboards::preset()->SpareNumber, 0);
    // Name and bytes of the source change after the copy; a clipboard that shared either of them
    // would now show RENAME or a zero byte instead of 0x11.
    src->Name = "RENAME";
    src->Data[0] = 0;
    EXPECT_EQ(Clipboards::preset()->Name, "ROCK 1");
    EXPECT_EQ(Clipboards::preset()->Data[0], '\x11');
}

// Each parameter group is kept under its template kind's number; the kinds
// that are no group (the drum beat, the unused numbers) name none and keep
// no entry.
TEST_F(DataModel, ParameterGroupsAndTheirTemplateKinds) {
    // The number has to stay below the 10 parameter entries, and 9 is the highest that does.
    for (int32_t kind : {0, 2, 3, 4, 9}) {
        EXPECT_TRUE(Clipboards::isParameterGroup(TemplateStore::kindNumbered(kind))) << kind;
        EXPECT_LT(TemplateStore::numberOf(TemplateStore::kindNumbered(kind)), Clipboards::kParameterEntries) << kind;
    }
    // The numbers -1 and 10 lie just outside the range 0 to 9. Storing under one of these kinds is
    // dropped silently, and reading it gives an empty text.
    for (int32_t kind : {-1, 1, 5, 8, 10}) {
        EXPECT_FALSE(Clipboards::isParameterGroup(TemplateStore::kindNumbered(kind))) << kind;
        Clipboards::storeParameters(TemplateStore::kindNumbered(kind), "none");
        EXPECT_TRUE(Clipboards::parameters(TemplateStore::kindNumbered(kind)).empty()) << kind;
    }

    // Each group keeps its own entry.
    Clipboards::storeParameters(TemplateKind::Amp, "amp");
    Clipboards::storeParameters(TemplateKind::FilterSteps, "steps");
    EXPECT_EQ(Clipboards::parameters(TemplateKind::Amp), "amp");
    EXPECT_EQ(Clipboards::parameters(TemplateKind::FilterSteps), "steps");
    EXPECT_TRUE(Clipboards::parameters(TemplateKind::Effect).empty());
}

// A record's bytes hold any contents, in place up to their size or on the
// heap beyond it, and move between the two as they are set.
TEST(RecordBytesTest, HoldsAnyLengthInPlaceOrBeyond) {
    const auto pattern = [](std::size_t n, int seed) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + seed) & 0xff);
        return s;
    };
    using Bytes = RecordBytes<50>;
    // Up to 50 bytes fit in place, so 49, 50 and 51 cover both sides of the switch to the heap.
    for (std::size_t len : {0u, 1u, 8u, 49u, 50u, 51u, 74u, 300u}) {
        SCOPED_TRACE(len);
        const std::string text = pattern(len, 1);
        Bytes b;
        b = text;
        EXPECT_EQ(b, text);
        EXPECT_EQ(b.size(), len);
        EXPECT_EQ(std::string(b), text);

        Bytes copy = b;
        EXPECT_EQ(copy, text);
        // An empty text has no byte to change. For the others, adding 1 gives a different byte
        // even when the value wraps.
        if (len > 0) {
            copy[0] = static_cast<char>(copy[0] + 1);
            EXPECT_EQ(b, text);  // the copy is its own
            EXPECT_NE(copy, text);
        }
        const std::string copied(copy);
        Bytes moved = std::move(copy);
        // The standard leaves a moved-from std::string unspecified, but this type has to be empty
        // afterwards, at each tested length.
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved, copied);
        // Moved over bytes in place and over bytes on the heap.
        for (std::size_t other : {3u, 120u}) {
            Bytes target;
            target = pattern(other, 3);
            target = std::move(moved);
            EXPECT_EQ(target, copied) << other;
            // Hands the bytes back, since the next round moves from the same object again.
            moved = std::move(target);
        }

        // Set from a part of its own bytes, and to any other length.
        b = std::string_view(b).substr(len / 2);
        // The assigned view points into the buffer being replaced, so its bytes must not be freed
        // or overwritten before they are taken over. At 74 bytes the 37 that remain also go from
        // the heap back in place.
        EXPECT_EQ(b, text.substr(len / 2));
        for (std::size_t other : {0u, 50u, 51u, 120u}) {
            b = pattern(other, 2);
            EXPECT_EQ(b, pattern(other, 2)) << other;
        }
        b = text;
        // At length 50 the added z makes 51 bytes and forces the move to the heap; removing it and
        // appending two letters then gives 52.
        b.resize(len + 1, 'z');
        EXPECT_EQ(b, text + "z");
        b.pop_back();
        b += "ab";
        EXPECT_EQ(b, text + "ab");
        EXPECT_EQ(b.substr(len), "ab");
        b.clear();
        EXPECT_TRUE(b.empty());
    }
}

TEST_F(DataModel, WriteDefaultsFillsOnlyAnEmptyList) {
    // The return value tells whether the defaults were written.
    EXPECT_TRUE(CategoryNames::writeDefaults());
    EXPECT_EQ(CategoryNames::names()[0], "- Not Assigned -");
    EXPECT_EQ(CategoryNames::names()[12], "Soft");
    EXPECT_EQ(CategoryNames::names()[13], "-");
    EXPECT_EQ(CategoryNames::names()[31], "-");

    // A list whose first name was cleared keeps every other name.
    CategoryNames::rename(0, "");
    CategoryNames::rename(5, "My Bass");
    // A blank first name does not make the list empty: the others still hold text, so nothing is
    // written, and the cleared name is not filled in by itself either.
    EXPECT_FALSE(CategoryNames::writeDefaults());
    EXPECT_EQ(CategoryNames::names()[5], "My Bass");
    EXPECT_TRUE(CategoryNames::names()[0].empty());
}
