// The step templates window against the unit emulator in process: a template
// selected with Auto Send ticked becomes the unit's filter steps.
#include "../protocol/FakeViews.h"
#include "../protocol/test_bankwin_bench.h"
#include "ListWindowKit.h"

using namespace listkit;

namespace {

class StepTemplatesOnTheUnit : public BankBench {
protected:
    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        deleteWindows();
    }
    void TearDown() override {
        deleteWindows();
        BankBench::TearDown();
    }

    void drain() {
        ASSERT_TRUE(runUntil([] { return Transport::pending() == 0; }));
        step(50);
    }

    FakeMain main;
    ScopedView<PresetControlsView, CurrentItemView> mainViews{main};
};

TEST_F(StepTemplatesOnTheUnit, SelectingATemplateWithAutoSendSetsTheUnitsSteps) {
    TemplateListWindow* w = shown(TemplateKind::FilterSteps);
    // Two templates whose steps the unit does not hold now.
    addThroughButton(w, &main.curPName, {"Ramp", "Other"});
    const std::string steps = currentData(TemplateKind::FilterSteps, 10);
    ASSERT_EQ(stored(TemplateKind::FilterSteps, 0).substr(0, 32), steps);
    ASSERT_NE(hex(unit.editPreset().substr(32, 32)), hex(steps));
    unit.clearLog();

    w->AutoL->setChecked(true);
    clickRow(w, 0);
    drain();
    EXPECT_EQ(hex(unit.editPreset().substr(32, 32)), hex(steps));
    EXPECT_EQ(unit.received().size(), 32u) << "each step once";
}

}  // namespace
