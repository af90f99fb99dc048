// The main window opened as the program opens it, with the unit emulator
// behind the loopback MIDI ports: what the window sends reaches the emulator,
// which logs each message with its arrival time. The emulator answers only
// when a test flushes it, so every message logged was sent by the window.
#pragma once
#include "MainTest.h"
#include "Unit.h"

#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/PortChoice.h"
#include "library/LibraryWindow.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/RenameDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace edittest {

// "F0 00 01 05 01 00 02 00 01 02 kk pp lo hi F7": preset (kind 0) or global
// (kind 2) parameter p := v, from the emulator's own message builder.
inline std::string param(int p, int v) { return unitsim::hex(unitsim::msg::parameterChange(0, p, v)); }
inline std::string global(int g, int v) { return unitsim::hex(unitsim::msg::parameterChange(2, g, v)); }

// The library window, if one was made.
inline LibraryWindow* libraryWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<LibraryWindow*>(w)) return l;
    return nullptr;
}

// The pointer enters a control (its MouseEnter).
inline void enter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

class EditTest : public maintest::MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        delete MidiSetupWindow::existing();
        MidiPorts::clientFactory = MidiLoopback::newClient;
        port = MidiLoopback::addDevice("Kuvo Cube", [this](const std::string& m) {
            arrivals.push_back(clock.elapsed());
            unit.receive(m);
        });
        unit.setOutput([this](const std::string& chunk) { port.send(chunk); });
        MidiSetupWindow::get();
        ASSERT_TRUE(PortChoice::unitPortsFound());
        w = open();
        // The start-up request of the edit buffer would cross the tests' own.
        w->ReqTimer1->stop();
        unit.flush();  // the global settings, asked for at the opening, are shown
        unit.clearLog();
        arrivals.clear();
        trace.clear();
        clock.start();
    }

    void TearDown() override {
        delete ValuePopup::current();
        delete RenameDialog::existing();
        delete libraryWindow();
        delete MidiSetupWindow::existing();
        MainTest::TearDown();
    }

    // A new window on a clean model, for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // What the unit received since the window opened, in hex, in order.
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        for (const std::string& m : unit.received()) out.push_back(unitsim::hex(m));
        return out;
    }

    // The window becomes the active one, so that keys reach its focus.
    void activate() {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    }

    unitsim::Unit unit{5};
    MidiLoopback::Device port;
    QElapsedTimer clock;
    std::vector<qint64> arrivals;  // ms after SetUp, one per message the unit received
    MainWindow* w = nullptr;
};

}  // namespace edittest
