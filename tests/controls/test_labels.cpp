// Value-label and name tables: filled ranges, boundary texts, composed rows
// and the relations between tables.
#include "ResetAll.h"
#include "controls/ControllerMapTables.h"
#include "controls/ValueLabels.h"
#include "drumseq/DrumBeat.h"
#include "protocol/UnitCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using ValueLabels::globalValueTexts;
using ValueLabels::presetValueTexts;

// Builds the tables the way start-up does, from empty.
class Labels : public ::testing::Test {
protected:
    // Every test gets its own run of this, because the tables are shared by the whole process.
    // Emptying them first means a text left by an earlier test cannot pass for one loaded here.
    // The name tables and the value labels are separate steps, and both are needed: the tests read
    // UnitCodes as well as ValueLabels.
    void SetUp() override {
        resetAll();
        UnitCodes::fillNameTables();
        ValueLabels::LoadLabels();
    }
    // GoogleTest calls this even when an ASSERT ended the test body early, so filled tables do not
    // leak into the tests that follow.
    void TearDown() override { resetAll(); }
};

// Both lo and hi are inclusive. The same ranges serve twice: for where a row holds text, and as
// the expected limits of the controller targets.
struct Range { int row, lo, hi; };

// The values of each row that carry a text; every other cell stays empty.
const std::vector<Range> kPresetFilled = {
    {0, 0, 39},  {1, 0, 99},   {2, 0, 99},   {3, 0, 99},   {4, 0, 120},  {5, 0, 114},
    {6, 0, 198}, {7, 0, 99},   {8, 0, 118},  {9, 0, 99},   {10, 0, 99},  {11, 0, 249},
    {12, 0, 99}, {13, 0, 10},  {14, 30, 250}, {16, 0, 99}, {17, 0, 99},  {19, 0, 99},
    {20, 0, 99}, {21, 0, 4},   {22, 0, 99}};
// Rows 3 and 4 are absent because their texts sit at scattered codes that one lo..hi pair cannot
// describe. Any other absent row, such as 0 or 1, is expected to be empty throughout.
const std::vector<Range> kGlobalFilled = {
    {2, 0, 101}, {5, 0, 1}, {6, 0, 5}, {7, 0, 9}, {8, 0, 1}, {9, 0, 1}, {10, 0, 2},
    {11, 30, 250}, {12, 0, 16}};
// The only values at which global rows 3 and 4 carry a text; 36 has one, 37 does not.
const std::set<int> kFootswitchCodes = {33, 34, 35, 36, 40, 48, 76, 80, 193, 194, 196, 200};

// The result points into the table passed in, so it stays valid only as long as that table. Null
// means the row has no listed range; the fill tests read that as an empty row, while the target
// test treats it as a failure.
const Range* findRange(const std::vector<Range>& t, int row) {
    for (const Range& r : t)
        if (r.row == row) return &r;
    return nullptr;
}

// Checks both directions: a missing text inside the range fails, and so does a stray one outside
// it. In row 14 the cells 30 and 250 must be filled while 29 and 251 must be empty.
TEST_F(Labels, PresetRowsHoldTextExactlyInTheirFilledRange) {
    for (int r = 0; r < ValueLabels::kPresetRows; ++r) {
        const Range* f = findRange(kPresetFilled, r);
        for (int v = 0; v < ValueLabels::kValues; ++v) {
            // For an unlisted row such as 15 or 18, f is null and the test stops there, which
            // makes every cell of that row expected empty.
            bool filled = f && v >= f->lo && v <= f->hi;
            EXPECT_EQ(!presetValueTexts()[r][v].empty(), filled) << "presetValueTexts(" << r << ", " << v << ")";
        }
    }
}

TEST_F(Labels, GlobalRowsHoldTextExactlyInTheirFilledRange) {
    for (int r = 0; r < ValueLabels::kGlobalRows; ++r) {
        const Range* f = findRange(kGlobalFilled, r);
        for (int v = 0; v < ValueLabels::kValues; ++v) {
            // The footswitch rows have to be picked out before f is used: they have no entry in
            // kGlobalFilled, so the range rule would expect them to be empty.
            bool filled = (r == 3 || r == 4) ? kFootswitchCodes.count(v) > 0
                                             : f && v >= f->lo && v <= f->hi;
            EXPECT_EQ(!globalValueTexts()[r][v].empty(), filled) << "globalValueTexts(" << r << ", " << v << ")";
        }
    }
}

