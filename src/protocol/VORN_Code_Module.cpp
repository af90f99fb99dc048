/*
 * Turns 8-bit data into bytes below 128, as SysEx data must be, and back again. Each group of up
 * to seven bytes becomes one byte of collected top bits (bit 0 for the first) followed by the same
 * bytes with their top bit cleared. Both directions take only fixed sizes and answer any other
 * with an empty string.
 */
#include "protocol/VORN_Code_Module.h"

namespace VORN_Code_Module {

std::string PackVorn(const std::string& raw) {
    // 64 bytes make ten groups, the last of one byte, so 10 + 64 = 74 come out; 44 bytes make
    // seven groups, so 7 + 44 = 51.
    if (raw.size() != 64 && raw.size() != 44) return {};
    std::string out;
    out.reserve(raw.size() == 64 ? 74 : 51);
    for (std::size_t start = 0; start < raw.size(); start += 7) {
        const std::size_t end = start + 7 < raw.size() ? start + 7 : raw.size();
        unsigned char bits = 0;
        for (std::size_t i = start; i < end; ++i)
            if (static_cast<unsigned char>(raw[i]) & 0x80) bits |= static_cast<unsigned char>(1u << (i - start));
        out.push_back(static_cast<char>(bits));
        for (std::size_t i = start; i < end; ++i)
            out.push_back(static_cast<char>(static_cast<unsigned char>(raw[i]) & 0x7F));
    }
    return out;
}

std::string UnPackVorn(const std::string& packed) {
    std::size_t count;
    switch (packed.size()) {
        case 20: count = 16; break;
        case 74: count = 64; break;
        case 51: count = 44; break;
        default: return {};
    }
    // The short last group is read as if padded with blanks; values read from
    // the padding are never returned.
    const std::string ext = packed + std::string(10, ' ');
    std::string out;
    out.reserve(count + 7);
    // From 74 bytes ten groups yield 70 values, which the final resize cuts to 64.
    for (std::size_t g = 0; (g + 1) * 8 <= ext.size() && out.size() < count; ++g) {
        int b = static_cast<unsigned char>(ext[g * 8]);
        int add[7] = {};
        // A bit byte of 128 or more (damaged data) sets all seven values.
        for (int j = 6; j >= 0; --j) {
            if (b >= (1 << j)) {
                add[j] = 128;
                b -= 1 << j;
            }
        }
        for (int j = 0; j < 7; ++j) {
            const int v = static_cast<unsigned char>(ext[g * 8 + 1 + j]) + add[j];
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    out.resize(count);
    return out;
}

}  // namespace VORN_Code_Module
