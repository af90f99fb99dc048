#include "ResetAll.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/State.h"
#include "drumseq/DrumBeat.h"

#include <gtest/gtest.h>

#include <utility>

class DataModel : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

TEST_F(DataModel, BoundsAndStartValues) {
    EXPECT_EQ(State::presetBanks.size(), 2u);
    EXPECT_EQ(State::presetBanks[0].size(), 101u);
    EXPECT_EQ(State::drumBeatBanks[1].size(), 101u);
    EXPECT_EQ(Clipboards::kLibraryEntries, 10001u);
    EXPECT_EQ(State::templateEntries.size(), 10u);
    EXPECT_EQ(State::templateEntries[9].size(), 1001u);
    EXPECT_EQ(State::settingsLines.size(), 101u);
    EXPECT_EQ(State::drumSampleCodes[3].size(), 11u);
    EXPECT_EQ(DrumBeat::current().stepLevels.size(), 32u);
    EXPECT_EQ(DrumBeat::current().stepLevels[0].size(), 4u);
    struct Bound {
        const char* name;
        std::size_t size, expected;
    };
    for (Bound b : {Bound{"globalValues", State::globalValues.size(), 64}, Bound{"drumBeatValues", DrumBeat::current().values.size(), 64},
                    Bound{"drumSampleNumbers", DrumBeat::current().sampleNumbers.size(), 11}, Bound{"drumLevels", DrumBeat::current().levels.size(), 11},
                    Bound{"drumLevelToRow", DrumBeat::kLevelRows.size(), 4}, Bound{"draggedPresets", Clipboards::kDragEntries, 10001},
                    Bound{"parameterClipboard", Clipboards::kParameterEntries, 10}, Bound{"categoryLabels", State::categoryLabels.size(), 32},
                    Bound{"templateEntryCounts", State::templateEntryCounts.size(), 10}, Bound{"templateEntryLengths", State::templateEntryLengths.size(), 10},
                    Bound{"templateFilePaths", State::templateFilePaths.size(), 10}, Bound{"effectTypeDescriptions", State::effectTypeDescriptions.size(), 129},
                    Bound{"ampModelDescriptions", State::ampModelDescriptions.size(), 129}, Bound{"drumTimeBaseNames", State::drumTimeBaseNames.size(), 129},
                    Bound{"drumSampleNames", State::drumSampleNames.size() * State::drumSampleNames[0].size(), 44}})
        EXPECT_EQ(b.size, b.expected) << b.name;
    for (const auto& bank : State::presetBanks)
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    for (const auto& bank : State::drumBeatBanks)
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(State::editBufferPreset, nullptr);
    EXPECT_EQ(Clipboards::drumBeat(), nullptr);
    for (const auto& name : State::categoryLabels) EXPECT_TRUE(name.empty());
    EXPECT_EQ(State::unitInputRow, 0);
    EXPECT_EQ(State::saveTemplatesOnExit, 0);
    EXPECT_EQ(Clipboards::preset(), nullptr);
    EXPECT_FALSE(State::echoGuard);
    EXPECT_EQ(State::transferKind, 0);
    EXPECT_TRUE(State::messageHeader.empty());
    for (int v : State::presetValues) EXPECT_EQ(v, 0);
}

TEST_F(DataModel, ResetClearsWhatATestChanged) {
    State::presetBanks[0][5] = newPresetRecord();
    State::presetValues[63] = 9;
    State::categoryLabels[31] = "x";
    State::echoGuard = true;
    State::reset();
    EXPECT_EQ(State::presetBanks[0][5], nullptr);
    EXPECT_EQ(State::presetValues[63], 0);
    EXPECT_TRUE(State::categoryLabels[31].empty());
    EXPECT_FALSE(State::echoGuard);
}

