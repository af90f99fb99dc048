// The built-in default data: presets and drum beats in section-file form,
// made by tools/defaultdata and compiled into the program.
#pragma once
#include <string>

// The whole default data as one byte string; the same text on every call.
const std::string& defaultData();
