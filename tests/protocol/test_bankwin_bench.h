// Test bench of the bank windows and dialogs: a clean data model, the send
// queue on a manual clock, and (for the flows) the unit emulator wired in
// process: what the program sends reaches the unit, what the unit answers goes
// through the SysEx assembly into the receive dispatcher.
#pragma once
#include "ResetAll.h"
#include "app/Wiring.h"
#include "core/A____A.h"
#include "midi/Module2.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "Unit.h"

#include "drumseq/LSeq.h"
#include "protocol/M_REC.h"
#include "protocol/M_TRN.h"
#include "protocol/RenameX.h"
#include "protocol/WriteSnd.h"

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
        UnitMsg::SetQHEAD();
        Transport::setSink(this);
        Transport::setScheduler(&clock);
        Wiring::connectWindows();  // the Write dialog made when a dump asks for it
        Module2::BarPosEN = true;
        unit.setOutput([](const std::string& chunk) { Module2::SysexFilter(chunk); });
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 100; ++i) {
                A____A::VORN_PRG[b][i] = newProg();
                A____A::VORN_SEQ[b][i] = newSeq();
            }
        A____A::VORN_PED = newProg();
        A____A::VORN_SED = newSeq();
    }

    void TearDown() override {
        closeAllWindows();
        resetAll();
    }

    static void closeAllWindows() {
        delete M_REC::existing();
        delete M_TRN::existing();
        delete WriteSnd::existing();
        delete RenameX::existing();
        delete LSeq::existing();  // built by a received drum beat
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