// The limits follow the value texts of the matching rows: amp models 0..39 as in preset row 0,
// effect types 0..120 as in row 4, pedal targets 0..10 as in row 13. Adding a type means changing
// the limit here and the range there.
TEST_F(Labels, DescriptionsHoldTextExactlyInTheirFilledRange) {
    for (int i = 0; i < 129; ++i) {
        EXPECT_EQ(!ValueLabels::ampModelDescriptions()[i].empty(), i < 40) << i;
        EXPECT_EQ(!ValueLabels::effectTypeDescriptions()[i].empty(), i < 121) << i;
    }
    // The pedal targets are checked over the full width of a value row, not over the 129 entries
    // used above, hence the loop of its own.
    for (int i = 0; i < ValueLabels::kValues; ++i)
        EXPECT_EQ(!ValueLabels::pedalTargetDescriptions()[i].empty(), i < 11) << i;
}

// The flag picks the global or the preset table. The text is compared whole, so leading and
// trailing blanks count.
struct Cell { bool global; int row, value; const char* text; };

// First, last and boundary values of the composed rows, and the cells whose
// blanks or spelling are easy to lose.
const std::vector<Cell> kCells = {
    {false, 0, 0, " 1. BASMAN"},  {false, 0, 8, " 9. MAR2000"}, {false, 0, 9, "10. VOKS30"},
    {false, 0, 39, "40. MICPRE"},
    {false, 1, 0, "0"},           {false, 1, 99, "99"},
    {false, 4, 0, " 0. TREM 1"},  {false, 4, 7, " 7. FTREM 1"}, {false, 4, 8, " 8. FTREM 2 "},
    {false, 4, 9, " 9. FTREM 3 "}, {false, 4, 10, "10. FTREM 4 "},
    {false, 4, 55, "55. TRSQ 1 "}, {false, 4, 56, "56.TRSQ 2"},  {false, 4, 74, "74.TRSQ 20"},
    {false, 4, 75, "75. FLSQ 1 "}, {false, 4, 76, "76. FLSQ 2"}, {false, 4, 94, "94. FLSQ 20"},
    {false, 4, 95, "ARPG 1"},     {false, 4, 96, "96.ARSQ 2"},  {false, 4, 100, "100.ARSQ 6"},
    {false, 4, 114, "114.ARSQ 20"}, {false, 4, 115, "115. MVE2FI "}, {false, 4, 120, "120. MMD2FL "},
    {false, 5, 0, "0"},           {false, 5, 99, "99"},          {false, 5, 100, "8M"},
    {false, 5, 104, "1Mt"},       {false, 5, 114, "32t"},
    {false, 6, 0, "-99"},         {false, 6, 98, "-1"},          {false, 6, 99, "0"},
    {false, 6, 100, "1"},         {false, 6, 198, "99"},
    {false, 7, 0, "DRY"},         {false, 7, 1, "1"},            {false, 7, 98, "98"},
    {false, 7, 99, "WET"},
    {false, 8, 0, "10 mS"},       {false, 8, 1, "10 mS"},        {false, 8, 10, "100 mS"},
    {false, 8, 11, "117 mS"},     {false, 8, 99, "2511 mS"},     {false, 8, 100, "2M"},
    {false, 8, 118, "32T"},
    {false, 11, 0, "0>D"},        {false, 11, 99, "99>D"},       {false, 11, 100, "0>I"},
    {false, 11, 199, "99>I"},     {false, 11, 200, "0>R"},       {false, 11, 249, "49>R"},
    {false, 13, 0, "VOLUME"},     {false, 13, 10, "DM2RVB"},
    {false, 14, 30, "30 BMP"},    {false, 14, 250, "250 BMP"},
    {false, 17, 0, "00 METAL 1"}, {false, 17, 9, "09 LO-FI 1"},  {false, 17, 10, "10 LO-FI 2"},
    {false, 17, 16, "16 KLOSSA"}, {false, 17, 83, "83 BS TKS"},  {false, 17, 99, "99 BLANK"},
    {false, 19, 0, "OFF"},        {false, 19, 1, "1"},           {false, 19, 99, "99"},
    {false, 21, 0, "0. TINY"},    {false, 21, 4, "4. HUGE"},
    {true, 2, 0, "G 50"},         {true, 2, 49, "G 1"},          {true, 2, 50, "EQU"},
    {true, 2, 51, "D 1"},         {true, 2, 100, "D 50"},        {true, 2, 101, "SEP"},
    {true, 3, 33, "Incr Drumbeat"}, {true, 3, 76, "Tuner"},      {true, 4, 200, "Reverb On/Off"},
    {true, 5, 1, "External"},     {true, 6, 5, "6 USB LR/M/G "},
    {true, 7, 0, "OFF"},          {true, 7, 9, "9"},
    {true, 8, 1, "ON"},           {true, 9, 0, "OFF"},
    {true, 10, 0, "PRESET"},      {true, 10, 2, "GLOBAL"},
    {true, 11, 30, "30 BMP"},     {true, 11, 250, "250 BMP"},
    {true, 12, 0, "ALL"},         {true, 12, 1, "Chn. 1"},       {true, 12, 16, "Chn. 16"},
};

