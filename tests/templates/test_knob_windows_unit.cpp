// The knob template windows against the unit emulator in process, behind the
// loopback MIDI ports: what the unit's edit buffer holds after a template was
// applied from a window.
#include "../core/CoreTestSupport.h"
#include "../editor/EditTest.h"
#include "KnobWindowKit.h"

#include "app/Wiring.h"
#include "controls/StaticText.h"
#include "midi/Transport.h"

#include <QCheckBox>

using namespace knobkit;

namespace {

// How long the sends of a template may take to reach the unit: they go at
// the link's pace, which a busy machine slows; only a hang passes it.
constexpr int kDeadlineMs = 120000;

class KnobWindowOnUnit : public edittest::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        deleteWindows();
        ASSERT_TRUE(App::setPreferencesFolder(coretest::scratch()));
        Wiring::connectWindows();
    }
    void TearDown() override {
        deleteWindows();
        EditTest::TearDown();
    }
};

TEST_F(KnobWindowOnUnit, SelectingAnAmpTemplateWithAutoSendSetsTheUnitsAmp) {
    const std::string before = unit.editPreset();
    ASSERT_EQ(before.size(), 64u);
    // Every value differs from what the unit holds.
    const int params[] = {0, 1, 2, 3, 16};
    std::vector<int> values;
    for (int p : params) {
        const int now = static_cast<unsigned char>(before[static_cast<std::size_t>(p)]);
        values.push_back(p == 0 ? (now + 7) % 40 : (now + 33) % 100);
    }
    fill(TemplateKind::Amp, {{{1, 1, 1, 1, 1}, "Other"}, {values, "Stage"}});
    TemplateKnobWindow* amp = AmpTemplateWindow::existing();
    ASSERT_NE(amp, nullptr);
    ASSERT_TRUE(amp->AutoL->isChecked());
    unit.clearLog();

    clickRow(amp, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Transport::pending() == 0 && unit.received().size() == 10; }, kDeadlineMs))
        << unit.received().size() << " messages";
    std::string expected = before;
    for (std::size_t i = 0; i < values.size(); ++i) {
        expected[static_cast<std::size_t>(params[i])] = static_cast<char>(values[i]);
        EXPECT_EQ(w->ParC[params[i]]->Value, values[i]);
        EXPECT_EQ(amp->ParC[params[i]]->Value, values[i]);
    }
    EXPECT_EQ(unitsim::hex(unit.editPreset()), unitsim::hex(expected));
}

TEST_F(KnobWindowOnUnit, SelectingAnEffectTemplateWithAutoSendSetsTheUnitsEffect) {
    const std::string before = unit.editPreset();
    ASSERT_EQ(before.size(), 64u);
    auto now = [&](int p) { return static_cast<unsigned char>(before[static_cast<std::size_t>(p)]); };
    // Every value differs from what the unit holds; the type is a keyed one.
    const int type = now(4) == 100 ? 101 : 100;
    const std::vector<int> values{type, (now(5) + 33) % 100, (now(6) + 33) % 100, (now(7) + 33) % 100};
    fill(TemplateKind::Effect, {{{1, 1, 1, 1}, "Other"}, {values, "Keyed"}});
    TemplateKnobWindow* fx = EffectTemplateWindow::existing();
    ASSERT_NE(fx, nullptr);
    ASSERT_TRUE(fx->AutoL->isChecked());
    unit.clearLog();

    clickRow(fx, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Transport::pending() == 0 && unit.received().size() == 8; }, kDeadlineMs))
        << unit.received().size() << " messages";
    std::string expected = before;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int p = 4 + static_cast<int>(i);
        expected[static_cast<std::size_t>(p)] = static_cast<char>(values[i]);
        EXPECT_EQ(w->ParC[p]->Value, values[i]);
        EXPECT_EQ(fx->ParC[p]->Value, values[i]);
    }
    EXPECT_EQ(unitsim::hex(unit.editPreset()), unitsim::hex(expected));
    EXPECT_TRUE(fx->ParC[5]->isHidden());
    EXPECT_EQ(fx->LabFX[6]->text(), "FX Key");
}

}  // namespace
