// Dump fixtures as the unit sends them.
#pragma once
#include "ProtocolTest.h"
#include "protocol/Packing.h"

namespace dumps {

inline const std::string kHeadBytes = H("F0 00 01 05 01 00 02 00");

// A preset block with recognisable values and the name codes at 32 to 37.
inline std::string presetBlock(int seed, const std::string& nameCodes = H("0C 0D 0E 0F 10 11")) {
    std::string b(64, '\0');
    for (int i = 0; i < 64; ++i) b[i] = static_cast<char>((seed + i * 3) % 100);
    b[4] = 10;  // effect type with all three knobs shown
    b[14] = 120;
    b.replace(32, 6, nameCodes);
    return b;
}

// Command 02 or 0B; `length` cuts or pads the 85-byte message (extra bytes are 00
// before the F7).
inline std::string preset(uint8_t command, const std::string& block, std::size_t length = 85) {
    std::string m = kHeadBytes + static_cast<char>(command) + '\x02' + Packing::pack(block);
    while (m.size() + 1 < length) m.push_back('\0');
    m.push_back('\xF7');
    if (m.size() > length) m = m.substr(0, length - 1) + '\xF7';
    return m;
}

inline std::string drumBlock(uint8_t command, int tempo) {
    std::string b(44, '\0');
    b[0] = static_cast<char>(command);  // value 0 is the command byte
    b[3] = 2;
    b[4] = 12;
    b[5] = 25;
    b[6] = 30;
    b[7] = 41;
    b[8] = static_cast<char>(tempo);
    for (int s = 0; s < 32; ++s) b[12 + s] = static_cast<char>((s * 37) & 0xFF);
    return b;
}

// The 59-byte drum dump of an unpacked block; value 0 becomes the command byte.
inline std::string drum(uint8_t command, std::string block) {
    block[0] = static_cast<char>(command);
    const std::string record = Packing::pack(block);  // 00, command, 49 bytes
    return kHeadBytes.substr(0, 7) + record + '\xF7';
}

inline std::string global(const std::string& block16) {
    std::string packed = Packing::pack(block16 + std::string(48, '\0')).substr(0, 19);
    return kHeadBytes + '\x0F' + '\x00' + packed + '\xF7';
}

}  // namespace dumps
