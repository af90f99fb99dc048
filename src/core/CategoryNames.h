// The names of the 32 library categories: the settings file gives them,
// the library window renames them, everyone reads them here.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace CategoryNames {

using Names = std::array<std::string, 32>;

// The names, by category; empty until the settings file or writeDefaults
// gives them.
const Names& names();

// Category cat (0 to 31) is called name; any other cat changes nothing.
void rename(int32_t cat, std::string name);

// Writes the 32 default category names, but only when every stored name is
// empty, so a partly named list is never overwritten. Returns whether it
// wrote.
bool writeDefaults();

// Every name empty (tests).
void reset();

}  // namespace CategoryNames
