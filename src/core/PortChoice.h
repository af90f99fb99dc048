// PortChoice: the MIDI ports chosen for the unit and the controller, each as
// its row in the lists of the latest scan (-1: none), and whether the scan
// found the unit's two ports. The "Midi Setup" windows choose; the port layer
// connects by these rows; the settings file keeps the three rows (App).
#pragma once
#include <cstdint>

namespace PortChoice {

int32_t unitInputRow();
int32_t unitOutputRow();
int32_t controllerInputRow();

void chooseUnitInput(int32_t row);
void chooseUnitOutput(int32_t row);
void chooseControllerInput(int32_t row);

// The latest scan found the unit's input and output by name: without them the
// main window says "Kuvo Cube NOT connected".
bool unitPortsFound();
void noteUnitPortsFound(bool found);

// Rows 0, nothing found (tests).
void reset();

}  // namespace PortChoice
