/*
 * Drives the preset and global setters against a fake main window and checks the three effects of
 * a call: the stored value, what the window shows, and the message sent. EchoGuard suppresses only
 * the message, which lets a received block be displayed through the same setters without echoing
 * it to the unit. Some parameters do more than show a number: the effect type changes the look of
 * other knobs, the drum send moves its knob between ranges, and filter steps go to a view of their
 * own. Later tests run whole blocks through this path in both directions.
 */
#include "core/CurrentValues.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "protocol/PresetBlock.h"

#include "ViewTest.h"

#include <algorithm>
#include <utility>
#include <vector>

using ParameterChange::sendGlobalSetting;
using ParameterChange::sendPresetParameter;

namespace {
// Ends with a space, so the rest of a message can be appended directly.
const std::string kHead = "F0 00 01 05 01 00 02 00 ";
class Setters : public ViewTest {};
}  // namespace

// The effect-type table, row by row: knob 5, knob 6, knob 7 shown.
TEST_F(Setters, EffectTypeSweep) {
    // One run of effect types, both ends included. A null caption means the knob is hidden. The
    // rows join without a gap from 0 to 127, so a new type boundary has to be moved in two
    // neighbouring rows.
    struct Row {
        int lo, hi;
        const char *k5, *k6;
        bool k7;
    } table[] = {
        {0, 6, "Speed", "Depth", false},     {7, 18, "Speed", "Depth", true},
        {19, 20, "Speed", "Depth", false},   {21, 45, "Freq.", "Depth", true},
        {46, 46, "Speed", "Depth", false},   {47, 48, "Freq.", nullptr, true},
        {49, 53, "Freq.", "Depth", true},    {54, 54, "Speed", "Depth", true},
        {55, 74, nullptr, "Depth", false},   {75, 94, "Freq.", "Depth", true},
        {95, 114, nullptr, "FX Key", true},  {115, 118, "Freq.", "Depth", true},
        {119, 119, nullptr, "FX Key", true}, {120, 120, "Freq.", "Depth", true},
        {121, 127, "Speed", "Depth", true},
    };
    // Range and row that go with a caption. They depend on the caption alone, not on which knob
    // carries it.
    struct Look {
        int min, max, row;
    };
    const std::map<std::string, Look> looks = {
        {"Speed", {0, 114, 5}}, {"Freq.", {0, 99, 1}}, {"FX Key", {0, 99, 1}}, {"Depth", {0, 198, 6}}};

    // Held for the whole sweep so that none of the 128 calls sends; the last check of the test
    // relies on it.
    const EchoGuard::Scope showing;
    for (const Row& r : table) {
        for (int v = r.lo; v <= r.hi; ++v) {
            // Start from the opposite look so every rule has to act.
            for (int k : {5, 6}) {
                const bool shown = (k == 5 ? r.k5 : r.k6) != nullptr;
                // A fresh knob has max and row at -1, which no look uses. Finding -1 afterwards
                // proves that the setter left a hidden knob alone.
                view.parC[k] = FakeMain::Knob{};
                view.parC[k].visible = !shown;
                view.labFXVisible[k] = !shown;
                view.labFX[k] = "?";
            }
            view.parC[7].visible = !r.k7;
            sendPresetParameter(4, v);
            EXPECT_EQ(view.parC[4].value, v);
            for (int k : {5, 6}) {
                const char* want = k == 5 ? r.k5 : r.k6;
                const auto& knob = view.parC[k];
                if (!want) {
                    EXPECT_FALSE(knob.visible) << "type " << v << " knob " << k;
                    EXPECT_FALSE(view.labFXVisible[k]) << "type " << v << " knob " << k;
                    // Nothing else of a hidden knob changes.
                    EXPECT_EQ(view.labFX[k], "?") << "type " << v << " knob " << k;
                    EXPECT_EQ(knob.max, -1) << "type " << v << " knob " << k;
                    EXPECT_EQ(knob.row, -1) << "type " << v << " knob " << k;
                    // Leaves before the lookup: a null caption cannot be made into a string key.
                    continue;
                }
                const Look& look = looks.at(want);
                EXPECT_TRUE(knob.visible) << "type " << v << " knob " << k;
                EXPECT_TRUE(view.labFXVisible[k]) << "type " << v << " knob " << k;
                EXPECT_EQ(view.labFX[k], want) << "type " << v << " knob " << k;
                EXPECT_EQ(knob.min, look.min) << "type " << v << " knob " << k;
                EXPECT_EQ(knob.max, look.max) << "type " << v << " knob " << k;
                EXPECT_EQ(knob.row, look.row) << "type " << v << " knob " << k;
            }
            EXPECT_EQ(view.parC[7].visible, r.k7) << "type " << v;
        }
    }
    EXPECT_EQ(view.labFX.count(7), 0u);  // the dry/wet caption is never touched
    EXPECT_EQ(view.labFXVisible.count(7), 0u);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Setters, HiddenKnobKeepsItsLook) {
    const EchoGuard::Scope showing;
    sendPresetParameter(4, 21);  // Freq.
    view.log.clear();
    sendPresetParameter(4, 60);  // knob 5 hidden: only visibility calls for it
    // rfind with position 0 tests whether the line starts with the text. Visibility calls have
    // other prefixes and stay allowed.
    for (const auto& line : view.log)
        if (line.rfind("Caption 5", 0) == 0 || line.rfind("MinMax 5", 0) == 0 || line.rfind("Row 5", 0) == 0)
            ADD_FAILURE() << line;
    EXPECT_EQ(view.labFX[5], "Freq.");
    EXPECT_EQ(view.parC[5].max, 99);
}

