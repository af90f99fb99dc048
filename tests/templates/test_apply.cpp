// Building templates from the current preset, applying and previewing them,
// "Add Current", and templates from the user bank.
#include "TemplateTest.h"

#include "../protocol/FakeViews.h"
#include "../protocol/ProtocolTest.h"
#include "controls/ValueLabels.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/UnitData.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"
#include "protocol/Packing.h"
#include "protocol/UnitMsg.h"

#include <initializer_list>
#include <optional>

using namespace Templates;
using templatetest::stored;

namespace {

// Values above 127 also fit: the cast keeps the low eight bits, so 150 becomes a char that may
// read as negative. Whoever reads it back has to go through unsigned char to get 150 again.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string pad(const std::string& name) { return Library::paddedName(name, 50); }

// A 51-byte drum beat record as an edit-buffer dump carries it: the header's
// last byte, the command 0D, then 49 bytes.
std::string drumRecord(int seed) {
    // The modulo keeps the 49 bytes at 0 to 99. With seed 7 they begin 7, 10, 13 and reach 0 again
    // at i = 31, where 7 + 93 = 100.
    std::string r = bytes({0x00, 0x0D});
    for (int i = 0; i < 49; ++i) r.push_back(static_cast<char>((seed + 3 * i) % 100));
    return r;
}

// Every message that leaves, as "p=v@ms" for a preset parameter change,
// "drum@ms" for an edit-buffer drum beat dump, the bytes otherwise; ms count
// from origin.
struct TimedSink : Transport::Sink {
    Transport::ManualClock& clock;
    int64_t origin = 0;
    std::vector<std::string> log;
    // The clock is held by reference, so it must outlive the sink. Times are taken at delivery,
    // not when a message is queued, which is what makes the pauses visible in the log.
    explicit TimedSink(Transport::ManualClock& c) : clock(c) {}

    void deliver(const std::string& m) override {
        const std::string at = "@" + std::to_string(clock.nowMs() - origin);
        // Reads a byte as unsigned. Both conditions below test the size first, so b is not asked
        // for a parameter byte that a message of another length lacks. The value of a change
        // travels in two halves of four bits: 150 arrives as 6 and 9, and 6 + 16 * 9 gives 150
        // back.
        auto b = [&](std::size_t i) { return static_cast<unsigned char>(m[i]); };
        // Parameter change: header, 01, 02, 00 (preset), p, low half, high half, F7.
        if (m.size() == 15 && b(UnitMsg::kCommandAt) == UnitMsg::kParameterChange && b(10) == 0)
            log.push_back(std::to_string(b(11)) + "=" + std::to_string(b(12) + 16 * b(13)) + at);
        else if (m.size() == UnitMsg::kDrumDumpLen && b(UnitMsg::kCommandAt) == UnitMsg::kEditDrum)
            log.push_back("drum" + at);
        else
            log.push_back(Hex(m) + at);
    }
};

// Adds what applying needs to the fake template windows: a message header, a sink that notes the
// time of each delivery, a clock moved by hand and a fake main window.
class Apply : public templatetest::TemplateFixture {
protected:
    // The base part runs first because it calls resetAll; the header, sink and scheduler of this
    // fixture are put in place after that.
    void SetUp() override {
        TemplateFixture::SetUp();
        UnitMsg::setMessageHeader();
        Transport::setSink(&sink);
        Transport::setScheduler(&clock);
    }

    // Lets the send queue run out; what left, with its times.
    std::vector<std::string> sent() {
        // One second is well beyond the longest sequence expected here, whose last change leaves
        // at 150 ms. The clock stays advanced and the log is not emptied, so a test that calls
        // this repeatedly must clear the log and move the origin itself.
        clock.advance(1000);
        return sink.log;
    }

