// ControllerMapTables: the names of the MIDI controllers and the controller target table, filled
// once at start-up by UnitCodes::fillNameTables and read only afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ControllerMapTables {

// controllerNames[n]: name of MIDI continuous controller n.
extern std::array<std::string, 128> controllerNames;
// Controller target t (0 to 23 used): parameter number, lowest and highest value.
// Targets 0 to 2 are global settings, 3 to 23 preset parameters.
extern std::array<int32_t, 41> targetParameters;
extern std::array<int32_t, 41> targetMinimums;
extern std::array<int32_t, 41> targetMaximums;

// Empties the four tables (tests).
void reset();

}  // namespace ControllerMapTables
