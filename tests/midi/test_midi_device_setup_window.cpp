// The second "Midi Setup" window (numbered devices) on the loopback, with the
// unit emulator behind a port named like the unit.
#include "Unit.h"
#include "core/PortChoice.h"
#include "midi/MidiDeviceSetupWindow.h"

#include "MidiTestKit.h"
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "midi/Transport.h"
#include "protocol/MessageText.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace {

using miditest::bytes;
using miditest::MapLog;

// Ties the window to an emulated unit in both directions: what the program sends to the unit's
// destination goes into the emulator, and what the emulator puts out comes back through the source
// of the same name. A test adds its ports first and then calls get(), since the window picks the
// unit's ports by name as it opens.
class MidiDeviceSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is a single shared object, so one left by an earlier test would keep its old
        // ports. Deleting a null pointer does nothing.
        delete MidiDeviceSetupWindow::existing();
        miditest::startOnLoopback();
        mapReg.emplace(map);
    }
    void TearDown() override {
        delete MidiDeviceSetupWindow::existing();
        resetAll();
    }
    // The order of the calls fixes the row numbers the tests use: "Synth" and "Pedal" take row 0,
    // "Kuvo Cube" row 1 on either side. With unitOutput false the unit can be heard but not sent
    // to, and unitIn stays unset.
    void addPorts(bool unitOutput = true) {
        MidiLoopback::addDestination({"Synth", "M", "", "s"}, nullptr);
        if (unitOutput) unitIn = MidiLoopback::addDestination({"Kuvo Cube", "M", "", "ki"}, [this](const std::string& m) {
            unit.receive(m);
        });
        pedal = MidiLoopback::addSource({"Pedal", "M", "", "p"});
        unitOut = MidiLoopback::addSource({"Kuvo Cube", "M", "", "ko"});
        unit.setOutput([this](const std::string& chunk) { MidiLoopback::sendFrom(unitOut, chunk); });
    }
    unitsim::Unit unit{5};
    MidiPorts::EndpointRef unitIn, unitOut, pedal;
    MapLog map;
    // Declared after map, so it is destroyed first and the registration never outlives the object
    // it refers to.
    std::optional<ScopedView<ControllerMapping>> mapReg;  // after resetAll(), which wires the map
};

TEST_F(MidiDeviceSetupWindowTest, OpensTheUnitsPortsByNameAndHearsItsReply) {
    addPorts();
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    EXPECT_EQ(PortChoice::unitInputRow(), 1);
    EXPECT_EQ(PortChoice::unitOutputRow(), 1);
    EXPECT_TRUE(PortChoice::unitPortsFound());
    ASSERT_TRUE(w->unitInputPort && w->unitOutputPort);
    EXPECT_TRUE(w->unitInputPort->isOpen());
    EXPECT_EQ(w->unitInputPort->Tag, "M:Kuvo Cube");
    EXPECT_EQ(w->StatIn->text(), "M:Kuvo Cube Open");
    EXPECT_EQ(w->controllerInputPort, nullptr);  // "Activate" is unticked

    w->Event_Activate();
    EXPECT_EQ(w->Stat->text(), "Not Connected");
    // One message in total: opening the window sent nothing, and Event_Activate() sent the poll.
    ASSERT_EQ(unit.received().size(), 1u);
    // The unit's answer waits for flush(), which is why the status above could still be read as
    // "Not Connected".
    unit.faults.splitChunks = 3;
    unit.flush();
    EXPECT_EQ(w->Stat->text(), "KuvoCube Connected");

    // Short messages from the unit: clock counts, a note is dropped.
    MidiInput::enablePointers();
    // This switch governs the drawing of the pointers; the count goes on without it.
    MidiInput::setClockSensing(true);
    MidiLoopback::sendFrom(unitOut, bytes({0xF8}));
    MidiLoopback::sendFrom(unitOut, bytes({0x90, 0x3C, 0x64}));
    EXPECT_EQ(MidiInput::clockCount(), 1);
    // A clock in the middle of a SysEx message adds nothing to it.
    MidiLoopback::sendFrom(unitOut, bytes({0xF0, 0x7E, 0x00}));
    MidiLoopback::sendFrom(unitOut, bytes({0xF8}));
    EXPECT_EQ(MidiInput::partialMessage(), bytes({0xF0, 0x7E, 0x00}));
}