    FakeMain main;
    // Declared after main, and so destroyed before it; the registration does not outlive the fake
    // it refers to.
    ScopedView<PresetControlsView, CurrentItemView> mainViews{main};
    Transport::ManualClock clock;
    // Must stay below clock: it is built from a reference to it, and members are initialised in
    // the order of declaration.
    TimedSink sink{clock};
};

// "p=v@ms" for each step of one pass over params, values and times.
std::vector<std::string> changes(std::initializer_list<std::tuple<int, int, int>> steps) {
    std::vector<std::string> out;
    for (const auto& [p, v, ms] : steps) out.push_back(std::to_string(p) + "=" + std::to_string(v) + "@" + std::to_string(ms));
    return out;
}

// Step s holds 2 * s + 1, so the 32 values are 1, 3, 5 up to 63. All differ, which shows up a
// swapped or shifted step.
std::string steps32() {
    std::string t;
    for (int s = 0; s < 32; ++s) t.push_back(static_cast<char>(2 * s + 1));
    return t;
}

}  // namespace

// ---- Applying ----

TEST_F(Apply, EachKindSendsInItsOrderWithItsPauses) {
    // Switch n counts as bit n of the word, so switches 0 and 2 make 1 + 4 = 5. The delay cases
    // expect this word as a fourth change after their own three values.
    main.parFXState = {{0, 1}, {2, 1}};  // Amp and Delay on: parameter 15 is 5
    // Filter steps are expected in a single pass with no pauses, on parameters 32 to 63, unlike
    // the knob groups, which go out twice.
    std::vector<std::string> stepsOnce;
    for (int s = 0; s < 32; ++s) stepsOnce.push_back(std::to_string(32 + s) + "=" + std::to_string(2 * s + 1) + "@0");
    // 51 record bytes and a name padded to 50 make the 101 bytes a drum beat needs; the cases
    // below with 100 and 102 bytes must send nothing.
    const std::string drum = drumRecord(7) + pad("Beat");

    // The times show where the pauses lie. Effect waits 50 ms after its first change and 10 ms
    // after the others, so its second pass starts at 80. The other knob groups use 5 ms. Amp and
    // delay have no pause after their last change, so parameter 16 and the second parameter 0 both
    // leave at 20; reverb does pause there and starts again at 15. A guard held by the caller
    // silences parameter changes, but not the drum beat dump.
    struct Case {
        const char* what;
        int32_t kind;
        std::string t;
        bool callerGuard;
        std::vector<std::string> expected;
    } cases[] = {
        {"effect", 0, bytes({30, 80, 150, 60}), false,
         changes({{4, 30, 0}, {5, 80, 50}, {6, 150, 60}, {7, 60, 70},
                  {4, 30, 80}, {5, 80, 130}, {6, 150, 140}, {7, 60, 150}})},
        {"amp", 2, bytes({7, 55, 33, 66, 44}), false,
         changes({{0, 7, 0}, {1, 55, 5}, {2, 33, 10}, {3, 66, 15}, {16, 44, 20},
                  {0, 7, 20}, {1, 55, 25}, {2, 33, 30}, {3, 66, 35}, {16, 44, 40}})},
        {"amp entry with its name", 2, bytes({7, 55, 33, 66, 44}) + pad("Clean"), false,
         changes({{0, 7, 0}, {1, 55, 5}, {2, 33, 10}, {3, 66, 15}, {16, 44, 20},
                  {0, 7, 20}, {1, 55, 25}, {2, 33, 30}, {3, 66, 35}, {16, 44, 40}})},
        {"amp, caller holds the guard", 2, bytes({7, 55, 33, 66, 44}), true, {}},
        {"delay", 3, bytes({100, 40, 70}), false,
         changes({{8, 100, 0}, {9, 40, 5}, {10, 70, 10}, {15, 5, 15},
                  {8, 100, 15}, {9, 40, 20}, {10, 70, 25}, {15, 5, 30}})},
        {"reverb", 4, bytes({50, 3, 20}), false,
         changes({{20, 50, 0}, {21, 3, 5}, {22, 20, 10}, {20, 50, 15}, {21, 3, 20}, {22, 20, 25}})},
        {"filter steps", 9, steps32(), false, stepsOnce},
        {"filter steps, caller holds the guard", 9, steps32(), true, {}},
        {"drum beat of 101", 1, drum, false, {"drum@0", "drum@0"}},
        {"drum beat of 101 under the guard", 1, drum, true, {"drum@0", "drum@0"}},
        {"drum beat of 100", 1, drum.substr(0, 100), false, {}},
        {"drum beat of 102", 1, drum + " ", true, {}},
        {"short effect", 0, bytes({30, 80, 150}), true, {}},
        {"short amp", 2, bytes({7, 55, 33, 66}), false, {}},
        {"short filter steps", 9, steps32().substr(0, 31), true, {}},
        {"empty", 2, "", true, {}},
        {"kind without a group", 5, bytes({1, 2, 3}), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.log.clear();
        // The clock runs on from case to case, so each case counts its milliseconds from its own
        // start.
        sink.origin = clock.nowMs();
        // Optional, so that the guard is taken just for the cases that ask for it. It is released
        // at the end of the loop body, after sent() has run the queue, so delayed messages also
        // leave while the caller still holds it.
        std::optional<EchoGuard::Scope> caller;
        if (c.callerGuard) caller.emplace();
        applyTemplate(TemplateStore::kindNumbered(c.kind), c.t);
        EXPECT_EQ(EchoGuard::isSet(), c.callerGuard) << "the guard ends as the caller had it";
        EXPECT_EQ(sent(), c.expected);
    }
}

// An applied value must arrive in three places: the current values, the control on the main window
// and the knob of the template's own window.
TEST_F(Apply, ValuesAreHeldShownAndPreviewed) {
    // Switches 1 and 3 make 2 + 8 = 10, the word expected in parameter 15 after the delay case.
    main.parFXState = {{1, 1}, {3, 1}};
    struct Case {
        int32_t kind;
        std::string t;
        std::map<int32_t, int32_t> values;
    } cases[] = {
        {0, bytes({30, 80, 150, 60}), {{4, 30}, {5, 80}, {6, 150}, {7, 60}}},
        {2, bytes({7, 55, 33, 66, 44}), {{0, 7}, {1, 55}, {2, 33}, {3, 66}, {16, 44}}},
        {3, bytes({100, 40, 70}), {{8, 100}, {9, 40}, {10, 70}}},
        {4, bytes({50, 3, 20}), {{20, 50}, {21, 3}, {22, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        applyTemplate(TemplateStore::kindNumbered(c.kind), c.t);
        for (const auto& [p, v] : c.values) {
            EXPECT_EQ(CurrentValues::presetValues()[static_cast<std::size_t>(p)], v) << p;
            EXPECT_EQ(main.parC[p].value, v) << p;
        }
        // Compares the whole map, so a knob too many fails as well. For delay this means that
        // parameter 15, though set by applying, is not shown in the template window.
        EXPECT_EQ(list(c.kind).knobs, c.values);
    }
    // The delay template also set the switches' word, shown on the switches.
    EXPECT_EQ(CurrentValues::presetValues()[15], 10);
    // The switches that are off are shown too, as 0, not just the two that are on.
    EXPECT_EQ(main.parFX, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}));

    // Filter steps and drum beats have no knobs to preview on.
    applyTemplate(TemplateKind::FilterSteps, steps32());
    for (int s = 0; s < 32; ++s) EXPECT_EQ(CurrentValues::presetValues()[static_cast<std::size_t>(32 + s)], 2 * s + 1);
    applyTemplate(TemplateKind::DrumBeat, drumRecord(3) + pad("Beat"));
    // An assertion that ends the test, because the next line dereferences the record.
    ASSERT_TRUE(UnitData::editBufferDrumBeat());
    // The record gets the 51 data bytes alone; the padded name at the end of the template is not
    // part of Data.
    EXPECT_EQ(UnitData::editBufferDrumBeat()->Data, drumRecord(3));
    EXPECT_TRUE(list(TemplateKind::DrumBeat).knobs.empty());
    EXPECT_TRUE(list(TemplateKind::FilterSteps).knobs.empty());
}

// Bytes are taken from the front in the order of the kind's group, and extra bytes are ignored.
// With 1, 3, 5, 7, 9 at the front, amp's fifth value 9 lands on parameter 16, not 4.
TEST_F(Apply, PreviewTouchesOnlyTheKnobsOfItsWindow) {
    const std::string t = steps32();  // long enough for every kind
    struct Case {
        int32_t kind;
        std::map<int32_t, int32_t> knobs;
    } cases[] = {
        {0, {{4, 1}, {5, 3}, {6, 5}, {7, 7}}},
        {2, {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {16, 9}}},
        {3, {{8, 1}, {9, 3}, {10, 5}}},
        {4, {{20, 1}, {21, 3}, {22, 5}}},
        {1, {}},
        {9, {}},
        {5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Clearing all ten windows before each case lets the check below catch a preview that
        // reaches another kind's window.
        for (auto& l : lists) l.knobs.clear();
        previewTemplate(TemplateStore::kindNumbered(c.kind), t);
        for (int32_t k = 0; k < 10; ++k)
            EXPECT_EQ(list(k).knobs, (k == c.kind ? c.knobs : std::map<int32_t, int32_t>{})) << "window " << k;
    }
    // Three bytes where effect needs four: nothing is shown, not even the three values present.
    // The knobs were last cleared in the loop's final case, which sets none, so they start out
    // empty here.
    previewTemplate(TemplateKind::Effect, bytes({1, 2, 3}));  // shorter than the data part
    previewTemplate(TemplateKind::Amp, "");
    EXPECT_TRUE(list(TemplateKind::Effect).knobs.empty());
    EXPECT_TRUE(list(TemplateKind::Amp).knobs.empty());
    // A preview stores, shows elsewhere and sends nothing.
    EXPECT_EQ(CurrentValues::presetValues(), CurrentValues::Values{});
    EXPECT_TRUE(main.parC.empty());
    EXPECT_TRUE(sent().empty());
}

// ---- Building ----

TEST_F(Apply, CreateTakesTheGroupInOrderAndPastesBack) {
    // Each parameter holds its own number plus 10, so a byte tells where it came from: the 26 that
    // ends the amp template is parameter 16.
    for (std::size_t p = 0; p < 64; ++p) CurrentValues::setPresetValue(p, static_cast<int32_t>(p) + 10);
    std::string steps;
    for (int s = 32; s < 64; ++s) steps.push_back(static_cast<char>(s + 10));
    struct Case {
        int32_t kind;
        std::string expected;
    } cases[] = {
        {0, bytes({14, 15, 16, 17})},
        {2, bytes({10, 11, 12, 13, 26})},
        {3, bytes({18, 19, 20})},
        {4, bytes({30, 31, 32})},
        {9, steps},
        {1, ""},  // no drum beat yet
        {5, ""},
        {-1, ""},
    };
    // A kind without a parameter group, a number outside the kinds and a missing drum beat all
    // give an empty string, not an error.
    for (const Case& c : cases) EXPECT_EQ(buildTemplate(TemplateStore::kindNumbered(c.kind)), c.expected) << TemplateStore::kindNumbered(c.kind);

    const DrumBeatRef edit = newDrumBeatRecord();
    edit->Data = drumRecord(1);
    UnitData::setEditBufferDrumBeat(edit);
    EXPECT_EQ(buildTemplate(TemplateKind::DrumBeat), drumRecord(1));

    // Copy, change the preset, paste: the group comes back.
    const auto before = CurrentValues::presetValues();
    // All five groups are copied before the preset is zeroed; the values pasted below can then
    // come from nowhere but the clipboards.
    for (int32_t kind : {0, 2, 3, 4, 9}) Clipboards::storeParameters(TemplateStore::kindNumbered(kind), buildTemplate(TemplateStore::kindNumbered(kind)));
    for (int p = 0; p < 64; ++p) CurrentValues::setPresetValue(p, 0);
    for (int32_t kind : {0, 2, 3, 4, 9}) applyTemplate(TemplateStore::kindNumbered(kind), Clipboards::parameters(TemplateStore::kindNumbered(kind)));
    // Checks the knob groups in full and the steps by their first, one middle and last parameter.
    // Parameter 15 is left out: no template carries it, and pasting delay sets it from the main
    // window's switches.
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 20, 21, 22, 32, 47, 63})
        EXPECT_EQ(CurrentValues::presetValues()[static_cast<std::size_t>(p)], before[static_cast<std::size_t>(p)]) << p;
}

// ---- Add Current ----

TEST_F(Apply, AddCurrentNamesTheTemplateAfterThePreset) {
    // These two values choose the labels that the effect and amp cases expect in their names, so
    // they must be set before the templates are added.
    CurrentValues::setPresetValue(4, 12);
    CurrentValues::setPresetValue(0, 3);
    ValueLabels::LoadLabels();  // effect type 12 "12. FLANG 1 ", amp model 3 " 4. DELUXE"
    // Ten characters longer than the name field, to show that a long name is cut to 50 and does
    // not lengthen the entry.
    const std::string sixty(60, 'n');
    // Effect and amp names are the first six characters of the preset name, three blanks and the
    // label of the value. The amp label " 4. DELUXE" brings a blank of its own, hence four in a
    // row. "Cln" is not filled up to six. Other kinds take the preset name as it is, and an empty
    // name still adds an entry.
    struct Case {
        int32_t kind;
        std::string presetName;
        std::string name;
    } cases[] = {
        {0, "Crunch Lead", "Crunch   12. FLANG 1 "},
        {2, "Crunch Lead", "Crunch    4. DELUXE"},
        {2, "Cln", "Cln    4. DELUXE"},
        {4, "Crunch Lead", "Crunch Lead"},
        {3, sixty, sixty.substr(0, 50)},
        {9, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presetName + " as kind " + std::to_string(c.kind));
        main.curPName = c.presetName;
        // Amp occurs twice in the table, so its second case starts with one entry; the count
        // before the command is also the slot of the new entry.
        const int32_t before = TemplateStore::entryCount(TemplateStore::kindNumbered(c.kind));
        // Row -1 stands for no selected row, which this command does not need.
        runTemplateCommand(TemplateStore::kindNumbered(c.kind), TemplateCommand::AddCurrent, -1);
        ASSERT_EQ(TemplateStore::entryCount(TemplateStore::kindNumbered(c.kind)), before + 1);
        const std::string& added = TemplateStore::entries(TemplateStore::kindNumbered(c.kind))[static_cast<std::size_t>(before)];
        EXPECT_EQ(added, buildTemplate(TemplateStore::kindNumbered(c.kind)) + pad(c.name));
        ASSERT_EQ(list(c.kind).rowCount(), before + 1);
        EXPECT_EQ(list(c.kind).rows.back()[1], pad(c.name));
    }
    // No value text for the effect type: the six characters and the blanks.
    ValueLabels::reset();
    main.curPName = "Crunch Lead";
    addCurrentTemplate(TemplateKind::Effect);
    EXPECT_EQ(stored(TemplateKind::Effect).back(), buildTemplate(TemplateKind::Effect) + pad("Crunch   "));
}

// A list of exactly 999 entries takes no more, and neither does one of 1001, while a list that
// already holds 1000 takes one more.
TEST_F(Apply, AddCurrentStopsAt999And1001) {
    main.curPName = "Lead";
    struct Case {
        int32_t held;
        int32_t after;
    } cases[] = {{998, 999}, {999, 999}, {1000, 1001}, {1001, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        clearTemplates(TemplateKind::Reverb);
        // "abc" has the three bytes of a reverb data part, so the filler entries have the proper
        // length. Storing does not set the number of entries; the next line does.
        for (int32_t i = 0; i < c.held; ++i) TemplateStore::storeEntry(TemplateKind::Reverb, static_cast<std::size_t>(i), templatetest::entry("abc", "x"));
        TemplateStore::setEntryCount(TemplateKind::Reverb, c.held);
        showAllTemplates(TemplateKind::Reverb);
        addCurrentTemplate(TemplateKind::Reverb);
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), c.after);
        EXPECT_EQ(list(TemplateKind::Reverb).rowCount(), c.after);
        if (c.after > c.held) {
            EXPECT_EQ(TemplateStore::entries(TemplateKind::Reverb)[static_cast<std::size_t>(c.held)], buildTemplate(TemplateKind::Reverb) + pad("Lead"));
        }
        // Each case has by now reached 999 or 1001, so a second press must leave the count alone,
        // including in the cases where the first one added an entry.
        addCurrentTemplate(TemplateKind::Reverb);  // further presses add nothing
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), c.after);
    }
}

