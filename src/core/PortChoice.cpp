/*
 * Keeps the three chosen rows and the ports-found flag in variables private to this source, so the
 * getters and setters are the one way to them. Each row is stored just as given, -1 included.
 */
#include "core/PortChoice.h"

namespace PortChoice {

namespace {
// Before any choice the rows stand at 0, a real row, not at -1.
int32_t g_unitInputRow = 0;
int32_t g_unitOutputRow = 0;
int32_t g_controllerInputRow = 0;
bool g_unitPortsFound = false;
}  // namespace

int32_t unitInputRow() { return g_unitInputRow; }
int32_t unitOutputRow() { return g_unitOutputRow; }
int32_t controllerInputRow() { return g_controllerInputRow; }

void chooseUnitInput(int32_t row) { g_unitInputRow = row; }
void chooseUnitOutput(int32_t row) { g_unitOutputRow = row; }
void chooseControllerInput(int32_t row) { g_controllerInputRow = row; }

bool unitPortsFound() { return g_unitPortsFound; }
void noteUnitPortsFound(bool found) { g_unitPortsFound = found; }

void reset() {
    g_unitInputRow = g_unitOutputRow = g_controllerInputRow = 0;
    g_unitPortsFound = false;
}

}  // namespace PortChoice
