// Test bench of the bank windows and dialogs: a clean data model, the send
// queue on a manual clock, and (for the flows) the unit emulator wired in
// process: what the program sends reaches the unit, what the unit answers goes
// through the SysEx assembly into the receive dispatcher.
#pragma once
#include "ResetAll.h"
#include "Unit.h"
#include "app/Wiring.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "midi/Transport.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include "drumseq/DrumBeatWindow.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/RenameDialog.h"
#include "protocol/TransmitWindow.h"
#include "protocol/WriteDialog.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Bytes -> "F0 00 7E", from the emulator's own helper.
using unitsim::hex;

// The main window's status line as the protocol writes it: the latest text.
struct StatusLine : StatusView {
    std::string text;
    void setStatus(const std::string& t) override { text = t; }
};

class BankBench : public ::testing::Test, public Transport::Sink {
protected:
    unitsim::Unit unit{7};
    Transport::ManualClock clock;
    std::vector<std::string> sent;  // every message that left the program
    bool toUnit = false;            // hand sent messages to the emulator
    struct Timer {
        int64_t due;  // on the manual clock
        std::function<void()> fn;
    };
    std::vector<Timer> timers;  // the protocol's timers still to run (timersOnTheClock)

    void deliver(const std::string& m) override {
        sent.push_back(m);
        if (toUnit) unit.receive(m);
    }

    void SetUp() override {
        resetAll();
        UnitMsg::setMessageHeader();
        Transport::setSink(this);
        Transport::setScheduler(&clock);
        Wiring::connectWindows();  // the Write dialog made when a dump asks for it
        MidiInput::enablePointers();
        unit.setOutput([](const std::string& chunk) { MidiInput::receiveChunk(chunk); });
        for (const Bank b : UnitData::kBanks)
            for (int i = 0; i < 100; ++i) {
                UnitData::storePreset(b, i, newPresetRecord());
                UnitData::storeDrumBeat(b, i, newDrumBeatRecord());
            }
        UnitData::setEditBufferPreset(newPresetRecord());
        UnitData::setEditBufferDrumBeat(newDrumBeatRecord());
    }

    void TearDown() override {
        closeAllWindows();
        resetAll();
    }

    static void closeAllWindows() {
        delete ReceiveWindow::existing();
        delete TransmitWindow::existing();
        delete WriteDialog::existing();
        delete RenameDialog::existing();
        delete DrumBeatWindow::existing();  // built by a received drum beat
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One round: the clock moves on, the unit answers what is due, and the
    // program's timers and events run.
    void step(int ms = 5) {
        clock.advance(ms);
        unit.pump(clock.nowMs() / 1000.0);
        QTest::qWait(1);
    }

    // Steps until done() holds or maxSteps have passed; returns done().
    bool runUntil(const std::function<bool()>& done, int maxSteps = 5000, int ms = 5) {
        for (int i = 0; i < maxSteps && !done(); ++i) step(ms);
        return done();
    }

    // The protocol's timers (the wait for a command's answer) on the manual
    // clock, which the unit's time then follows: passMs runs them.
    void timersOnTheClock() {
        RequestTimers::setRunner([this](int ms, std::function<void()> fn) {
            timers.push_back({clock.nowMs() + ms, std::move(fn)});
        });
        // The two clocks agree from here on (a flush may have put the unit's ahead).
        const auto unitMs = static_cast<int64_t>(std::ceil(unit.now() * 1000.0));
        if (unitMs > clock.nowMs()) clock.advance(unitMs - clock.nowMs());
        unit.pump(double(clock.nowMs()) / 1000.0);
    }
    // Lets ms milliseconds pass at once: the unit's answers due by then arrive
    // and are handled, then the timers due by then run, in the order they
    // were set. Pass less to see what comes between.
    void passMs(int64_t ms) {
        clock.advance(ms);
        const int64_t now = clock.nowMs();
        unit.pump(double(now) / 1000.0 + 1e-9);  // what fell due within this millisecond
        QCoreApplication::processEvents();
        runDueTimers();
        QCoreApplication::processEvents();
    }
    // Runs the protocol's timers due by the clock's time, in the order they were set.
    void runDueTimers() {
        const int64_t now = clock.nowMs();
        const auto due = std::stable_partition(timers.begin(), timers.end(), [now](const Timer& t) { return t.due > now; });
        std::vector<Timer> running(std::make_move_iterator(due), std::make_move_iterator(timers.end()));
        timers.erase(due, timers.end());
        for (Timer& t : running) t.fn();
    }
    // As runUntil, with the protocol's timers on the clock (timersOnTheClock):
    // each step also runs the timers due by then.
    bool runTimedUntil(const std::function<bool()>& done, int maxSteps = 20000, int ms = 50) {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            step(ms);
            runDueTimers();
        }
        return done();
    }

    // Messages sent with this command byte (byte 9).
    std::vector<std::string> sentWith(int command) const {
        std::vector<std::string> out;
        for (const auto& m : sent)
            if (m.size() >= 9 && static_cast<unsigned char>(m[8]) == command && static_cast<unsigned char>(m[0]) == 0xF0)
                out.push_back(m);
        return out;
    }
};
