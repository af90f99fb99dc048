// The 8-to-7-bit packing that every dump and every data file uses: seven raw
// bytes become a bit byte (bit j = bit 7 of raw byte j) followed by the seven
// bytes with bit 7 cleared.
#pragma once
#include <string>

namespace Packing {

// 64 raw bytes -> 74, 44 -> 51; any other length gives "".
std::string pack(const std::string& raw);

// 74 packed bytes -> 64, 51 -> 44, 20 -> 16 (a global dump's payload with its
// end byte); any other length gives "".
std::string unpack(const std::string& packed);

}  // namespace Packing
