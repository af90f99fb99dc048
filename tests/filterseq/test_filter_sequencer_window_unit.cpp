// The filter sequencer window against the unit emulator in process: the unit's
// edit preset is received into the bars, and a line drawn with the mouse
// leaves the ramp in the unit's edit preset, every flag kept.
#include "../controls/ControlsTest.h"
#include "../protocol/test_bankwin_bench.h"

#include "controls/Pictures.h"
#include "editor/MainCommands.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterSequencerWindow.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FilterFlow : public BankBench {
protected:
    void SetUp() override {
        BankBench::SetUp();
        toUnit = true;
        Pictures::setSource(nullptr);
    }
    void TearDown() override {
        delete FilterSequencerWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BankBench::TearDown();
    }
    void drain() {
        ASSERT_TRUE(runUntil([] { return Transport::pending() == 0; }));
        step(50);
    }
};

}  // namespace

TEST_F(FilterFlow, ALineDrawnOverSteps8To11LeavesTheRampInTheUnitsEditPreset) {
    std::string block = unit.editPreset();
    for (int s = 0; s < 32; ++s) block[std::size_t(32 + s)] = static_cast<char>(70);
    block[41] = static_cast<char>(70 + 128);  // step 9's envelope trigger on
    unit.setEditPreset(block);

    FilterSequencerWindow* w = FilterSequencerWindow::get();
    w->show();
    UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0);
    drain();
    ASSERT_EQ(w->SFC->Value[9], 70);  // the bars show the unit's steps

    MainCommands::setFilterTool(2);
    auto x = [&](int bar) { return w->SFC->barLeft[std::size_t(bar)] + 6; };
    controlstest::press(w->SFC, x(8), 109 - 20);
    controlstest::drag(w->SFC, x(10), 109 - 35);
    controlstest::drag(w->SFC, x(11), 109 - 50);
    controlstest::release(w->SFC, x(11), 109 - 50);
    drain();

    const std::string now = unit.editPreset();
    std::string want = block;
    want[40] = 20;
    want[41] = static_cast<char>(30 + 128);
    want[42] = 40;
    want[43] = 50;
    EXPECT_EQ(hex(now), hex(want));
}
