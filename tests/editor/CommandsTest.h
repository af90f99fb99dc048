// The main window's commands on a clean model: the main window fixture, with
// every message sent recorded (and, when a test wires one, handed to the unit
// emulator, whose answers come back through the SysEx assembly), the send
// queue on a manual clock, the template operations of the group commands
// recorded, and every window a command opens closed again afterwards.
#pragma once
#include "MainTest.h"
#include "Unit.h"

#include "app/Wiring.h"
#include "core/App.h"
#include "core/CurrentValues.h"
#include "core/PortChoice.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/MainCommands.h"
#include "filterseq/FilterSequencerWindow.h"
#include "midi/MidiInput.h"
#include "midi/MidiSetupWindow.h"
#include "midi/Transport.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/RenameDialog.h"
#include "protocol/RequestTimers.h"
#include "protocol/TransmitWindow.h"
#include "protocol/WriteDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace commandtest {

using unitsim::hex;

// The template operations of the group commands, recorded by the kind's
// number: building gives a text that names the group it was built for.
struct TemplateCalls {
    static inline std::vector<int32_t> created;
    static inline std::vector<std::pair<int32_t, std::string>> applied;

    static int32_t number(TemplateKind kind) { return static_cast<int32_t>(TemplateStore::numberOf(kind)); }
    static std::string create(TemplateKind kind) {
        created.push_back(number(kind));
        return "values of group " + std::to_string(number(kind));
    }
    static void send(TemplateKind kind, const std::string& t) { applied.emplace_back(number(kind), t); }

    TemplateCalls() {
        created.clear();
        applied.clear();
        MainCommands::templateBuilder = &create;
        MainCommands::templateApplier = &send;
    }
    ~TemplateCalls() {
        MainCommands::templateBuilder = saved.first;
        MainCommands::templateApplier = saved.second;
    }
    TemplateCalls(const TemplateCalls&) = delete;
    TemplateCalls& operator=(const TemplateCalls&) = delete;

private:
    std::pair<decltype(MainCommands::templateBuilder), decltype(MainCommands::templateApplier)> saved{
        MainCommands::templateBuilder, MainCommands::templateApplier};
};

// Every message that left the program, with the time it left; handed on to
// the unit emulator while one is attached.
struct Wire : Transport::Sink {
    struct Sent {
        std::string bytes;
        int64_t ms;
    };
    std::vector<Sent> sent;
    Transport::ManualClock clock;
    unitsim::Unit* unit = nullptr;

    void deliver(const std::string& m) override {
        sent.push_back({m, clock.nowMs()});
        if (unit) unit->receive(m);
    }
    std::vector<std::string> hexes() const {
        std::vector<std::string> out;
        for (const Sent& s : sent) out.push_back(hex(s.bytes));
        return out;
    }
};

// Closes whatever window a command may have opened.
inline void closeCommandWindows() {
    delete RenameDialog::existing();
    delete WriteDialog::existing();
    delete ReceiveWindow::existing();
    delete TransmitWindow::existing();
    delete MidiSetupWindow::existing();
    delete DrumBeatWindow::existing();
    delete FilterSequencerWindow::existing();
    maintest::processDeletes();
}

class CommandTest : public maintest::MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        Transport::setSink(&wire);
        Transport::setScheduler(&wire.clock);
    }
    void TearDown() override {
        closeCommandWindows();
        Transport::reset();
        MainTest::TearDown();
    }

    // The window makers of a run (the Write dialog, the drum beat window), but
    // closing the main window does not end the test program.
    static void connectWindows() {
        Wiring::connectWindows();
        App::quitProgram = nullptr;
    }

    // The unit emulator on the other end of the wire: it receives every message
    // sent, and its answers arrive through the SysEx assembly.
    void attachUnit() {
        wire.unit = &unit;
        unit.setOutput([](const std::string& chunk) { MidiInput::receiveChunk(chunk); });
    }
    // The main window with the unit found and attached, the Write dialog made
    // as in a run; the globals asked for at the opening have arrived.
    // The window's own start-up request (its single-shot timer, on the real
    // clock) is stopped: on a slow machine it would fire in the middle of a
    // case and ask the unit for its edit buffer once more.
    MainWindow* openWithTheUnit() {
        connectWindows();
        attachUnit();
        PortChoice::noteUnitPortsFound(true);
        MainWindow* w = open();
        w->ReqTimer1->stop();
        answer();
        return w;
    }
    // Every answer the unit has queued arrives, and the program's events run.
    void answer() {
        unit.flush();
        QCoreApplication::processEvents();
    }

    // The protocol's timers (the wait for a command's answer) on the wire's
    // clock, which the unit's time then follows: see passMs.
    void timersOnTheWireClock() {
        RequestTimers::setRunner([this](int ms, std::function<void()> fn) {
            timers.push_back({wire.clock.nowMs() + ms, std::move(fn)});
        });
        // The two clocks agree from here on (a flush may have put the unit's ahead).
        const auto unitMs = static_cast<int64_t>(std::ceil(unit.now() * 1000.0));
        if (unitMs > wire.clock.nowMs()) wire.clock.advance(unitMs - wire.clock.nowMs());
        unit.pump(double(wire.clock.nowMs()) / 1000.0);
    }
    // Lets ms milliseconds pass: every answer of the unit and every timer
    // comes at its own time, in the order of their times, and the program's
    // events run after each.
    void passMs(int64_t ms) {
        const int64_t end = wire.clock.nowMs() + ms;
        for (;;) {
            int64_t next = end;
            for (const Timer& t : timers) next = std::min(next, t.due);
            if (const double due = unit.nextDue(); std::isfinite(due))
                next = std::min(next, static_cast<int64_t>(std::ceil(due * 1000.0 - 1e-6)));
            if (next > wire.clock.nowMs()) wire.clock.advance(next - wire.clock.nowMs());
            const int64_t now = wire.clock.nowMs();
            unit.pump(double(now) / 1000.0 + 1e-9);  // what fell due within this millisecond
            const auto due =
                std::stable_partition(timers.begin(), timers.end(), [now](const Timer& t) { return t.due > now; });
            std::vector<Timer> running(std::make_move_iterator(due), std::make_move_iterator(timers.end()));
            timers.erase(due, timers.end());
            for (Timer& t : running) t.fn();
            QCoreApplication::processEvents();
            if (now >= end) break;
        }
    }

    // Runs the program's events until done() holds, at most ms milliseconds;
    // returns done().
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QTest::qWait(5);
        return done();
    }

    // Press and release inside a control, as a click.
    static void click(QWidget* c, int x = 5, int y = 5) {
        controlstest::press(c, x, y);
        controlstest::release(c, x, y);
    }

    // The current values from a preset of the emulator (its name included).
    static void setCurrentValues(const std::string& block64) {
        for (int i = 0; i < 64; ++i) CurrentValues::setPresetValue(i, static_cast<unsigned char>(block64[std::size_t(i)]));
    }

    Wire wire;
    unitsim::Unit unit{11};
    struct Timer {
        int64_t due;  // on the wire's clock
        std::function<void()> fn;
    };
    std::vector<Timer> timers;
};

}  // namespace commandtest
