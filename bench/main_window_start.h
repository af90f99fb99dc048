// The program's start-up, as far as its windows need it. startMainWindow,
// for the benchmarks that time a command given on the main window or while
// it is up: the loopback MIDI system in place of a real one, with a "Kuvo Cube" device
// whose input gets each message sent to the unit (toUnit), and the main
// window made, its periodic request to the unit stopped. Not shown.
#pragma once
#include "app/Wiring.h"
#include "controls/ControlFaces.h"
#include "controls/Pictures.h"
#include "controls/ValueLabels.h"
#include "editor/MainWindow.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/UnitMsg.h"

#include <QTimer>

#include <functional>
#include <string>
#include <utility>

// What every window of the program needs made first: the pictures, value
// labels and control faces, the unit's message header, and the logic joined.
inline void startWindowsLogic() {
    Pictures::setSource(nullptr);
    ValueLabels::LoadLabels();
    ControlFaces::loadKnobFrames();
    ControlFaces::loadLedFaces();
    UnitMsg::setMessageHeader();
    Wiring::connectLogic();
}

inline MainWindow* startMainWindow(std::function<void(const std::string&)> toUnit) {
    startWindowsLogic();
    MidiPorts::clientFactory = MidiLoopback::newClient;
    MidiLoopback::addDevice("Kuvo Cube", std::move(toUnit));
    MidiSetupWindow::get();
    MainWindow* main = MainWindow::get();
    main->ReqTimer1->stop();
    return main;
}
