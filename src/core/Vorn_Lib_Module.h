// The preset library store: 32 categories of up to 5001 presets each. The
// file container reads and writes it, the protocol and the controls pad names
// with NameStr; the library window and its commands belong to src/library.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace Vorn_Lib_Module {

constexpr int kCategories = 32;
constexpr int kItemsPerCategory = 5001;

// (category, item): item i of category c is valid for i below LIB_SIZE[c].
extern std::array<std::array<ProgRef, kItemsPerCategory>, kCategories> VORN_LIB;
// Items held per category, 0 to 5001.
extern std::array<int32_t, kCategories> LIB_SIZE;

// s with blanks appended up to n bytes, then cut to its first n bytes.
std::string NameStr(const std::string& s, int32_t n);

// Empties every category.
void reset();

}  // namespace Vorn_Lib_Module
