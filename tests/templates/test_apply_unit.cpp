// Applying templates against the unit emulator in process: what the unit's
// edit buffers hold afterwards, and the order in which the changes reached it.
#include "../protocol/FakeViews.h"
#include "../protocol/test_bankwin_bench.h"

#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"
#include "templates/Templates.h"

#include <map>

namespace {

class ApplyToUnit : public BankBench {
protected:
    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
    }

    // Until every queued message has left and the unit has answered.
    void drain() {
        ASSERT_TRUE(runUntil([] { return Transport::pending() == 0; }));
        step(50);
    }

    // The preset parameter changes the unit received, as "p=v", in order; any
    // other message as "other".
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        for (const std::string& m : unit.received()) {
            auto b = [&](std::size_t i) { return static_cast<unsigned char>(m[i]); };
            // header, 01, 02, 00 (preset), p, low half, high half, F7
            if (m.size() == 15 && b(8) == 0x01 && b(9) == 0x02 && b(10) == 0x00)
                out.push_back(std::to_string(b(11)) + "=" + std::to_string(b(12) + 16 * b(13)));
            else
                out.push_back("other " + hex(m));
        }
        return out;
    }

    FakeMain main;
    ScopedView<PresetControlsView, CurrentItemView> mainViews{main};
};

std::string changes(const std::vector<std::pair<int, int>>& pass) {
    std::string out;
    for (const auto& [p, v] : pass) out += std::to_string(p) + "=" + std::to_string(v) + " ";
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += s + " ";
    return out;
}

}  // namespace

TEST_F(ApplyToUnit, GroupTemplatesLeaveTheEditBufferHoldingTheirValues) {
    main.parFXState = {{0, 1}, {1, 1}, {3, 1}};  // Amp, FX and Reverb on: 11
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::pair<int, int>> values;  // (parameter, value) in send order
        std::vector<std::pair<int, int>> pass;    // one pass as the unit receives it
    } cases[] = {
        {"amp", 2, {{0, 7}, {1, 55}, {2, 33}, {3, 66}, {16, 44}},
         {{0, 7}, {1, 55}, {2, 33}, {3, 66}, {16, 44}}},
        {"delay", 3, {{8, 100}, {9, 40}, {10, 70}}, {{8, 100}, {9, 40}, {10, 70}, {15, 11}}},
        {"reverb", 4, {{20, 50}, {21, 3}, {22, 20}}, {{20, 50}, {21, 3}, {22, 20}}},
        {"effect", 0, {{4, 30}, {5, 80}, {6, 150}, {7, 60}}, {{4, 30}, {5, 80}, {6, 150}, {7, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string t;
        for (const auto& [p, v] : c.values) t.push_back(static_cast<char>(v));
        std::string expected = unit.editPreset();
        for (const auto& [p, v] : c.pass) expected[static_cast<std::size_t>(p)] = static_cast<char>(v);
        ASSERT_NE(expected, unit.editPreset()) << "the template must change something";
        unit.clearLog();

        Templates::applyTemplate(TemplateStore::kindNumbered(c.kind), t);
        drain();
        EXPECT_EQ(hex(unit.editPreset()), hex(expected));
        EXPECT_EQ(joined(received()), changes(c.pass) + changes(c.pass));
    }
}

TEST_F(ApplyToUnit, FilterStepTemplateSetsTheStepsOnce) {
    std::string t;
    std::vector<std::pair<int, int>> pass;
    for (int s = 0; s < 32; ++s) {
        const int v = (5 * s + 17) % 100;
        t.push_back(static_cast<char>(v));
        pass.emplace_back(32 + s, v);
    }
    std::string expected = unit.editPreset();
    for (const auto& [p, v] : pass) expected[static_cast<std::size_t>(p)] = static_cast<char>(v);
    unit.clearLog();

    Templates::applyTemplate(TemplateKind::FilterSteps, t);
    drain();
    EXPECT_EQ(hex(unit.editPreset()), hex(expected));
    EXPECT_EQ(joined(received()), changes(pass));
}

TEST_F(ApplyToUnit, DrumBeatTemplateBringsItsDrumBeatBack) {
    // The drum beat the unit plays now, as it reports it.
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, 0, 0);
    ASSERT_TRUE(runUntil([] { return isFull(UnitData::editBufferDrumBeat()); }));
    const std::string original = unit.editDrum();
    main.curPName = "Crunch Lead";
    Templates::addCurrentTemplate(TemplateKind::DrumBeat);
    ASSERT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 1);
    const std::string templ = TemplateStore::entries(TemplateKind::DrumBeat)[0];
    ASSERT_EQ(templ.size(), 101u);

    // Another drum beat is chosen.
    int other = 1;
    while (other < 100 && unit.drum(unitsim::User, other).substr(1) == original.substr(1)) ++other;
    ASSERT_LT(other, 100);
    ParameterChange::sendDrumBeatSelect(other);
    drain();
    ASSERT_NE(hex(unit.editDrum().substr(1)), hex(original.substr(1)));
    unit.clearLog();

    Templates::applyTemplate(TemplateKind::DrumBeat, templ);
    drain();
    // Value 0 is the command of the dump that carried it.
    EXPECT_EQ(hex(unit.editDrum().substr(1)), hex(original.substr(1)));
    ASSERT_EQ(unit.received().size(), 2u);
    for (const std::string& m : unit.received()) EXPECT_EQ(hex(m.substr(0, 9)), "F0 00 01 05 01 00 02 00 0D");
    ASSERT_TRUE(UnitData::editBufferDrumBeat());
    EXPECT_EQ(hex(UnitData::editBufferDrumBeat()->Data), hex(templ.substr(0, 51)));
}