// The steps build on each other. 0 to 99, 100 to 199 and 200 to 249 each select a range and its
// LED, while a value such as 252 or -1 keeps whatever was set before: 252 follows 150, so LED 1
// and 100 to 199 stay. Reordering the rows changes the expected results.
TEST_F(Setters, DrumSendRangesAndLeds) {
    struct Step {
        int v;
        int led;      // the one LED lit afterwards
        int min, max; // knob range afterwards
    } steps[] = {
        {20, 0, 0, 99},   {150, 1, 100, 199}, {252, 1, 100, 199}, {-1, 1, 100, 199},
        {249, 2, 200, 249}, {250, 2, 200, 249}, {99, 0, 0, 99},   {100, 1, 100, 199},
        {199, 1, 100, 199}, {200, 2, 200, 249}, {1000, 2, 200, 249}, {0, 0, 0, 99},
    };
    for (const Step& s : steps) {
        sink.sent.clear();
        sendPresetParameter(11, s.v);
        EXPECT_EQ(ParameterChange::sendToEffectRange(), s.led) << s.v;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(view.led[i], i == s.led) << s.v << " led " << i;
        EXPECT_EQ(view.parC[11].min, s.min) << s.v;
        EXPECT_EQ(view.parC[11].max, s.max) << s.v;
        // Also holds for values outside the knob's range: 252 is shown and stored as it is while
        // the range ends at 199.
        EXPECT_EQ(view.parC[11].value, s.v);
        EXPECT_EQ(CurrentValues::presetValues()[11], s.v);
        ASSERT_EQ(sink.sent.size(), 1u) << s.v;  // sent whatever the range
    }
}

TEST_F(Setters, DrumSendOrderOfSteps) {
    sendPresetParameter(11, 20);
    view.log.clear();
    sendPresetParameter(11, 150);
    // The old LED goes out first and the new one lights last, so two are never lit together. The
    // range is set before the value, so 150 arrives when the knob already spans 100 to 199 instead
    // of 0 to 99.
    EXPECT_EQ(view.log, (std::vector<std::string>{"Led 0 0", "MinMax 11 100", "ParC 11 150", "Led 1 1"}));
}