// Neither a missing drum beat nor one of 50 bytes, one short of a whole record, may add an entry
// or a row.
TEST_F(Apply, AddCurrentDrumBeatWantsAWholeDrumBeat) {
    main.curPName = "Crunch Lead";
    addCurrentTemplate(TemplateKind::DrumBeat);  // no drum beat yet
    const DrumBeatRef edit = newDrumBeatRecord();
    edit->Data = drumRecord(5).substr(0, 50);
    UnitData::setEditBufferDrumBeat(edit);
    addCurrentTemplate(TemplateKind::DrumBeat);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 0);
    EXPECT_TRUE(list(TemplateKind::DrumBeat).rows.empty());

    // The edit buffer shares this record, so the change reaches it without setting the drum beat
    // again.
    edit->Data = drumRecord(5);
    addCurrentTemplate(TemplateKind::DrumBeat);
    EXPECT_EQ(stored(TemplateKind::DrumBeat), std::vector<std::string>{drumRecord(5) + pad("Crunch Lead")});
    // The template is whole: applying it sends the drum beat.
    applyTemplate(TemplateKind::DrumBeat, stored(TemplateKind::DrumBeat)[0]);
    EXPECT_EQ(sent(), (std::vector<std::string>{"drum@0", "drum@0"}));
}

