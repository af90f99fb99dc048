// ControllerMapTables: the names of the MIDI controllers and the controller target table, filled
// once at start-up by UnitCodes::fillNameTables and read only afterwards. The
// tables are kept with that builder (controls/ValueLabels_Fill.cpp), their one
// writer; everyone else reads them here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ControllerMapTables {

// controllerNames()[n]: name of MIDI continuous controller n.
const std::array<std::string, 128>& controllerNames();
// Controller target t (0 to 23 used): parameter number, lowest and highest value.
// Targets 0 to 2 are global settings, 3 to 23 preset parameters.
const std::array<int32_t, 41>& targetParameters();
const std::array<int32_t, 41>& targetMinimums();
const std::array<int32_t, 41>& targetMaximums();

// Empties the four tables (tests).
void reset();

}  // namespace ControllerMapTables
