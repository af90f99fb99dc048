#include "controls/CNtMapModule.h"

namespace CNtMapModule {

std::array<std::string, 128> CCCol;
std::array<int32_t, 41> SP_Inx{};
std::array<int32_t, 41> SP_Min{};
std::array<int32_t, 41> SP_Max{};

void reset() {
    for (auto& s : CCCol) s.clear();
    SP_Inx.fill(0);
    SP_Min.fill(0);
    SP_Max.fill(0);
}

}  // namespace CNtMapModule