// Indexes the tables directly instead of going through the checked readers, so a cell added to
// kCells must have a row and value that lie inside its table.
TEST_F(Labels, BoundaryCellsReadExactly) {
    for (const Cell& c : kCells) {
        const std::string& got = c.global ? globalValueTexts()[c.row][c.value] : presetValueTexts()[c.row][c.value];
        EXPECT_EQ(got, c.text) << (c.global ? "globalValueTexts(" : "presetValueTexts(") << c.row << ", " << c.value << ")";
    }
}

// Global row 11 and preset row 14 are compared over their whole width, empty cells included. A
// change of wording or range in one must therefore be made in the other.
TEST_F(Labels, GlobalTempoReadsLikeDrumTempo) {
    for (int v = 0; v < ValueLabels::kValues; ++v) EXPECT_EQ(globalValueTexts()[11][v], presetValueTexts()[14][v]) << v;
}

// The fill test shows only where the two rows have text, and kCells samples them at different
// codes (33 and 76 in row 3, 200 in row 4). This comparison is what ties the wording of each code
// together.
TEST_F(Labels, BothFootswitchRowsAreTheSame) {
    for (int v = 0; v < ValueLabels::kValues; ++v) EXPECT_EQ(globalValueTexts()[3][v], globalValueTexts()[4][v]) << v;
}

TEST_F(Labels, AmpModelTextsAreNumberedFromOne) {
    for (int v = 0; v < 40; ++v) {
        // The number shown is the value plus one, padded to two places: value 8 gives " 9. " and
        // value 9 gives "10. ". The pad therefore ends at v < 9, not at v < 10 as for the FX
        // types.
        std::string prefix = (v < 9 ? " " : "") + std::to_string(v + 1) + ". ";
        EXPECT_EQ(presetValueTexts()[0][v].compare(0, prefix.size(), prefix), 0) << presetValueTexts()[0][v];
    }
    // The literal is split after \x98 because a hex escape takes in every hex digit that follows;
    // joined up, the "60" would become part of the escape. The three bytes are the UTF-8 form of a
    // left single quotation mark.
    EXPECT_EQ(ValueLabels::ampModelDescriptions()[28], "Custom model with a\xE2\x80\x98" "60s twangy tone");
    EXPECT_EQ(ValueLabels::ampModelDescriptions()[13], "(Studio 1970s)Mesa Bogie Mark IIc");
}

TEST_F(Labels, FxTypeTextsCarryTheirNumberAndBlanks) {
    for (int v = 0; v <= 120; ++v) {
        const std::string& t = presetValueTexts()[4][v];
        // Type 95 reads "ARPG 1", without a number, so it has no prefix to compare.
        if (v != 95) {
            // The prefix stops at the dot, because the blank after it is not uniform: "55. TRSQ 1
            // " has one and "56.TRSQ 2" has none.
            std::string prefix = (v < 10 ? " " : "") + std::to_string(v) + ".";
            EXPECT_EQ(t.compare(0, prefix.size(), prefix), 0) << t;
        }
        // Written out by value because no rule covers it: 7 ends without a blank, 8 to 55 end with
        // one, 56 does not, then 75 and 115 to 120 do again. Trimming or tidying these texts fails
        // here.
        bool trailing = (v >= 8 && v <= 55) || v == 75 || v >= 115;
        EXPECT_EQ(t.back() == ' ', trailing) << v << " \"" << t << "\"";
    }
}