TEST_F(DataModel, NewRecordsAreEmptyAndNotFull) {
    auto p = newPresetRecord();
    EXPECT_TRUE(p->Data.empty());
    EXPECT_FALSE(p->SpareFlag);
    EXPECT_EQ(p->SpareNumber, 0);
    EXPECT_EQ(p->Category, 0);
    EXPECT_FALSE(isFull(p));
    p->Data.assign(74, '\0');
    EXPECT_TRUE(isFull(p));
    auto s = newDrumBeatRecord();
    EXPECT_FALSE(isFull(s));
    s->Data.assign(51, '\x7f');
    EXPECT_TRUE(isFull(s));
    EXPECT_FALSE(isFull(PresetRef{}));
}

TEST_F(DataModel, CopyPresetMakesAnIndependentRecord) {
    auto src = newPresetRecord();
    src->Data = std::string(74, '\x11');
    src->Name = "ROCK 1";
    src->Category = 7;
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
    src->Name = "RENAME";
    src->Data[0] = 0;
    EXPECT_EQ(Clipboards::preset()->Name, "ROCK 1");
    EXPECT_EQ(Clipboards::preset()->Data[0], '\x11');
}

// Each parameter group is kept under its template kind's number; the kinds
// that are no group (the drum beat, the unused numbers) name none.
TEST_F(DataModel, ParameterGroupsAndTheirTemplateKinds) {
    using Clipboards::ParameterGroup;
    const std::pair<int32_t, ParameterGroup> groups[] = {{0, ParameterGroup::Effect}, {2, ParameterGroup::Amp},
                                                         {3, ParameterGroup::Delay}, {4, ParameterGroup::Reverb},
                                                         {9, ParameterGroup::FilterSteps}};
    for (const auto& [kind, group] : groups) {
        EXPECT_EQ(Clipboards::parameterGroupOfKind(kind), group) << kind;
        EXPECT_EQ(Clipboards::templateKindOf(group), kind) << kind;
        EXPECT_LT(std::size_t(kind), Clipboards::kParameterEntries) << kind;
    }
    for (int32_t kind : {-1, 1, 5, 8, 10}) EXPECT_FALSE(Clipboards::parameterGroupOfKind(kind)) << kind;

    // Each group keeps its own entry.
    Clipboards::storeParameters(ParameterGroup::Amp, "amp");
    Clipboards::storeParameters(ParameterGroup::FilterSteps, "steps");
    EXPECT_EQ(Clipboards::parameters(ParameterGroup::Amp), "amp");
    EXPECT_EQ(Clipboards::parameters(ParameterGroup::FilterSteps), "steps");
    EXPECT_TRUE(Clipboards::parameters(ParameterGroup::Effect).empty());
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
        if (len > 0) {
            copy[0] = static_cast<char>(copy[0] + 1);
            EXPECT_EQ(b, text);  // the copy is its own
            EXPECT_NE(copy, text);
        }
        const std::string copied(copy);
        Bytes moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved, copied);
        // Moved over bytes in place and over bytes on the heap.
        for (std::size_t other : {3u, 120u}) {
            Bytes target;
            target = pattern(other, 3);
            target = std::move(moved);
            EXPECT_EQ(target, copied) << other;
            moved = std::move(target);
        }

        // Set from a part of its own bytes, and to any other length.
        b = std::string_view(b).substr(len / 2);
        EXPECT_EQ(b, text.substr(len / 2));
        for (std::size_t other : {0u, 50u, 51u, 120u}) {
            b = pattern(other, 2);
            EXPECT_EQ(b, pattern(other, 2)) << other;
        }
        b = text;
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
    EXPECT_TRUE(CategoryNames::writeDefaults());
    EXPECT_EQ(State::categoryLabels[0], "- Not Assigned -");
    EXPECT_EQ(State::categoryLabels[12], "Soft");
    EXPECT_EQ(State::categoryLabels[13], "-");
    EXPECT_EQ(State::categoryLabels[31], "-");

    // A list whose first name was cleared keeps every other name.
    State::categoryLabels[0].clear();
    State::categoryLabels[5] = "My Bass";
    EXPECT_FALSE(CategoryNames::writeDefaults());
    EXPECT_EQ(State::categoryLabels[5], "My Bass");
    EXPECT_TRUE(State::categoryLabels[0].empty());
}
