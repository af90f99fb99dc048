// A whole run with a MIDI controller: the program on the in-process loopback,
// the unit emulator behind the port named like the unit, and a knob box
// chosen as controller input in "Midi Setup". A map row built in the mapping
// window turns the knob into an edit of the unit's preset.
#include "AppRunKit.h"
#include "ResetAll.h"
#include "Unit.h"
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingWindow.h"
#include "ccmap/ControllerPickList.h"
#include "ccmap/ParameterPickList.h"
#include "controls/Parameter.h"
#include "core/CurrentValues.h"
#include "core/PortChoice.h"
#include "core/Views.h"
#include "editor/MainWindow.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiSetupWindow.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace apprun;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(5);
    return done();
}

// What reaches the main window's parameter controls, handed on to the window.
struct ControlsSpy : PresetControlsView {
    PresetControlsView* main = nullptr;
    std::vector<std::pair<int, int>> values;
    void showPresetValue(int i, int v) override {
        values.emplace_back(i, v);
        main->showPresetValue(i, v);
    }
};

void clickCell(ControllerMappingWindow* w, int row, int column) {
    const QRect r = w->PrGrid->visualRect(w->PrGrid->model()->index(row, column));
    QTest::mouseClick(w->PrGrid->viewport(), Qt::LeftButton, {}, r.center());
}

void clickRow(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

}  // namespace

TEST(AppRunController, AKnobOnTheControllerPortSetsTheUnitsVolumeThroughTheMap) {
    application();
    delete MidiSetupWindow::existing();  // a run before this one may have left it; this run scans afresh
    resetAll();
    const fs::path prefs = freshConfigHome("controller-run") / "KuvoCubeSE";
    qputenv("KCUBE_MIDI_API", "loopback");
    unitsim::Unit unit{5};
    const MidiLoopback::Device unitPort =
        MidiLoopback::addDevice("Kuvo Cube", [&](const std::string& m) { unit.receive(m); });
    unit.setOutput([&](const std::string& chunk) { unitPort.send(chunk); });
    const MidiPorts::EndpointRef knobs = MidiLoopback::addSource({"Knob Box", "Loopback", "", "Knob Box"});
    const std::string volume99 = bytes({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00, 0x01, 0x02, 0x00, 0x0C, 0x03,
                                        0x06, 0xF7});

    const RunReport run = runOnce([&] {
        // "Midi Setup": the unit found by its name, the knob box as controller input.
        MidiSetupWindow* setup = MidiSetupWindow::existing();
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(PortChoice::unitPortsFound());
        int knobRow = -1;
        for (int r = 0; r < setup->cbk->topLevelItemCount(); ++r)
            if (setup->cbk->topLevelItem(r)->text(1).contains("Knob Box")) knobRow = r;
        ASSERT_GE(knobRow, 0);
        MidiSetupWindow::selectRow(setup->cbk, knobRow);
        setup->ChKbd->setChecked(true);

        // Map row 0 as the user builds it: controller 7, channel 1, "Volume", on, mapping on.
        ControllerMappingWindow* w = ControllerMappingWindow::get();
        ASSERT_NE(w, nullptr);
        w->show();
        clickCell(w, 0, 1);
        ASSERT_NE(ControllerPickList::existing(), nullptr);
        clickRow(ControllerPickList::existing()->CntNo, 7);
        clickCell(w, 0, 3);
        ASSERT_NE(ParameterPickList::existing(), nullptr);
        clickRow(ParameterPickList::existing()->CntPar, 24);
        clickCell(w, 0, 7);
        QTest::mouseClick(w->Check1, Qt::LeftButton);
        EXPECT_EQ(w->PrGrid->item(0, 1)->text(), "007 Main Volume");
        EXPECT_EQ(w->PrGrid->item(0, 2)->text(), "1");
        EXPECT_EQ(w->PrGrid->item(0, 3)->text(), "023 Volume");
        EXPECT_EQ(w->PrGrid->item(0, 7)->text(), "ON");
        ASSERT_TRUE(ControllerMap::mappingOn());

        ControlsSpy spy;
        spy.main = PresetControlsView::get();
        PresetControlsView::set(&spy);
        unit.clearLog();

        MidiLoopback::sendFrom(knobs, bytes({0xB0, 0x07, 0x7F}));
        const auto reached = [&] {
            const auto& got = unit.received();
            return std::find(got.begin(), got.end(), volume99) != got.end();
        };
        EXPECT_TRUE(waitFor(reached)) << "the unit received no volume change";
        EXPECT_EQ(static_cast<unsigned char>(unit.editPreset()[12]), 99);
        EXPECT_EQ(CurrentValues::presetValues()[12], 99);
        EXPECT_EQ(spy.values, (std::vector<std::pair<int, int>>{{12, 99}}));
        PresetControlsView::set(spy.main);
        // The main window's "Volume" knob shows the new value.
        MainWindow* main = MainWindow::get();
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->ParC[12], nullptr);
        EXPECT_EQ(main->ParC[12]->Value, 99);
        EXPECT_EQ(main->ParC[12]->ValueLabel, "99");
    });
    EXPECT_EQ(run.exitCode, 0);
    // The quit closed the mapping window, which wrote the map in use back.
    std::ifstream in(prefs / "defult._cc", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), 912u);
    EXPECT_EQ(file.substr(0, 16), std::string(1, '\0') + "Controller Map ");
    EXPECT_EQ(file.substr(16, 7), bytes({0x07, 0x00, 0x18, 0x00, 0x00, 0x00, 0x01}));
    resetAll();
}
