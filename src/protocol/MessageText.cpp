/*
 * Formats messages as hex text and recognises the unit's identity reply, which it reports both on
 * the setup window and to the caller.
 */
#include "protocol/MessageText.h"

#include "core/Views.h"
#include "protocol/UnitMsg.h"

namespace MessageText {

namespace {
// The byte at offset i (from 0) of a message, or -1 when the message is too short.
int byteAt(const std::string& m, std::size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : -1; }
}  // namespace

std::string hexText(const std::string& msg) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Three characters a byte is the most needed: two digits and a blank.
    out.reserve(msg.size() * 3);
    for (unsigned char c : msg) {
        if (c >= 16) out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
        out.push_back(' ');
    }
    // The guard matters for an empty message, as pop_back on an empty string is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

bool checkIdentityReply(const std::string& m) {
    using namespace UnitMsg;
    const bool identityReply = byteAt(m, kUniversalAt) == kUniversalNonRealTime &&
                               byteAt(m, kSubId1At) == kGeneralInformation && byteAt(m, kSubId2At) == kIdentityReply;
    const bool unit = identityReply && byteAt(m, kFamilyAt) == kUnitFamily;
    // Set on either outcome, so a reply that does not match clears an earlier "Connected".
    MidiSetupView::get()->showConnectionStatus(unit ? "KuvoCube Connected" : "");
    return unit;
}

}  // namespace MessageText