// The low four bits are the four switches: 5 is 0101, so 0 and 2 are on. 21 is 5 plus bit 4; the
// switches look the same, but the full 0x15 is sent as 05 01.
TEST_F(Setters, SwitchWord) {
    sendPresetParameter(15, 5);
    EXPECT_EQ(view.parFX, (std::map<int, int>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));
    sendPresetParameter(15, 21);  // bit 4 is not shown
    EXPECT_EQ(view.parFX, (std::map<int, int>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(Hex(sink.sent.back()), kHead + "01 02 00 0F 05 01 F7");
}

// Switches 1 and 3 give 2 + 8 = 10. The word is rebuilt from the switches rather than merged with
// the stored one, which is why F0 disappears.
TEST_F(Setters, SetEffectSwitchesFoldsTheFourSwitches) {
    CurrentValues::setPresetValue(15, 0xF0);  // higher bits are dropped
    view.parFXState = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    ParameterChange::setEffectSwitches();
    EXPECT_EQ(CurrentValues::presetValues()[15], 10);
    EXPECT_EQ(Hex(sink.sent.back()), kHead + "01 02 00 0F 0A 00 F7");
}

TEST_F(Setters, GuardDecidesOnlyTheSend) {
    const EchoGuard::Scope showing;
    sendPresetParameter(4, 60);
    sendGlobalSetting(3, 4);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(CurrentValues::presetValues()[4], 60);
    EXPECT_EQ(view.parM[3], 4);
    EXPECT_TRUE(EchoGuard::isSet());  // the setters never touch the guard
}

// Parameter 17 goes out as a select command, 08 and the number, and not as a parameter change as
// well: exactly one message.
TEST_F(Setters, DrumBeatParameterSendsASelect) {
    sendPresetParameter(17, 5);
    EXPECT_EQ(view.parC[17].value, 5);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Hex(sink.sent[0]), kHead + "08 05 F7");
}

// No control in the main window belongs to parameter 40, so the log stays empty, yet the value is
// kept in full and sent as nibbles 03 08.
TEST_F(Setters, HiddenParametersAreStoredAndSent) {
    sendPresetParameter(40, 0x83);
    EXPECT_EQ(CurrentValues::presetValues()[40], 0x83);
    EXPECT_TRUE(view.log.empty());
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Hex(sink.sent[0]), kHead + "01 02 00 28 03 08 F7");
}

// 64 is the first index past the last parameter. Such a call has to stop before it shows or sends
// anything.
TEST_F(Setters, IndexOutsideTheTableIsIgnored) {
    sendPresetParameter(64, 1);
    sendPresetParameter(-1, 1);
    sendGlobalSetting(64, 1);
    sendGlobalSetting(-3, 1);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(view.log.empty());
}

// This global setting also restyles a knob of the preset side: 0 gives knob 17 style 22, and 1
// gives it style 2.
TEST_F(Setters, PresetSetsDrumBeatStyle) {
    sendGlobalSetting(9, 0);
    EXPECT_EQ(view.parC[17].style, 22);
    EXPECT_EQ(view.parM[9], 0);
    sendGlobalSetting(9, 1);
    EXPECT_EQ(view.parC[17].style, 2);
    EXPECT_EQ(view.parM[9], 1);
    EXPECT_EQ(Hex(sink.sent.back()), kHead + "01 02 02 09 01 00 F7");
}

TEST_F(Setters, GlobalsOutsideTheWindowAreStoredAndSent) {
    sendGlobalSetting(1, 105);
    EXPECT_EQ(CurrentValues::globalValues()[1], 105);
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(Hex(sink.sent.back()), kHead + "01 02 02 01 09 06 F7");
}

// Collecting is not read-only: a tempo of 0 is raised to 30 both in the block and in the stored
// values, so the two agree afterwards. 250 passes unchanged, and 0x85 shows that the full byte is
// kept.
TEST_F(Setters, CollectRaisesTheTempo) {
    const std::string block = PresetBlock::collectPreset();
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(block[14], 30);
    EXPECT_EQ(CurrentValues::presetValues()[14], 30);
    EXPECT_EQ(block, std::string(14, '\0') + '\x1E' + std::string(49, '\0'));
    CurrentValues::setPresetValue(14, 250);
    CurrentValues::setPresetValue(63, 0x85);
    const std::string again = PresetBlock::collectPreset();
    EXPECT_EQ(static_cast<unsigned char>(again[14]), 250);
    EXPECT_EQ(static_cast<unsigned char>(again[63]), 0x85);
}