// The loops begin one past the first type of each run, at 56, 76 and 96. The first types 55 and 95
// have a wording of their own, with "20 20" in it, which the rest of their runs lack.
TEST_F(Labels, SequenceFxTypesShareOneDescriptionPerRun) {
    for (int v = 56; v <= 74; ++v) EXPECT_EQ(ValueLabels::effectTypeDescriptions()[v], "TRSQ  preset tremolo sequences");
    for (int v = 76; v <= 94; ++v) EXPECT_EQ(ValueLabels::effectTypeDescriptions()[v], "FLSQ 20 20 preset Filter sequences");
    for (int v = 96; v <= 114; ++v) EXPECT_EQ(ValueLabels::effectTypeDescriptions()[v], "ARPG preset arpeggio sequences");
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[55], "TRSQ 20 20 preset tremolo sequences");
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[95], "ARPG 20 20 preset arpeggio sequences");
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[120], "MIDI controllers 1 (mod wheel), 11, 16, 70 or 74 modulate Flanger freq");
}

TEST_F(Labels, DelayTimesRiseInSteps) {
    std::vector<int> ms;
    for (int v = 0; v < 100; ++v) {
        const std::string& t = presetValueTexts()[8][v];
        // This has to come before the substr below: with fewer than three characters, size() - 3
        // would wrap round and substr would throw instead of reporting a failure.
        ASSERT_GT(t.size(), 3u);
        ASSERT_EQ(t.substr(t.size() - 3), " mS") << t;
        // stoi stops at the blank, so "117 mS" gives 117.
        ms.push_back(std::stoi(t));
    }
    EXPECT_EQ(ms[0], ms[1]);
    for (int v = 2; v <= 10; ++v) EXPECT_EQ(ms[v] - ms[v - 1], 10) << v;
    // Value 11 is let through because it joins the two scales with a step of 17, from 100 to 117.
    // From there 88 steps lead to 2511, a rise of 2394 or about 27.2 each, which in whole numbers
    // gives steps of 27 and 28.
    for (int v = 11; v < 100; ++v) {
        int step = ms[v] - ms[v - 1];
        EXPECT_TRUE(step == 27 || step == 28 || v == 11) << v << " step " << step;
    }
    // One hundred values give 99 different times, since only 0 and 1 share 10 mS.
    EXPECT_EQ(std::set<int>(ms.begin(), ms.end()).size(), 99u);
}

TEST_F(Labels, DrumBeatTextsStartWithTwoDigitNumber) {
    std::vector<std::string> names;
    for (int v = 0; v < 100; ++v) {
        const std::string& t = presetValueTexts()[17][v];
        // Two digits and a blank, so value 7 gives "07 ". The closing 0 ends the string, which
        // compare needs because it is handed a bare char pointer.
        char num[4] = {char('0' + v / 10), char('0' + v % 10), ' ', 0};
        ASSERT_EQ(t.compare(0, 3, num), 0) << t;
        names.push_back(t.substr(3));
    }
    // Names repeat, so a name alone does not identify a beat; the number in front does. The names
    // are collected without it so that the repeats can be counted.
    EXPECT_EQ(std::count(names.begin(), names.end(), "SNRON4"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "4BASS"), 2);
    EXPECT_EQ(presetValueTexts()[17][21], "21 SNRON4");
    EXPECT_EQ(presetValueTexts()[17][52], "52 SNRON4");
    EXPECT_EQ(presetValueTexts()[17][96], "96 4BASS");
}

TEST_F(Labels, LoadLabelsOwnsTheFxDescriptions) {
    // Only LoadLabels writes the descriptions: a second run leaves what the
    // first wrote, and nothing past the last type.
    ValueLabels::LoadLabels();
    // SetUp has already loaded once, so the body adds a second and a third run. A loader that
    // appended to a text instead of assigning it would show up at type 5.
    ValueLabels::LoadLabels();
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[5], "Left-to-right only stereo panning");
    // 121 is the first entry after the last type, 120, and 128 is the last one the description
    // test looks at.
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[121], "");
    EXPECT_EQ(ValueLabels::effectTypeDescriptions()[128], "");
}

