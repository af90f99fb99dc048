// The default names of the library categories.
#pragma once

namespace VTQ_Initial_Module {

// Writes the 32 default category names into A____A::CatLabel, but only when
// every stored name is empty, so a partly named list is never overwritten.
// Returns whether it wrote.
bool InitCat();

}  // namespace VTQ_Initial_Module