// ---- Templates from the user bank ----

namespace {

// User preset i: parameter p holds (7 i + p) mod 100, named "PRE-ii".
std::string userBlock(int i) {
    std::string block(64, '\0');
    // Preset 2 starts at 14, and its parameter 20 is 34. Neighbouring presets differ by 7 at every
    // parameter (mod 100), so an entry built from the wrong preset shows.
    for (int p = 0; p < 64; ++p) block[static_cast<std::size_t>(p)] = static_cast<char>((7 * i + p) % 100);
    return block;
}
// Two digits throughout, as in "PRE-07", so every name has exactly six characters and survives the
// shortening in effect and amp names whole.
std::string userName(int i) { return std::string("PRE-") + (i < 10 ? "0" : "") + std::to_string(i); }

// Fills the whole user bank with 100 distinct presets, packed the way the import expects to find
// them, and loads the labels that effect and amp names are built with.
class UserBank : public Apply {
protected:
    void SetUp() override {
        Apply::SetUp();
        for (int i = 0; i < 100; ++i) {
            auto prog = newPresetRecord();
            prog->Data = Packing::pack(userBlock(i));
            prog->Name = userName(i);
            UnitData::storePreset(Bank::User, i, prog);
        }
        ValueLabels::LoadLabels();
    }

    // Holds n entries of kind, shown.
    void hold(TemplateKind kind, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            TemplateStore::storeEntry(kind, i, templatetest::entry(templatetest::data(kind, 1), "old"));
        TemplateStore::setEntryCount(kind, n);
        showAllTemplates(kind);
        // Showing the held entries refilled the list once already; starting from 0 lets a test
        // count the refills of the import alone.
        list(kind).refills = 0;
    }
};

// Picks the bytes of the given parameters in the given order, which is how the expected data part
// of a template is put together from a preset's block.
std::string at(const std::string& block, std::initializer_list<int> params) {
    std::string out;
    for (int p : params) out.push_back(block[static_cast<std::size_t>(p)]);
    return out;
}

}  // namespace