TEST_F(Labels, CheckedReadersGiveEmptyTextOutsideTheTables) {
    EXPECT_EQ(ValueLabels::presetValueText(0, 0), " 1. BASMAN");
    EXPECT_EQ(ValueLabels::globalValueText(12, 16), "Chn. 16");
    EXPECT_EQ(ValueLabels::pedalTargetDescription(10), "Drums send to reverb");
    // Each pair breaks a row or a value bound, below or above. Empty text is also what an unused
    // cell inside the table gives, so a caller cannot tell the two apart from the result.
    for (auto [r, v] : std::vector<std::pair<int, int>>{{-1, 0}, {64, 0}, {0, -1}, {0, 257}, {1, 1000}})
        EXPECT_EQ(ValueLabels::presetValueText(r, v), "") << r << "," << v;
    for (auto [r, v] : std::vector<std::pair<int, int>>{{-1, 2}, {17, 0}, {12, -5}, {12, 257}})
        EXPECT_EQ(ValueLabels::globalValueText(r, v), "") << r << "," << v;
    EXPECT_EQ(ValueLabels::pedalTargetDescription(-1), "");
    EXPECT_EQ(ValueLabels::pedalTargetDescription(257), "");
}

// ---- Short names and the controller tables ----

TEST_F(Labels, DrumTimeBasesAndSamples) {
    for (int i = 0; i < 129; ++i) EXPECT_EQ(!UnitCodes::drumTimeBaseNames()[i].empty(), i < 5) << i;
    EXPECT_EQ(UnitCodes::drumTimeBaseNames()[0], "8N");
    EXPECT_EQ(UnitCodes::drumTimeBaseNames()[4], "16S");
    for (int voice = 0; voice < 4; ++voice) {
        // Entry 0 of each voice is a dash, not an empty text; empty begins at entry 10, past the
        // last sample.
        EXPECT_EQ(UnitCodes::drumSampleNames()[voice][0], "-");
        EXPECT_EQ(UnitCodes::drumSampleCodes()[voice][0], "-");
        EXPECT_EQ(UnitCodes::drumSampleNames()[voice][10], "");
        EXPECT_EQ(UnitCodes::drumSampleCodes()[voice][10], "");
        for (int s = 1; s < 10; ++s) {
            const std::string& code = UnitCodes::drumSampleCodes()[voice][s];
            // The last voice has real samples only at 1 to 5. Its entries 6 to 9 hold a dash in
            // both tables, so names and codes must be changed together.
            bool none = voice == 3 && s >= 6;
            EXPECT_EQ(UnitCodes::drumSampleNames()[voice][s] == "-", none) << voice << "," << s;
            if (none) {
                EXPECT_EQ(code, "-");
            } else {
                // A code is three characters and a blank, as in "TMB ". The size is asserted first
                // because the next checks index up to the fourth character.
                ASSERT_EQ(code.size(), 4u) << voice << "," << s;
                EXPECT_EQ(code[3], ' ');
                EXPECT_NE(code[2], ' ');
            }
        }
    }
    EXPECT_EQ(UnitCodes::drumSampleNames()[3][1], "Shaker/Clap/Hihat");
    EXPECT_EQ(UnitCodes::drumSampleCodes()[2][9], "TMB ");
    EXPECT_EQ(UnitCodes::drumSampleNames()[0][9], "Vorn 9000");
}

TEST_F(Labels, LoudestStepLevelIsDrawnOnTheTopRow) {
    // Read by level, 3 goes to row 0, 2 to row 1 and 1 to row 2; level 0 gives row 0 as well. The
    // outer parentheses keep the preprocessor from splitting the macro argument at the commas in
    // the braces.
    EXPECT_EQ(DrumBeat::kLevelRows, (std::array<int32_t, 4>{0, 2, 1, 0}));
}

TEST_F(Labels, ControllerNames) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Bank Change"}, {7, "Main Volume"}, {9, "CC# 09"}, {12, "CC# 12"},
        {32, "BankSelLSB"}, {68, "CC# 68"}, {69, "Hold 2"}, {97, "Data Decr"},
        {98, "CC# 98"}, {100, "CC# 100"}, {127, "CC# 127"}};
    for (auto [n, name] : cases) EXPECT_EQ(ControllerMapTables::controllerNames()[n], name) << n;

    // Counting the real names catches one that was lost to the "CC# " form or added unnoticed,
    // since either would still pass the checks in the loop.
    int named = 0;
    for (int n = 0; n < 128; ++n) {
        const std::string& c = ControllerMapTables::controllerNames()[n];
        ASSERT_FALSE(c.empty()) << n;
        if (c.rfind("CC# ", 0) == 0) {
            std::string num = c.substr(4);
            // Numbers under ten are padded, as in "CC# 09"; stoi reads that as decimal 9.
            EXPECT_GE(num.size(), 2u) << c;
            EXPECT_EQ(std::stoi(num), n) << c;
        } else {
            ++named;
        }
    }
    EXPECT_EQ(named, 23);
}