TEST_F(Setters, DisplayPresetSendsNothing) {
    std::string block(64, '\0');
    // Values run from 100 to 163, so many lie above 127 and would turn negative if read as signed.
    // Bytes 4 and 11 are then replaced to hide knob 5 and to select the middle drum send range.
    for (int i = 0; i < 64; ++i) block[i] = static_cast<char>(i + 100);
    block[4] = 60;
    block[11] = static_cast<char>(150);
    PresetBlock::showPreset(block);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_FALSE(EchoGuard::isSet());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(CurrentValues::presetValues()[i], static_cast<unsigned char>(block[i])) << i;
    EXPECT_EQ(view.parC[22].value, 122);
    // Asked with count because indexing the map would create the entry. Knob 22 is the last one
    // shown here; 23 is stored only.
    EXPECT_EQ(view.parC.count(23), 0u);
    EXPECT_EQ(view.parC[11].min, 100);
    EXPECT_FALSE(view.parC[5].visible);
    // The effect knobs get their look before their values.
    const auto pos = [&](const std::string& s) { return std::find(view.log.begin(), view.log.end(), s) - view.log.begin(); };
    // Type 60 gives knob 6 the Depth look, row 6 and range 0 to 198; only then does its value 6 +
    // 100 arrive.
    EXPECT_LT(pos("Row 6 6"), pos("ParC 6 106"));
}

TEST_F(Setters, ShowGlobalSettingsShowsThirteen) {
    std::string block(16, '\x07');
    {
        const EchoGuard::Scope outer;
        // The block has 16 bytes but only the first 13 are taken: 13 to 15 keep their zeros
        // although the block holds 7 there. The call must put the guard back as it found it, not
        // simply clear it.
        ParameterChange::showGlobalSettings(block);
        EXPECT_TRUE(EchoGuard::isSet()) << "a display inside another leaves the outer one's guard";
    }
    EXPECT_FALSE(EchoGuard::isSet());
    EXPECT_TRUE(sink.sent.empty());
    for (int g = 0; g <= 12; ++g) EXPECT_EQ(CurrentValues::globalValues()[g], 7) << g;
    for (int g = 13; g < 16; ++g) EXPECT_EQ(CurrentValues::globalValues()[g], 0) << g;
    EXPECT_EQ(view.parM.size(), 11u);
}

// The filter sequencer's bars hear of every filter step stored (parameters 32
// to 63), sent or shown only; no other parameter reaches them.
TEST_F(Setters, FilterStepsReachTheFilterBars) {
    struct Bars : FilterStepsView {
        std::vector<std::pair<int, int>> stored;
        void stepStored(int32_t step, int32_t value) override { stored.push_back({step, value}); }
    } bars;
    ScopedView<FilterStepsView> reg(bars);
    sendPresetParameter(31, 5);
    sendPresetParameter(32, 7);
    {
        const EchoGuard::Scope showing;
        sendPresetParameter(63, 200);
    }
    // Steps count from 0, so parameter 32 is step 0 and 63 is step 31. Parameter 31 is missing,
    // and 200 arrived although the guard was set.
    EXPECT_EQ(bars.stored, (std::vector<std::pair<int, int>>{{0, 7}, {31, 200}}));

    bars.stored.clear();
    std::string block(64, '\0');
    // Multiples of 4 stay distinct and end at 252, which still fits a byte. Step s is expected to
    // hold (32 + s) * 4, from 128 up, so the bytes must be read as unsigned.
    for (int i = 0; i < 64; ++i) block[i] = static_cast<char>(i * 4);
    PresetBlock::showPreset(block);
    ASSERT_EQ(bars.stored.size(), 32u);
    for (int s = 0; s < 32; ++s) EXPECT_EQ(bars.stored[std::size_t(s)], std::make_pair(s, (32 + s) * 4)) << s;
}
