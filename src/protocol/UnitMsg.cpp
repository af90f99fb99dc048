/*
 * Builds outgoing messages as byte strings: withHead puts the shared header and the command byte
 * first, then a builder appends its operands and closes with F7. The header is shared state, so
 * setMessageHeader has to run before any builder that uses it; until then, or after reset, such
 * messages begin with the command byte and no error is raised. IdentityRequest carries its own
 * fixed bytes.
 */
#include "protocol/UnitMsg.h"

namespace UnitMsg {

namespace {
std::string g_header;

// Keeps the low eight bits, so 300 becomes 44. SysEx data bytes stay below 128, which is left to
// the caller.
char b(int32_t v) { return static_cast<char>(static_cast<uint8_t>(v)); }

std::string withHead(uint8_t cmd) {
    std::string m = g_header;
    m.push_back(static_cast<char>(cmd));
    return m;
}
}  // namespace

// The length is passed because the header contains zero bytes; without it the string would end
// after F0.
void setMessageHeader() { g_header = std::string("\xF0\x00\x01\x05\x01\x00\x02\x00", kHeaderLen); }

const std::string& messageHeader() { return g_header; }

void reset() { g_header.clear(); }

std::string ParameterChangeMessage(ParameterChangeKind kind, int32_t p, int32_t v) {
    std::string m = withHead(kParameterChange);
    // The value goes low half first: 100 is sent as 4, then 6, since 6 * 16 + 4 = 100.
    m += {'\x02', static_cast<char>(kind), b(p), b(v % 16), b(v / 16), '\xF7'};
    return m;
}

std::string DrumValueChangeMessage(int32_t i, int32_t v) {
    std::string m = withHead(kParameterChange);
    m += {'\x01', '\x01', b(i), b(v % 16), b(v / 16), '\xF7'};
    return m;
}

std::string DumpRequest(int32_t cmd, int32_t a, int32_t bb) {
    switch (cmd) {
        case kRequestStoredPreset: {
            std::string m = withHead(kRequestStoredPreset);
            m += {b(a), b(bb), '\xF7'};
            return m;
        }
        case kRequestStoredDrum: {
            std::string m = withHead(kRequestStoredDrum);
            m += {b(a), b(bb), '\xF7'};
            return m;
        }
        case kRequestEditPreset: return withHead(kRequestEditPreset) + '\xF7';
        case kRequestEditDrum: return withHead(kRequestEditDrum) + '\xF7';
        case kRequestGlobal: return withHead(kRequestGlobal) + '\xF7';
        default: return {};
    }
}

std::string SelectPreset(Bank bank, int32_t n) {
    std::string m = withHead(kSelectPreset);
    m += {b(bankByte(bank)), b(n), '\xF7'};
    return m;
}

std::string SelectDrum(int32_t n) {
    std::string m = withHead(kSelectDrum);
    m += {b(n), '\xF7'};
    return m;
}

std::string PresetDump(uint8_t cmd, const std::string& data) {
    std::string m = withHead(cmd);
    m.push_back('\x02');
    m += data;
    m.push_back('\xF7');
    return m;
}

std::string DrumDump(uint8_t cmd, const std::string& record) {
    // The record's first bytes are the header's last byte and the command.
    constexpr std::size_t own = kCommandAt + 1 - kDrumRecordAt;
    std::string m = withHead(cmd);
    // Here own is 8 + 1 - 7 = 2, so up to 49 bytes are taken from offset 2. A record of two bytes
    // or fewer adds nothing, and a shorter one is not padded.
    if (record.size() > own) m += record.substr(own, kDrumPackedLen - own);
    m.push_back('\xF7');
    return m;
}

std::string IdentityRequest() { return std::string("\xF0\x7E\x7F\x06\x01\xF7", 6); }

}  // namespace UnitMsg
