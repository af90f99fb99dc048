// The default names of the library categories.
#pragma once

namespace CategoryNames {

// Writes the 32 default category names into State::categoryLabels, but only when
// every stored name is empty, so a partly named list is never overwritten.
// Returns whether it wrote.
bool writeDefaults();

}  // namespace CategoryNames
