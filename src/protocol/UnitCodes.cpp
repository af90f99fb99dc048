/*
 * Translates between text and the unit's one-byte name codes, sends dump requests, and builds
 * captions from raw preset blocks. codeOf and charOf are inverse tables that must change together.
 * The readers accept a block of any length, putting a default where a byte is absent.
 */
#include "protocol/UnitCodes.h"

#include "protocol/TransferWait.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

namespace UnitCodes {

namespace {
// Characters of codes 38 to 50, in code order.
const char kMarks[] = "*+()\\/'<>?_[]";

uint8_t codeOf(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 1);
    if (c == '-') return 11;
    // Lower case folds to upper case, so 'a' and 'A' both give 65 - 53 = 12 and read back as 'A'.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 53);
    for (int i = 0; kMarks[i]; ++i)
        if (c == static_cast<unsigned char>(kMarks[i])) return static_cast<uint8_t>(38 + i);
    // Characters without a code, the space among them, become 0, which charOf turns into a space.
    return 0;
}

char charOf(unsigned char code) {
    if (code >= 1 && code <= 10) return static_cast<char>('0' + code - 1);
    if (code == 11) return '-';
    if (code >= 12 && code <= 37) return static_cast<char>(code + 53);
    if (code >= 38 && code <= 50) return kMarks[code - 38];
    return ' ';
}
}  // namespace

void requestDump(int32_t cmd, int32_t a, int32_t b) {
    const std::string m = UnitMsg::DumpRequest(cmd, a, b);
    // An empty message means there is no request to send, so none is noted either.
    if (m.empty()) return;
    UnitLink::sendSysex(m);
    if (cmd == UnitMsg::kRequestGlobal) TransferWait::askedOutside(UnitMsg::kGlobalDump);
}

std::string toNameCode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) out.push_back(static_cast<char>(codeOf(c)));
    return out;
}

std::string readPresetName(const std::string& block) {
    std::string out;
    for (std::size_t i = UnitMsg::kNameAt; i < UnitMsg::kNameAt + UnitMsg::kNameLen; ++i)
        out.push_back(i < block.size() ? charOf(static_cast<unsigned char>(block[i])) : ' ');
    return out;
}

std::string drumBeatCaption(const std::string& block) {
    std::string out;
    for (int voice = 0; voice < 4; ++voice) {
        const std::size_t i = 4 + static_cast<std::size_t>(voice);
        // The tens pick the sample and the units digit is dropped: 37 gives 3, 99 gives 9, and 100
        // gives 10, which reads "-".
        const int sample = i < block.size() ? static_cast<unsigned char>(block[i]) / 10 : 0;
        // The table has codes for samples 0 to 9 only; anything above reads "-".
        out += sample <= 9 ? drumSampleCodes()[voice][sample] : std::string("-");
    }
    const int tempo = block.size() > 8 ? static_cast<unsigned char>(block[8]) : 0;
    out += std::to_string(tempo);
    out += " bpm";
    return out;
}

}  // namespace UnitCodes
