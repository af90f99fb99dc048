// The small fixed name tables: drum time bases, drum samples and their codes,
// step level rows (in A____A), the MIDI controller names and the controller
// target table. Built once at start-up by Vorn_Functions::Fill_Labels, just
// before Labels_Module::LoadLabels, and read only afterwards.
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

}  // namespace CNtMapModule

namespace Vorn_Functions {

inline constexpr int kTargets = 24;  // controller targets in use

// SndLab[t]: label of controller target t.
extern std::array<std::string, 41> SndLab;

// Fills A____A::lab_TB, lab_SAM, lab_SAMS, SeqMap, CNtMapModule::CCCol,
// SP_Inx, SP_Min, SP_Max and SndLab.
void Fill_Labels();

// Empties SndLab, CCCol and the three target columns (tests); the A____A
// tables are emptied by A____A::reset().
void Reset_Fill_Labels();

}  // namespace Vorn_Functions