// A drum beat chosen in the list comes as a stored dump and is then edited on
// its own values: "Add Current" keeps that drum beat, edits included, and
// applying the template brings it back after another one was chosen.
TEST_F(ApplyToUnit, DrumBeatTemplateKeepsTheChosenAndEditedDrumBeat) {
    ParameterChange::sendDrumBeatSelect(5);
    UnitCodes::requestDump(UnitMsg::kRequestStoredDrum, 5, 0);
    drain();
    ASSERT_EQ(DrumBeat::current().values[8], static_cast<unsigned char>(unit.drum(unitsim::User, 5)[8]));
    ASSERT_FALSE(isFull(UnitData::editBufferDrumBeat())) << "no edit-buffer dump came";
    constexpr int kStep0 = 12;
    const int edited = DrumBeat::current().values[kStep0] == 85 ? 170 : 85;
    DrumBeat::sendDrumBeatValue(kStep0, edited);
    drain();
    std::string wanted = unit.drum(unitsim::User, 5);
    wanted[kStep0] = static_cast<char>(edited);
    ASSERT_EQ(hex(unit.editDrum().substr(1)), hex(wanted.substr(1)));

    main.curPName = "Groove";
    Templates::addCurrentTemplate(TemplateKind::DrumBeat);
    ASSERT_EQ(TemplateStore::entryCount(TemplateKind::DrumBeat), 1);

    int other = 6;
    while (other < 100 && unit.drum(unitsim::User, other).substr(1) == wanted.substr(1)) ++other;
    ASSERT_LT(other, 100);
    ParameterChange::sendDrumBeatSelect(other);
    UnitCodes::requestDump(UnitMsg::kRequestStoredDrum, other, 0);
    drain();
    ASSERT_NE(hex(unit.editDrum().substr(1)), hex(wanted.substr(1)));

    Templates::applyTemplate(TemplateKind::DrumBeat, TemplateStore::entries(TemplateKind::DrumBeat)[0]);
    drain();
    EXPECT_EQ(hex(unit.editDrum().substr(1)), hex(wanted.substr(1)));
    EXPECT_EQ(DrumBeat::current().values[kStep0], edited);
}