// The parameter number of each controller target, in target order.
const int kTargetParameter[UnitCodes::kTargets] = {
    2, 7, 11, 0, 1, 2, 16, 3, 8, 9, 10, 20, 21, 22, 4, 5, 6, 7, 14, 11, 11, 11, 19, 12};

TEST_F(Labels, ControllerTargetsNameTheirParameterAndItsRange) {
    for (int t = 0; t < UnitCodes::kTargets; ++t) {
        int p = ControllerMapTables::targetParameters()[t];
        EXPECT_EQ(p, kTargetParameter[t]) << t;
        // The first three targets number their parameter in the global table, the rest in the
        // preset table. The number alone is ambiguous: 11 is the tempo for target 2 but the drum
        // send for targets 19 to 21.
        bool global = t < 3;
        EXPECT_EQ(UnitCodes::targetLabels()[t].rfind("GLOBAL - ", 0) == 0, global) << t;

        // The range is the whole filled range of the parameter's value texts,
        // except the FX speed and depth (whose texts reach further) and the
        // three bands of the drum send.
        const Range* f = findRange(global ? kGlobalFilled : kPresetFilled, p);
        // Stops the test before f is dereferenced when the parameter has no listed range.
        ASSERT_NE(f, nullptr) << t;
        int lo = ControllerMapTables::targetMinimums()[t], hi = ControllerMapTables::targetMaximums()[t];
        EXPECT_GE(lo, f->lo) << t;
        EXPECT_LE(hi, f->hi) << t;
        EXPECT_LT(lo, hi) << t;
        // Targets 15 and 16 end at 99, although the texts of their parameters 5 and 6 run on to
        // 114 and 198. Targets 19 to 21 each cover only part of parameter 11.
        if (t != 15 && t != 16 && (t < 19 || t > 21)) {
            EXPECT_EQ(lo, f->lo) << t;
            EXPECT_EQ(hi, f->hi) << t;
        }
    }
    EXPECT_EQ(UnitCodes::targetLabels()[15], "FX - Speed/Frq");
    EXPECT_EQ(ControllerMapTables::targetMaximums()[15], 99);
    EXPECT_EQ(ControllerMapTables::targetMaximums()[16], 99);
    EXPECT_EQ(UnitCodes::targetLabels()[2], "GLOBAL - Global Tempo");
    EXPECT_EQ(UnitCodes::targetLabels()[23], "Volume");
}

TEST_F(Labels, DrumSendTargetsSplitItsThreeBands) {
    // The bands adjoin without a gap and together fill 0..249, the whole of preset row 11. The
    // last one is half as wide as the others, 50 values against 100.
    const std::vector<std::tuple<int, const char*, int, int>> bands = {
        {19, "DRM - To Delay", 0, 99}, {20, "DRM - To Input", 100, 199}, {21, "DRM - To Reverb", 200, 249}};
    for (auto [t, label, lo, hi] : bands) {
        EXPECT_EQ(UnitCodes::targetLabels()[t], label);
        EXPECT_EQ(ControllerMapTables::targetParameters()[t], 11);
        EXPECT_EQ(ControllerMapTables::targetMinimums()[t], lo) << t;
        EXPECT_EQ(ControllerMapTables::targetMaximums()[t], hi) << t;
    }
}

TEST_F(Labels, TargetRowsPastTheLastStayEmpty) {
    // Parameter 0 is also a real one, used by target 3, so it is the empty label and not the zero
    // that marks an unused row.
    for (int t = UnitCodes::kTargets; t <= 40; ++t) {
        EXPECT_EQ(UnitCodes::targetLabels()[t], "") << t;
        EXPECT_EQ(ControllerMapTables::targetParameters()[t], 0) << t;
        EXPECT_EQ(ControllerMapTables::targetMinimums()[t], 0) << t;
        EXPECT_EQ(ControllerMapTables::targetMaximums()[t], 0) << t;
    }
}

}  // namespace
