/*
 * Turns message bytes into hex text and reports on the setup window whether the message in the
 * shared A____A::minm is the unit's identity reply.
 */
#include "protocol/MIDISYS.h"

#include "core/A____A.h"
#include "core/Views.h"

namespace MIDISYS {

namespace {
// Byte n of a message counted from 1, or -1 when the message is too short.
int byteAt(const std::string& m, std::size_t n) {
    return n >= 1 && n <= m.size() ? static_cast<unsigned char>(m[n - 1]) : -1;
}
}  // namespace

std::string Display_SYSEX(const std::string& msg) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(msg.size() * 3);
    for (unsigned char c : msg) {
        // The high digit is written only when it is not zero: 0x0A gives "A", 0xF7 gives "F7".
        if (c >= 16) out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
        out.push_back(' ');
    }
    if (!out.empty()) out.pop_back();
    return out;
}

void DeviceInq() {
    const std::string& m = A____A::minm;
    const bool identityReply = byteAt(m, 2) == 0x7E && byteAt(m, 4) == 0x06 && byteAt(m, 5) == 0x02;
    // A message that is too short yields -1, which matches none of these values, so it clears the
    // status text like any other mismatch.
    MidiSetupView::get()->setStat(identityReply && byteAt(m, 11) == 0x02 ? "KuvoCube Connected" : "");
}

}  // namespace MIDISYS
