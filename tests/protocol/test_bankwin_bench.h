// Test bench of the bank windows and dialogs: a clean data model, the send
// queue on a manual clock, and (for the flows) the unit emulator wired in
// process: what the program sends reaches the unit, what the unit answers goes
// through the SysEx assembly into the receive dispatcher.
#pragma once
#include "ResetAll.h"
#include "Unit.h"
#include "app/Wiring.h"
#include "core/State.h"
#include "midi/MidiInput.h"
#include "midi/Transport.h"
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

#include <functional>
#include <string>
#include <vector>

// Bytes -> "F0 00 7E", from the emulator's own helper.
using unitsim::hex;

class BankBench : public ::testing::Test, public Transport::Sink {
protected:
    unitsim::Unit unit{7};
    Transport::ManualClock clock;
    std::vector<std::string> sent;  // every message that left the program
    bool toUnit = false;            // hand sent messages to the emulator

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
        MidiInput::pointersEnabled = true;
        unit.setOutput([](const std::string& chunk) { MidiInput::receiveChunk(chunk); });
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 100; ++i) {
                State::presetBanks[b][i] = newPresetRecord();
                State::drumBeatBanks[b][i] = newDrumBeatRecord();
            }
        State::editBufferPreset = newPresetRecord();
        State::editBufferDrumBeat = newDrumBeatRecord();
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

    // Messages sent with this command byte (byte 9).
    std::vector<std::string> sentWith(int command) const {
        std::vector<std::string> out;
        for (const auto& m : sent)
            if (m.size() >= 9 && static_cast<unsigned char>(m[8]) == command && static_cast<unsigned char>(m[0]) == 0xF0)
                out.push_back(m);
        return out;
    }
};
