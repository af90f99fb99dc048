// The main window on a clean model: the skin and label tables loaded as at
// start-up, both banks filled with named presets, every message sent recorded,
// and every handler entry traced.
#pragma once
#include "ControlsTest.h"
#include "ResetAll.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace maintest {

struct Recorder : Transport::Sink {
    std::vector<std::string> sent;
    void deliver(const std::string& m) override { sent.push_back(m); }
};

// A main window made directly (not through MainWindow::get, so not opened or
// shown), whose key handler records each key before it hands it on.
struct KeyedMain : MainWindow {
    std::vector<std::string> keys;
    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return MainWindow::Event_KeyDown(key);
    }
};

inline void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// "U-03 name" style names, so each row is recognisable.
inline std::string presetName(Bank bank, int i) { return (bank == Bank::User ? "User " : "Fact ") + std::to_string(i); }

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        controlstest::loadSkin();
        UnitMsg::setMessageHeader();
        Transport::setSink(&sink);
        for (const Bank b : UnitData::kBanks)
            for (int i = 0; i < 100; ++i) {
                UnitData::storePreset(b, i, newPresetRecord());
                UnitData::renamePreset(b, i, presetName(b, i));
            }
        MainWindow::traceHandlers = [this](const char* handler, int index) { trace.emplace_back(handler, index); };
    }

    void TearDown() override {
        MainWindow::traceHandlers = nullptr;
        delete opened.data();
        processDeletes();
        resetAll();
    }

    // The window as the program makes it: made, opened and shown.
    MainWindow* open() {
        opened = MainWindow::get();
        return opened;
    }

    // Handler entries traced so far whose name starts with prefix.
    std::vector<std::pair<std::string, int>> traced(const std::string& prefix = "") const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& t : trace)
            if (t.first.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }

    Recorder sink;
    std::vector<std::pair<std::string, int>> trace;
    QPointer<MainWindow> opened;
};

}  // namespace maintest