TEST_F(UserBank, ReverbTemplatesFromAnEmptyList) {
    addUserBankTemplates(TemplateKind::Reverb);
    // The loop and the row checks below rely on these 100 entries, so a wrong count ends the test
    // here.
    ASSERT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Reverb)[static_cast<std::size_t>(i)], at(userBlock(i), {20, 21, 22}) + pad(userName(i))) << i;
    ASSERT_EQ(list(TemplateKind::Reverb).rowCount(), 100);
    EXPECT_EQ(list(TemplateKind::Reverb).rows.front(), (std::array<std::string, 2>{"001", pad("PRE-00")}));
    EXPECT_EQ(list(TemplateKind::Reverb).rows.back()[0], "100");
    // The list is rebuilt once after the whole import, not once per preset.
    EXPECT_EQ(list(TemplateKind::Reverb).refills, 1);
    EXPECT_EQ(list(TemplateKind::Reverb).selected, -1);
    // Nothing reaches the preset, the knobs or the unit.
    EXPECT_EQ(CurrentValues::presetValues(), CurrentValues::Values{});
    EXPECT_TRUE(list(TemplateKind::Reverb).knobs.empty());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(status().empty());
}

TEST_F(UserBank, AmpAndEffectNameTheModelDelayKeepsTheWholeName) {
    // One name shorter than the six characters kept for amp and effect, and one that fills the
    // name field completely.
    UnitData::renamePreset(Bank::User, 1, "Fuzz");
    UnitData::renamePreset(Bank::User, 2, std::string(50, 'L'));
    // With five entries held, the import must append: preset i goes to slot 5 + i, and its row is
    // numbered from 006.
    hold(TemplateKind::Amp, 5);
    addUserBankTemplates(TemplateKind::Amp);
    addUserBankTemplates(TemplateKind::Delay);
    ASSERT_EQ(TemplateStore::entryCount(TemplateKind::Amp), 105);
    ASSERT_EQ(TemplateStore::entryCount(TemplateKind::Delay), 100);
    for (int i = 0; i < 100; ++i) {
        const std::string block = userBlock(i);
        const std::string& amp = TemplateStore::entries(TemplateKind::Amp)[static_cast<std::size_t>(5 + i)];
        EXPECT_EQ(amp.size(), 55u);
        EXPECT_EQ(amp.substr(0, 5), at(block, {0, 1, 2, 3, 16})) << i;
        EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[static_cast<std::size_t>(i)].substr(0, 3), at(block, {8, 9, 10})) << i;
    }
    // Amp labels count from 1: presets 0, 1 and 2 hold the models 0, 7 and 14 and show 1, 8 and
    // 15. Labels with one digit begin with a blank, which makes four blanks after the name instead
    // of three.
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[5].substr(5), pad("PRE-00    1. BASMAN"));
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[6].substr(5), pad("Fuzz    8. MAR800"));
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Amp)[7].substr(5), pad("LLLLLL   15. BIG90S"));
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[2].substr(3), std::string(50, 'L'));
    EXPECT_EQ(list(TemplateKind::Amp).rows[5][0], "006");
    EXPECT_EQ(list(TemplateKind::Amp).rowCount(), 105);

    // Twice in the effect window: two equal runs of 100.
    addUserBankTemplates(TemplateKind::Effect);
    addUserBankTemplates(TemplateKind::Effect);
    const auto fx = stored(TemplateKind::Effect);
    // Ends the test on a wrong size, since the comparison below steps 100 entries into the vector.
    ASSERT_EQ(fx.size(), 200u);
    EXPECT_TRUE(std::equal(fx.begin(), fx.begin() + 100, fx.begin() + 100));
    // Preset 3 holds 7 * 3 + 4 = 25 in parameter 4. Effect labels carry the value itself, so the
    // name shows 25, not 26 as an amp label would.
    EXPECT_EQ(fx[3], at(userBlock(3), {4, 5, 6, 7}) + pad("PRE-03   25. RNFI 24 "));
}

