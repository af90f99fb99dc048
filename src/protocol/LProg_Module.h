// The current preset as a 64-byte block, and the preset/global parameter sender.
#pragma once
#include <cstdint>
#include <string>

namespace LProg_Module {

// Sends the parameter change header 01 02 kind p (v mod 16) (v div 16) F7:
// kind 0 preset parameter, 2 global setting.
void SendLMP(int32_t kind, int32_t p, int32_t v);

}  // namespace LProg_Module
