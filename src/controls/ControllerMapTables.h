// CNtMapModule's tables; the controller map and its files are ccmap/CNtMapModuleQt.h.
// The names of the MIDI controllers and the controller target table, filled
// once at start-up by Vorn_Functions::Fill_Labels and read only afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace CNtMapModule {

// CCCol[n]: name of MIDI continuous controller n.
extern std::array<std::string, 128> CCCol;
// Controller target t (0 to 23 used): parameter number, lowest and highest value.
// Targets 0 to 2 are global settings, 3 to 23 preset parameters.
extern std::array<int32_t, 41> SP_Inx;
extern std::array<int32_t, 41> SP_Min;
extern std::array<int32_t, 41> SP_Max;

// Empties the four tables (tests).
void reset();

}  // namespace CNtMapModule