// A list holds 1001 entries at most. From 901 all 100 presets fit exactly and no message appears;
// from 902 there is room for 99, and the status line says so.
TEST_F(UserBank, AFullListTakesWhatFitsAndSaysSo) {
    struct Case {
        int32_t held;
        int32_t after;
        std::vector<std::string> status;
    } cases[] = {
        {901, 1001, {}},
        {902, 1001, {"Template list full: 99 of 100 user presets added"}},
        {950, 1001, {"Template list full: 51 of 100 user presets added"}},
        {1001, 1001, {"Template list full: 0 of 100 user presets added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        status().clear();
        hold(TemplateKind::Delay, c.held);
        addUserBankTemplates(TemplateKind::Delay);
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Delay), c.after);
        EXPECT_EQ(status(), c.status);
        // Holds for the full list too: it is refilled once even when nothing could be added.
        EXPECT_EQ(list(TemplateKind::Delay).refills, 1);
        EXPECT_EQ(list(TemplateKind::Delay).rowCount(), c.after);
        // Slot 1000 holds the last preset that fitted, in bank order.
        const int last = 1000 - c.held;
        // With 902 held, the last preset that fits is 98. With 1001 held the result is -1: no
        // preset was taken, so there is no entry to compare.
        if (last >= 0) {
            EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[1000], at(userBlock(last), {8, 9, 10}) + pad(userName(last)));
        }
    }
}

