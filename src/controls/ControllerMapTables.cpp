#include "controls/ControllerMapTables.h"

namespace ControllerMapTables {

std::array<std::string, 128> controllerNames;
std::array<int32_t, 41> targetParameters{};
std::array<int32_t, 41> targetMinimums{};
std::array<int32_t, 41> targetMaximums{};

void reset() {
    for (auto& s : controllerNames) s.clear();
    targetParameters.fill(0);
    targetMinimums.fill(0);
    targetMaximums.fill(0);
}

}  // namespace ControllerMapTables
