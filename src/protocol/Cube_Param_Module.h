// The single way to change a preset parameter or a global setting.
#pragma once
#include <cstdint>
#include <string>

namespace Cube_Param_Module {

// Sends the drum beat select message 08 n.
void SENDSEQSELECT(int32_t n);

}  // namespace Cube_Param_Module
