/*
 * Holds the library's slots and item counts, and fits names to a fixed byte width; a width of 0 or
 * less gives an empty string.
 */
#include "core/Vorn_Lib_Module.h"

namespace Vorn_Lib_Module {

std::array<std::array<ProgRef, kItemsPerCategory>, kCategories> VORN_LIB;
std::array<int32_t, kCategories> LIB_SIZE{};

std::string NameStr(const std::string& s, int32_t n) {
    if (n <= 0) return {};
    std::string out = s;
    out.resize(static_cast<std::size_t>(n), ' ');
    return out;
}

void reset() {
    for (auto& cat : VORN_LIB)
        for (auto& item : cat) item.reset();
    LIB_SIZE.fill(0);
}

}  // namespace Vorn_Lib_Module
