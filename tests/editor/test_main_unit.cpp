// The main window with the unit emulator behind the loopback MIDI ports, as in
// a run: what it asks for when it opens, what the unit's answers show, and the
// connection notice.
#include "MainTest.h"
#include "Unit.h"

#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/StaticText.h"
#include "core/PortChoice.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace {

using maintest::MainTest;

class MainOnUnit : public MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        delete MidiSetupWindow::existing();
        MidiPorts::clientFactory = MidiLoopback::newClient;
        clock.start();
    }
    void TearDown() override {
        delete MidiSetupWindow::existing();
        MainTest::TearDown();
    }
    // The unit's ports (or another device only), then the "Midi Setup" window,
    // which picks the unit's ports by name, as at start-up.
    void connect(bool withUnit) {
        if (withUnit) {
            port = MidiLoopback::addDevice("Kuvo Cube", [this](const std::string& m) {
                arrivals.push_back(clock.elapsed());
                unit.receive(m);
            });
            unit.setOutput([this](const std::string& chunk) { port.send(chunk); });
        } else {
            MidiLoopback::addDevice("Other Synth", nullptr);
        }
        MidiSetupWindow::get();
    }

    unitsim::Unit unit{5};
    MidiLoopback::Device port;
    QElapsedTimer clock;
    std::vector<qint64> arrivals;  // ms after the clock started, one per message the unit received
};

TEST_F(MainOnUnit, AsksForTheGlobalsAtOnceAndTheEditBufferASecondLaterThenShowsThem) {
    connect(true);
    ASSERT_TRUE(PortChoice::unitPortsFound());
    clock.restart();
    MainWindow* w = open();
    ASSERT_EQ(unit.received().size(), 1u);
    EXPECT_EQ(unitsim::hex(unit.received()[0]), "F0 00 01 05 01 00 02 00 0E F7");

    for (int i = 0; i < 300 && unit.received().size() < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(unit.received().size(), 2u);
    EXPECT_EQ(unitsim::hex(unit.received()[1]), "F0 00 01 05 01 00 02 00 0A F7");
    EXPECT_GE(arrivals[1], 1000);

    unit.flush();  // both dumps come back through the input port
    const std::string edit = unit.editPreset();
    EXPECT_EQ(w->CurPName->text().toStdString(), unitsim::decodeName(edit.substr(32, 6)));
    EXPECT_EQ(w->CurPNo->text(), "U-00");
    for (const auto& [i, c] : w->ParC.members())
        EXPECT_EQ(c->Value, static_cast<unsigned char>(edit[std::size_t(i)])) << "ParC " << i;
    const std::string globals = unit.globals();
    for (const auto& [g, m] : w->ParM.members())
        EXPECT_EQ(m->Value, static_cast<unsigned char>(globals[std::size_t(g)])) << "ParM " << g;

    // For review: the window showing the unit's preset.
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("main-window-unit.png"));
}

TEST_F(MainOnUnit, NoticeShownOnActivationExactlyWhileTheUnitsPortsAreMissing) {
    for (bool withUnit : {true, false}) {
        SCOPED_TRACE(withUnit ? "unit's ports found" : "no unit's ports");
        delete MidiSetupWindow::existing();
        MidiLoopback::reset();
        connect(withUnit);
        ASSERT_EQ(PortChoice::unitPortsFound(), withUnit);
        MainWindow* w = open();
        EXPECT_EQ(w->StatKC->isHidden(), withUnit);  // on show
        w->StatKC->setVisible(withUnit);             // the opposite, to see activation set it
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
        EXPECT_EQ(w->StatKC->isHidden(), withUnit);
        delete opened.data();
        maintest::processDeletes();
    }
}

// Reset in "Midi Setup" shows on the main window at once whether the unit's
// ports are there now, with no activation of the main window: a unit
// switched on after the start is no longer said to be not connected, and
// one gone is.
TEST_F(MainOnUnit, AResetShowsOnTheMainWindowAtOnceWhetherTheUnitsPortsAreThere) {
    connect(false);
    MainWindow* w = open();
    ASSERT_FALSE(w->StatKC->isHidden());
    MidiSetupWindow* setup = MidiSetupWindow::existing();
    ASSERT_NE(setup, nullptr);

    connect(true);
    setup->Reset1->click();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    EXPECT_TRUE(w->StatKC->isHidden());

    MidiLoopback::remove(port.in);
    MidiLoopback::remove(port.out);
    setup->Reset1->click();
    ASSERT_FALSE(PortChoice::unitPortsFound());
    EXPECT_FALSE(w->StatKC->isHidden());
}

}  // namespace