// A preset that is absent, one byte short or one byte too long is passed over, which leaves 97 of
// the 100.
TEST_F(UserBank, MissingAndDamagedPresetsAreSkipped) {
    const auto& bank = UnitData::presetBanks()[Bank::User];
    UnitData::storePreset(Bank::User, 3, nullptr);
    UnitData::updatePreset(Bank::User, 7, bank[7]->Data.substr(0, bank[7]->Data.size() - 1), bank[7]->Name);
    UnitData::updatePreset(Bank::User, 8, std::string(bank[8]->Data) + "x", bank[8]->Name);
    addUserBankTemplates(TemplateKind::Reverb);
    const auto got = stored(TemplateKind::Reverb);
    ASSERT_EQ(got.size(), 97u);
    EXPECT_EQ(got[2], at(userBlock(2), {20, 21, 22}) + pad("PRE-02"));
    EXPECT_EQ(got[3], at(userBlock(4), {20, 21, 22}) + pad("PRE-04"));
    // The entries close up without gaps: presets 3, 7 and 8 are missing before preset 9, so it
    // lands in slot 6.
    EXPECT_EQ(got[6], at(userBlock(9), {20, 21, 22}) + pad("PRE-09"));
    // Skipped presets are not reported; the status message is for a lack of room.
    EXPECT_TRUE(status().empty());
}

TEST_F(UserBank, OnlyTheKnobKindsImport) {
    // Drum beat and filter steps have no knobs, and 5 and -1 have no parameter group. For all four
    // the call must leave every store and every list untouched, without even a refill.
    for (int32_t kind : {1, 9, 5, -1}) addUserBankTemplates(TemplateStore::kindNumbered(kind));
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(TemplateStore::entryCount(TemplateStore::kindNumbered(k)), 0) << k;
        EXPECT_EQ(list(k).refills, 0) << k;
    }
}