// Uses a plain recording destination in place of the emulator, so that the exact bytes and their
// order can be compared.
TEST_F(MidiDeviceSetupWindowTest, MessagesLeaveThroughTheOutputPort) {
    std::vector<std::string> got;
    auto dest = MidiLoopback::addDestination({"Kuvo Cube", "M", "", "k"}, [&](const std::string& m) { got.push_back(m); });
    MidiLoopback::addSource({"Kuvo Cube", "M", "", "k2"});
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    Transport::send(bytes({0xFA, 0, 0}));
    Transport::send(bytes({0xF0, 1, 2, 0xF7}));
    EXPECT_EQ(got, (std::vector<std::string>{bytes({0xFA, 0, 0}), bytes({0xF0, 1, 2, 0xF7})}));
    EXPECT_EQ(w->StatOut->text(), "M:Kuvo Cube Data sent");
    // Messages sent while disabled are lost, not queued: the count stays at 2.
    w->cex2_Action();  // "Disable"
    Transport::send(bytes({0xFC, 0, 0}));
    EXPECT_EQ(got.size(), 2u);
    // The last message before this was F0 01 02 F7, so finding the identity request at the end
    // shows that a new one went out.
    w->okwc_Action();  // "Enable" reopens and polls
    EXPECT_EQ(got.back(), bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

// With half of the unit missing neither list shows a selection, yet the input that was found is
// open. An empty list therefore does not mean a closed port.
TEST_F(MidiDeviceSetupWindowTest, UnitMissingOnTheOutputSide) {
    addPorts(false);
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    EXPECT_FALSE(PortChoice::unitPortsFound());
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->cbi), -1);
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->Cbo), -1);
    ASSERT_TRUE(w->unitInputPort);
    EXPECT_TRUE(w->unitInputPort->isOpen());
    EXPECT_EQ(w->unitOutputPort, nullptr);
    EXPECT_TRUE(w->lastMessage.isEmpty());
}

// The port object stays after the selection is gone, merely closed, so isOpen() has to be asked
// and not just the pointer. The output is untouched, and the poll still reaches the unit.
TEST_F(MidiDeviceSetupWindowTest, RemovingTheInputSelectionClosesTheInputAndPolls) {
    addPorts();
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    MidiSetupWindow::selectRow(w->cbi, 1);
    EXPECT_TRUE(w->unitInputPort->isOpen());
    w->cbi->clearSelection();
    EXPECT_EQ(PortChoice::unitInputRow(), -1);
    EXPECT_FALSE(w->unitInputPort->isOpen());
    EXPECT_EQ(w->Stat->text(), "Not Connected");
    EXPECT_EQ(unit.received().size(), 1u);
}

TEST_F(MidiDeviceSetupWindowTest, ControllerInput) {
    addPorts();
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    // The tick is refused because row 1 is already open as the unit's input; the box falls back to
    // unticked.
    MidiSetupWindow::selectRow(w->cbk, 1);  // same row as the unit's input
    QTest::mouseClick(w->ChKbd, Qt::LeftButton);
    EXPECT_FALSE(w->ChKbd->isChecked());

    MidiSetupWindow::selectRow(w->cbk, 0);  // Pedal
    QTest::mouseClick(w->ChKbd, Qt::LeftButton);
    ASSERT_TRUE(w->ChKbd->isChecked());
    EXPECT_EQ(PortChoice::controllerInputRow(), 0);
    ASSERT_TRUE(w->controllerInputPort);
    EXPECT_EQ(w->StatK->text(), "M:Pedal Open");
    // Status BF is a control change on the last channel, so the map gets channel 15 (counted from
    // 0), controller 7, value 100. The note and the two-byte message after it must add no entry.
    MidiLoopback::sendFrom(pedal, bytes({0xBF, 7, 100}));
    MidiLoopback::sendFrom(pedal, bytes({0x90, 60, 100}));
    MidiLoopback::sendFrom(pedal, bytes({0xB0, 7}));  // cut short
    EXPECT_EQ(map.got, (std::vector<std::tuple<int, int, int>>{{15, 7, 100}}));
    // SysEx from the controller goes to the status line: its length, 3, then its bytes in hex.
    MidiLoopback::sendFrom(pedal, bytes({0xF0, 0x01, 0xF7}));
    EXPECT_EQ(w->StatK->text(), "3 F0 01 F7");
}

