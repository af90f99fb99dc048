/*
 * Converts data blocks between 8-bit bytes and the 7-bit form that SysEx can carry. Each group of
 * up to seven bytes travels behind one byte that collects their top bits. The length alone tells
 * which block it is, and an unknown length gives an empty string.
 */
#include "protocol/Packing.h"

#include "protocol/UnitMsg.h"

namespace Packing {

using namespace UnitMsg;

std::string pack(const std::string& raw) {
    if (raw.size() != kPresetBlockLen && raw.size() != kDrumBlockLen) return {};
    std::string out;
    out.reserve(raw.size() == kPresetBlockLen ? kPresetPackedLen : kDrumPackedLen);
    for (std::size_t start = 0; start < raw.size(); start += 7) {
        const std::size_t end = start + 7 < raw.size() ? start + 7 : raw.size();
        unsigned char bits = 0;
        // Bit 0 belongs to the first byte of the group: 80 01 FF gives bits 05, and the group goes
        // out as 05 00 01 7F.
        for (std::size_t i = start; i < end; ++i)
            if (static_cast<unsigned char>(raw[i]) & 0x80) bits |= static_cast<unsigned char>(1u << (i - start));
        out.push_back(static_cast<char>(bits));
        for (std::size_t i = start; i < end; ++i)
            out.push_back(static_cast<char>(static_cast<unsigned char>(raw[i]) & 0x7F));
    }
    return out;
}

std::string unpack(const std::string& packed) {
    std::size_t count;
    switch (packed.size()) {
        case kGlobalPackedLen: count = kGlobalBlockLen; break;
        case kPresetPackedLen: count = kPresetBlockLen; break;
        case kDrumPackedLen: count = kDrumBlockLen; break;
        default: return {};
    }
    // The short last group is read as if padded with blanks; values read from
    // the padding are never returned.
    const std::string ext = packed + std::string(10, ' ');
    std::string out;
    out.reserve(count + 7);
    for (std::size_t g = 0; (g + 1) * 8 <= ext.size() && out.size() < count; ++g) {
        int b = static_cast<unsigned char>(ext[g * 8]);
        int add[7] = {};
        // A bit byte of 128 or more (damaged data) sets all seven values.
        for (int j = 6; j >= 0; --j) {
            // Peels the bits off from the top: 5 sets add[2], leaves 1, and that sets add[0].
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
    // Cuts off what the padding produced: a last group with two real values still yields seven,
    // and five go.
    out.resize(count);
    return out;
}

}  // namespace Packing