// Unticking "Activate" closes the controller input whatever the controller
// list shows by then, as in the first window.
TEST_F(MidiDeviceSetupWindowTest, UntickingActivateClosesTheControllerInputWhateverTheListShows) {
    addPorts();
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    struct Case {
        const char* listShows;
        int row;  // -1: no row selected
    };
    // Row 1 is the choice that ticking refuses, and -1 leaves no row to look up; neither check may
    // get in the way of switching off.
    const Case cases[] = {{"the unit's row", 1}, {"no row", -1}};
    for (const Case& c : cases) {
        MidiSetupWindow::selectRow(w->cbk, 0);  // Pedal
        QTest::mouseClick(w->ChKbd, Qt::LeftButton);  // on
        ASSERT_TRUE(w->ChKbd->isChecked()) << c.listShows;
        map.got.clear();
        // Shows that the pedal does reach the map while ticked; without this, the silence checked
        // after unticking would prove nothing.
        MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 1}));
        ASSERT_EQ(map.got.size(), 1u) << c.listShows;

        MidiSetupWindow::selectRow(w->cbk, c.row);
        QTest::mouseClick(w->ChKbd, Qt::LeftButton);  // off
        EXPECT_FALSE(w->ChKbd->isChecked()) << c.listShows;
        MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 2}));
        EXPECT_EQ(map.got.size(), 1u) << "the pedal still reaches the map with " << c.listShows << " shown";
    }
}

TEST_F(MidiDeviceSetupWindowTest, ErrorLines) {
    addPorts();
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    ASSERT_TRUE(w->unitInputPort);
    // For code 1 the line gives the size in decimal and leaves out the bytes.
    w->unitInputPort->DeviceLongError(1, std::string(13, '\x01'));
    EXPECT_EQ(w->StatIn->text(), "M:Kuvo Cube SYSEX SIZE: 13");
    // Other codes are written in hex ahead of the data: 26 becomes 1A, followed by the twelve 0A
    // bytes.
    w->unitInputPort->DeviceLongError(26, std::string(12, '\x0A'));
    EXPECT_EQ(w->StatIn->text(), "M:Kuvo Cube Error Lg1A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A");
    // A short message's error has the reverse order: the three bytes in hex, then the code.
    w->unitInputPort->DeviceError(2, 0x90, 0x3C, 0x64);
    EXPECT_EQ(w->StatIn->text(), "M:Kuvo Cube Error Sh90 3C 64 2");
}

TEST_F(MidiDeviceSetupWindowTest, LayoutAndTexts) {
    MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::get();
    EXPECT_EQ(w->windowTitle(), "Midi Setup");
    EXPECT_EQ(w->size(), QSize(585, 192));
    EXPECT_EQ(w->Check2->text(), "Status");
    EXPECT_EQ(w->Check2->geometry(), QRect(353, 122, 57, 15));
    EXPECT_EQ(w->ChKbd->geometry(), QRect(284, 122, 66, 15));
    EXPECT_EQ(w->okwc->text(), "Enable");
    EXPECT_EQ(w->cex2->text(), "Disable");
    EXPECT_EQ(w->Reset->geometry(), QRect(390, 161, 69, 22));
    EXPECT_EQ(w->More->geometry(), QRect(309, 161, 69, 22));
    EXPECT_EQ(w->Stat->geometry(), QRect(5, 0, 560, 14));
    // The list starts at y 207, below the window's 192 pixels, so it is out of sight until
    // More_Action() grows the window to 302; its lower edge is at 207 + 86 = 293.
    EXPECT_EQ(w->cbi->geometry(), QRect(10, 207, 274, 86));
    // isVisibleTo() tells what would be seen if the window were shown, so the test need not show
    // it.
    EXPECT_FALSE(w->StatIn->isVisibleTo(w));
    EXPECT_FALSE(w->StatOut->isVisibleTo(w));
    EXPECT_TRUE(w->StatK->isVisibleTo(w));
    EXPECT_TRUE(w->Timer3->isActive());
    EXPECT_EQ(w->Timer3->interval(), 100);
    w->More_Action();
    EXPECT_EQ(w->height(), 302);
}

}  // namespace
