/*
 * Models a unit that answers MIDI messages. receive() takes one whole message, changes the edit
 * buffers, stored slots, globals or selections, and puts any answer in a queue ordered by due
 * time; pump() and flush() move now_ forward and hand due bytes to the output. Dumps carry 8-bit
 * blocks as 7-bit data through pack() and unpack(). A dump written to a slot names no slot, so a
 * select message has to come first. The Faults settings lose messages on the way in and drop,
 * damage, split, delay or repeat replies in reply(), by running counts or seeded draws.
 */
#include "Unit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

namespace unitsim {

namespace {

using u8 = unsigned char;

u8 at(const std::string& s, size_t i) { return static_cast<u8>(s[i]); }

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b & 0xFF));
    return s;
}

// Nine bytes at least, so a caller that gets true can read the command byte at index 8.
bool hasHeader(const std::string& m) {
    return m.size() >= 9 && m.compare(0, 8, header()) == 0;
}

bool endsF7(const std::string& m) { return !m.empty() && at(m, m.size() - 1) == 0xF7; }

// Characters of the unit's name code, index = code (0..50).
const std::string& charTable() {
    // Code 0 is the space, 1 to 10 the digits, 11 the dash, 12 to 37 the letters and 38 to 50 the
    // symbols. The order is the code itself, so nothing may be inserted or moved.
    static const std::string t = [] {
        std::string s = " 0123456789-";
        for (char c = 'A'; c <= 'Z'; ++c) s.push_back(c);
        s += "*+()\\/'<>?_[]";
        return s;
    }();
    return t;
}

std::string hexValue(const std::string& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        s.push_back(d[at(b, i) >> 4]);
        s.push_back(d[at(b, i) & 15]);
    }
    return s;
}

}  // namespace

// ---- Byte helpers ---------------------------------------------------------------

std::string header() { return bytes({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00}); }

// Each group of up to seven bytes becomes a bit byte, then the bytes without their top bits; bit j
// holds the top bit of byte j. For example 81 05 becomes 01 01 05. A last short group has its own
// bit byte, so 64 bytes give 9 * 8 + 2 = 74 and 44 give 6 * 8 + 3 = 51.
std::string pack(const std::string& raw) {
    std::string out;
    for (size_t g = 0; g < raw.size(); g += 7) {
        size_t n = std::min<size_t>(7, raw.size() - g);
        u8 bits = 0;
        for (size_t j = 0; j < n; ++j)
            if (at(raw, g + j) & 0x80) bits |= static_cast<u8>(1u << j);
        out.push_back(static_cast<char>(bits));
        for (size_t j = 0; j < n; ++j) out.push_back(static_cast<char>(at(raw, g + j) & 0x7F));
    }
    return out;
}

// Needs the exact raw count, since the packed length alone doesn't say what the caller expects.
// Gives empty text when the input is too short for it; bytes beyond the needed length are not
// read.
std::string unpack(const std::string& packed, size_t count) {
    size_t groups = count / 7, rest = count % 7;
    size_t need = groups * 8 + (rest ? rest + 1 : 0);
    if (packed.size() < need) return {};
    std::string out;
    for (size_t g = 0; out.size() < count; ++g) {
        u8 bits = at(packed, g * 8);
        for (size_t j = 0; j < 7 && out.size() < count; ++j) {
            u8 v = at(packed, g * 8 + 1 + j) & 0x7F;
            if (bits & (1u << j)) v |= 0x80;
            out.push_back(static_cast<char>(v));
        }
    }
    return out;
}

// Gives six codes whatever the length: longer text is cut and shorter text filled with spaces.
// Small letters become capitals, and a character outside the table becomes code 0, a space. "ab"
// gives 12, 13, 0, 0, 0, 0.
std::string encodeName(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < 6; ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        size_t code = charTable().find(c);
        out.push_back(static_cast<char>(code == std::string::npos ? 0 : code));
    }
    return out;
}

// A code past the end of the table shows as a space, so arbitrary preset bytes can be decoded.
std::string decodeName(const std::string& codes) {
    std::string out;
    for (size_t i = 0; i < codes.size(); ++i) {
        u8 c = at(codes, i);
        out.push_back(c < charTable().size() ? charTable()[c] : ' ');
    }
    return out;
}

std::string hex(const std::string& b) {
    std::string h = hexValue(b), s;
    for (size_t i = 0; i < h.size(); i += 2) {
        if (i) s.push_back(' ');
        s += h.substr(i, 2);
    }
    return s;
}

// ---- Messages -------------------------------------------------------------------

namespace msg {

std::string identityRequest() { return bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}); }

std::string identityReply() {
    // Universal identity reply: manufacturer 00 01 05, family 01 00, member
    // 02 00 (byte 11 is 02), version 00 00 01 00.
    return bytes({0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00, 0x00,
                  0x00, 0x01, 0x00, 0xF7});
}

// Splits the value into two halves of four bits, the low one first, as data bytes must stay below
// 128: 200 goes out as 8, 12 and handleSysex() puts it back as 8 + 16 * 12. A value of 256 makes
// the high half 16, which is refused there.
std::string parameterChange(int kind, int index, int value) {
    int form = kind == 1 ? 1 : 2;
    return header() + bytes({0x01, form, kind, index, value % 16, value / 16, 0xF7});
}

std::string requestStoredPreset(int bank, int n) { return header() + bytes({0x05, bank, n, 0xF7}); }
std::string requestStoredDrum(int n) { return header() + bytes({0x06, n, 0x00, 0xF7}); }
std::string requestEditPreset() { return header() + bytes({0x0A, 0xF7}); }
std::string requestEditDrum() { return header() + bytes({0x0C, 0xF7}); }
std::string requestGlobals() { return header() + bytes({0x0E, 0xF7}); }
std::string selectPreset(int bank, int n) { return header() + bytes({0x09, bank, n, 0xF7}); }
std::string selectDrum(int n) { return header() + bytes({0x08, n, 0xF7}); }

// The command is at index 8 and the packed block starts at index 10. With 64 bytes the message is
// 8 + 2 + 74 + 1 = 85 long, the one length presetFromDump() accepts.
std::string presetDump(int cmd, const std::string& block64) {
    return header() + bytes({cmd, 0x02}) + pack(block64) + bytes({0xF7});
}

// Here the command is byte 0 of the packed block itself. Only seven header bytes are put in front,
// because the first bit byte, kept at 00 by clearing the top bits of values 0 to 6, stands where
// the header's eighth byte would. The command so lands at index 8, as in the other messages.
std::string drumDump(int cmd, const std::string& block44) {
    std::string b = block44;
    b.resize(kDrumValues, '\0');
    b[0] = static_cast<char>(cmd);
    for (int i = 0; i < 7; ++i) b[i] = static_cast<char>(at(b, i) & 0x7F);
    std::string packed = pack(b);  // 51 bytes, the first a bit byte of 00
    return header().substr(0, 7) + packed + bytes({0xF7});
}

std::string globalDump(const std::string& block16) {
    std::string b = block16;
    b.resize(kGlobalBytes, '\0');
    return header() + bytes({0x0F, 0x00}) + pack(b) + bytes({0xF7});
}

std::string writeAck() { return header() + bytes({0x11, 0xF7}); }

}  // namespace msg

// Empty text means the message is no preset dump by length, header or end. The command byte is not
// looked at; the caller has already chosen by it.
std::string presetFromDump(const std::string& m) {
    if (m.size() != 85 || !hasHeader(m) || !endsF7(m)) return {};
    return unpack(m.substr(10, 74), kPresetBytes);
}

// Unpacks from index 7, the last header byte, which is also the first bit byte. Value 0 of the
// result is therefore the command the dump came with, and drumDump() replaces it when the block is
// sent again.
std::string drumFromDump(const std::string& m) {
    if (m.size() != 59 || !hasHeader(m) || !endsF7(m)) return {};
    return unpack(m.substr(7, 51), kDrumValues);
}

std::string globalsFromDump(const std::string& m) {
    if (m.size() != 30 || !hasHeader(m) || !endsF7(m)) return {};
    return unpack(m.substr(10, 19), kGlobalBytes);
}

// ---- Fault settings ------------------------------------------------------------------

namespace {

// The whole of `text` as a number, or an exception (trailing characters too).
int wholeInt(const std::string& text) {
    // stoi stops at the first character that is no digit, so "12x" would pass as 12; comparing the
    // count of used characters refuses it.
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument(text);
    return v;
}

// A share in percent, 0 to 100; false when it is none.
bool percentShare(const std::string& text, double& to) {
    // Text that is no number makes stod throw, which applyFaultSetting() turns into false. NaN
    // fails both comparisons and is refused too.
    size_t used = 0;
    to = std::stod(text, &used);
    return used == text.size() && to >= 0 && to <= 100;
}

// "N" or "N:COUNT" (COUNT 1 when not given), both at least 1.
bool countedRange(const std::string& text, int& from, int& count) {
    const auto colon = text.find(':');
    from = wholeInt(text.substr(0, colon));
    count = colon == std::string::npos ? 1 : wholeInt(text.substr(colon + 1));
    return from >= 1 && count >= 1;
}

}  // namespace

// Takes "key" or "key=value" and changes only the fields of that key, so several settings add up
// over several calls. An unknown key gives false, and so does a number that can't be read, through
// the exceptions of the std conversions.
bool applyFaultSetting(Faults& f, const std::string& setting) {
    auto eq = setting.find('=');
    std::string key = setting.substr(0, eq), value = eq == std::string::npos ? "" : setting.substr(eq + 1);
    try {
        // Negative takes bytes away, positive adds them; without a value one byte is taken.
        if (key == "wrong-length") f.lengthChange = value.empty() ? -1 : std::stoi(value);
        else if (key == "missing-f7") f.missingF7 = true;
        else if (key == "split") {
            // "3:0.05" means three chunks, 0.05 seconds apart; without the colon the gap stays as
            // it was.
            auto colon = value.find(':');
            f.splitChunks = std::stoi(value.substr(0, colon));
            if (colon != std::string::npos) f.chunkGap = std::stod(value.substr(colon + 1));
        } else if (key == "silence") f.silent = true;
        else if (key == "duplicate-acks") f.duplicateAcks = true;
        else if (key == "stray") f.strayMessages = true;
        else if (key == "slow") f.slowReply = std::stod(value);
        else if (key == "drop") {
            auto colon = value.find(':');
            f.dropFrom = std::stoi(value.substr(0, colon));
            f.dropCount = colon == std::string::npos ? 1 : std::stoi(value.substr(colon + 1));
            if (f.dropFrom < 1 || f.dropCount < 1) return false;
        }
        else if (key == "repeat") {
            if (value.empty()) {
                f.repeatAll = true;
            } else {
                auto colon = value.find(':');
                f.repeatFrom = std::stoi(value.substr(0, colon));
                f.repeatCount = colon == std::string::npos ? 1 : std::stoi(value.substr(colon + 1));
                if (f.repeatFrom < 1 || f.repeatCount < 1) return false;
            }
        } else if (key == "repeat-overtaken") {
            if (!value.empty()) return false;
            f.repeatOvertaken = true;
        } else if (key == "repeat-gap") {
            f.repeatGap = std::stod(value);
            if (f.repeatGap < 0) return false;
        } else if (key == "hold") {
            // The form is SECONDS:N or SECONDS:N:COUNT. "1.5:2:3" delays replies 2, 3 and 4 by 1.5
            // seconds. The word "release" in place of the seconds gives an infinite delay, which
            // ends when Unit::release() is called.
            auto colon = value.find(':');
            if (colon == std::string::npos) return false;
            f.holdSeconds = value.substr(0, colon) == "release" ? std::numeric_limits<double>::infinity()
                                                                 : std::stod(value.substr(0, colon));
            std::string range = value.substr(colon + 1);
            auto second = range.find(':');
            f.holdFrom = std::stoi(range.substr(0, second));
            f.holdCount = second == std::string::npos ? 1 : std::stoi(range.substr(second + 1));
            if (f.holdSeconds < 0 || f.holdFrom < 1 || f.holdCount < 1) return false;
        }
        else if (key == "only") {
            // Commands are hex without a prefix, as in "02,0B", and are appended, so a second
            // setting widens the list.
            std::stringstream ss(value);
            for (std::string item; std::getline(ss, item, ',');) f.onlyCommands.push_back(std::stoi(item, nullptr, 16));
        } else if (key == "lose") {
            return countedRange(value, f.loseFrom, f.loseCount);
        } else if (key == "lose-only") {
            // One or two hex digits each.
            std::stringstream ss(value);
            bool any = false;
            for (std::string item; std::getline(ss, item, ',');) {
                if (item.empty() || item.size() > 2 ||
                    !std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isxdigit(c); }))
                    return false;
                f.loseOnlyCommands.push_back(std::stoi(item, nullptr, 16));
                any = true;
            }
            return any;
        } else if (key == "lose-random") {
            return percentShare(value, f.losePercent);
        } else if (key == "drop-random") {
            return percentShare(value, f.dropPercent);
        } else if (key == "loss-seed") {
            // The digits are checked first because stoull accepts a minus sign and wraps the value
            // round.
            if (value.empty() ||
                !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
                return false;
            const unsigned long long seed = std::stoull(value);
            if (seed > 0xFFFFFFFFull) return false;
            f.lossSeed = static_cast<uint32_t>(seed);
        } else return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- The unit ---------------------------------------------------------------------

Unit::Unit(uint32_t seed) {
    std::mt19937 rng(seed);
    // Both ends are included: r(0, 3) takes the draw modulo 4. Each call uses up one draw, so
    // adding, removing or moving a call changes all the data generated after it for the same seed.
    auto r = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    auto letters = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s.push_back(static_cast<char>('A' + r(0, 25)));
        return s;
    };
    for (int bank = 0; bank < 2; ++bank) {
        for (int n = 0; n < kSlots; ++n) {
            std::string p(kPresetBytes, '\0');
            const int ranges[23][2] = {{0, 39}, {0, 99}, {0, 99}, {0, 99}, {0, 120}, {0, 114},
                                       {0, 198}, {0, 99}, {0, 118}, {0, 99}, {0, 99}, {0, 249},
                                       {0, 99}, {0, 10}, {30, 250}, {0, 15}, {0, 99}, {0, 100},
                                       {0, 0}, {0, 99}, {0, 99}, {0, 4}, {0, 99}};
            for (int i = 0; i < 23; ++i) p[i] = static_cast<char>(r(ranges[i][0], ranges[i][1]));
            p[24] = static_cast<char>(r(0, 199));
            // About one byte in four gets its top bit set, so the dumps of these presets have bit
            // bytes other than zero.
            for (int i = 38; i < 64; ++i) p[i] = static_cast<char>(r(0, 99) + (r(0, 3) == 0 ? 128 : 0));
            char num[4];
            std::snprintf(num, sizeof num, "%02d", n);
            // Three letters, a dash and two digits fill the six name bytes 32 to 37 exactly.
            p.replace(32, 6, encodeName(letters() + "-" + num));
            presets_[bank][n] = p;

            std::string d(kDrumValues, '\0');
            d[3] = static_cast<char>(r(0, 4));
            for (int v = 4; v < 8; ++v) d[v] = static_cast<char>(r(0, 9) * 10 + r(0, 9));
            d[8] = static_cast<char>(r(60, 200));
            for (int s = 12; s < 44; ++s) {
                // Each of the 32 steps is one byte with two bits, 0 to 3, for each of four parts.
                // Kick 3 with hats 2 gives 3 + 16 * 2 = 35.
                int kick = (s - 12) % 4 == 0 ? 3 : 0;
                int snare = (s - 12) % 8 == 4 ? r(1, 3) : 0;
                int hats = (s - 12) % 2 == 0 ? r(0, 3) : 0;
                int perc = r(0, 7) == 0 ? r(1, 3) : 0;
                d[s] = static_cast<char>(kick + 4 * snare + 16 * hats + 64 * perc);
            }
            drums_[bank][n] = d;
        }
    }
    // The edit buffers start as copies of the first user slots; later edits to them reach a slot
    // only through a write.
    editPreset_ = presets_[User][0];
    editDrum_ = drums_[User][0];
    globals_.assign(kGlobalBytes, '\0');
    globals_[1] = static_cast<char>(r(0, 199));
    globals_[2] = static_cast<char>(r(0, 101));
    // The footswitches hold function codes, not rows of a list.
    static constexpr int kFootswitchCodes[12] = {33, 34, 35, 36, 40, 48, 76, 80, 193, 194, 196, 200};
    globals_[3] = static_cast<char>(kFootswitchCodes[r(0, 11)]);
    globals_[4] = static_cast<char>(kFootswitchCodes[r(0, 11)]);
    globals_[5] = static_cast<char>(r(0, 1));
    globals_[6] = static_cast<char>(r(0, 5));
    globals_[7] = static_cast<char>(r(0, 9));
    // While this is 1 and the drum runs, pump() sends clock bytes; any other value turns them off.
    globals_[8] = 1;
    globals_[9] = static_cast<char>(r(0, 1));
    globals_[10] = static_cast<char>(r(0, 2));
    globals_[11] = static_cast<char>(r(30, 250));
    globals_[12] = static_cast<char>(r(0, 16));
}

// Without an output pump() and flush() still take the due items out and count them.
void Unit::setOutput(Output out) { out_ = std::move(out); }

double Unit::now() const { return now_; }

// A normal item is due no earlier than the one queued before it, so a short delay can't overtake a
// long one and everything behind a held reply waits with it.
void Unit::queue(std::string b, double delay) {
    double due = std::max(now_ + delay, lastDue_);
    // MIDI's 31250 baud with ten bits per byte is 3125 bytes a second, so an 85-byte dump adds
    // 0.0272 seconds. The time is added after the maximum, which makes messages follow one another
    // on the wire.
    if (dinPace) due += static_cast<double>(b.size()) / 3125.0;
    lastDue_ = due;
    // Before an overtaken copy due later (queueAside); behind all else.
    const auto later = std::find_if(queue_.begin(), queue_.end(), [due](const Item& item) { return item.due > due; });
    queue_.insert(later, {due, std::move(b)});
}

// Leaves lastDue_ alone, unlike queue(), so replies queued later can still go out before this
// copy. Items with the same due time keep the order they were queued in.
void Unit::queueAside(std::string b, double due) {
    const auto later = std::find_if(queue_.begin(), queue_.end(), [due](const Item& item) { return item.due > due; });
    queue_.insert(later, {due, std::move(b)});
}

// Goes out as given: the reply faults other than silence don't apply, and it isn't counted as a
// reply.
void Unit::sendChunk(const std::string& chunk) {
    if (!faults.silent) queue(chunk, replyDelay);
}

// An empty list means that the faults apply to every command.
bool Unit::shaped(int command) const {
    return faults.onlyCommands.empty() ||
           std::find(faults.onlyCommands.begin(), faults.onlyCommands.end(), command) !=
               faults.onlyCommands.end();
}

// Turns one answer into queued chunks. The order matters: a reply is counted first, then dropped
// or held, then changed in length, then stripped of its F7, and only the result is split and
// repeated. Each copy of a doubled acknowledgement goes through all this with its own number.
void Unit::reply(std::string m, bool ack) {
    if (faults.silent) return;
    int copies = ack && faults.duplicateAcks ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        double delay = replyDelay + faults.slowReply;
        // Queued before the fault filter is asked, so a stray goes out even ahead of a reply that
        // is then dropped.
        if (faults.strayMessages) {
            static const std::string strays[] = {
                bytes({0x90, 0x3C, 0x64}), bytes({0xF8}), bytes({0xFE}),
                bytes({0xF0, 0x7D, 0x01, 0x02, 0xF7}), header() + bytes({0x10, 0x00, 0xF7})};
            queue(strays[stray_++ % 5], delay);
        }
        std::string b = m;
        // An identity reply has no command byte at index 8, so its 7E stands for it in the
        // onlyCommands list.
        int command = at(b, 1) == 0x7E ? 0x7E : (b.size() > 8 ? at(b, 8) : -1);
        int sends = 1;
        if (shaped(command)) {
            // Only replies that pass the filter are numbered, from 1. With only=02, drop=1
            // therefore means the first 02 reply, whatever was sent before it.
            const int n = ++repliesCounted_;
            if (counted(n, faults.dropFrom, faults.dropCount) ||
                chance(LostMessage::Way::ToEditor, faults.dropPercent)) {
                // The log gets the reply as it was before any damage.
                lost_.push_back({LostMessage::Way::ToEditor, m});
                continue;
            }
            if (faults.repeatAll || counted(n, faults.repeatFrom, faults.repeatCount)) sends = 2;
            // An infinite delay also becomes lastDue_, which keeps all later queued replies back
            // until release().
            if (counted(n, faults.holdFrom, faults.holdCount)) delay += faults.holdSeconds;
            if (faults.lengthChange < 0) {
                // Bytes are taken from just before the last one, so the F7 stays: -1 turns an
                // 85-byte dump into 84 bytes that still end properly. The limit of size - 1 keeps
                // the erase inside the message.
                size_t cut = std::min<size_t>(static_cast<size_t>(-faults.lengthChange), b.size() - 1);
                b.erase(b.size() - 1 - cut, cut);
            } else if (faults.lengthChange > 0) {
                b.insert(b.size() - 1, static_cast<size_t>(faults.lengthChange), '\0');
            }
            if (faults.missingF7) b.pop_back();
        }
        int parts = shaped(command) ? std::max(1, faults.splitChunks) : 1;
        // No more chunks than bytes, so that no chunk is empty.
        parts = std::min<int>(parts, static_cast<int>(b.size()));
        std::vector<double> firstDues;  // of the first send's chunks
        for (int send = 0; send < sends; ++send) {
            size_t start = 0;
            for (int k = 0; k < parts; ++k) {
                // Computed from the whole size so that rounding loses nothing: 85 bytes in three
                // parts end at 28, 56 and 85.
                size_t end = b.size() * static_cast<size_t>(k + 1) / static_cast<size_t>(parts);
                const double at = delay + (send > 0 ? faults.repeatGap : 0.0);
                if (send > 0 && faults.repeatOvertaken) {
                    // The copy of each chunk comes its gap after the chunk itself.
                    queueAside(b.substr(start, end - start), firstDues[static_cast<size_t>(k)] + faults.repeatGap);
                } else {
                    // lastDue_ is read right after queue() because the real due time may be later
                    // than the delay asked for, through earlier items or the wire pace; an
                    // overtaken copy is timed from it.
                    queue(b.substr(start, end - start), k == 0 ? at : at + faults.chunkGap * k);
                    if (send == 0) firstDues.push_back(lastDue_);
                }
                start = end;
            }
        }
    }
}

// Numbers start at 1 and a from of 0 turns the range off. From 2 with count 3 matches 2, 3 and 4.
bool Unit::counted(int n, int from, int count) { return from > 0 && n >= from && n < from + std::max(count, 0); }

// Draws once per call with a percentage above zero. At zero nothing is drawn, so the sequence
// doesn't move on. A changed lossSeed starts both sequences again at the next draw.
bool Unit::chance(LostMessage::Way way, double percent) {
    if (percent <= 0) return false;
    if (!drawsSeeded_ || drawsSeed_ != faults.lossSeed) {
        // One sequence each way, both from the seed (seed_seq and mt19937 give
        // the same numbers with every standard library).
        std::seed_seq lose{faults.lossSeed, 0u}, drop{faults.lossSeed, 1u};
        loseDraws_.seed(lose);
        dropDraws_.seed(drop);
        drawsSeeded_ = true;
        drawsSeed_ = faults.lossSeed;
    }
    std::mt19937& draws = way == LostMessage::Way::ToUnit ? loseDraws_ : dropDraws_;
    const double draw = static_cast<double>(draws());  // 0 to 2^32 - 1
    // The share is scaled to the 2^32 possible draws: 25 percent hits below 1073741824, and 100
    // percent gives 4294967296, which is above the highest draw, so every message is hit.
    return draw < percent / 100.0 * 4294967296.0;
}

// Finds the value that loseOnlyCommands is compared with: 7E for identity messages, the command
// byte for the unit's own, else the first byte, such as FA. Messages outside a given list are
// neither lost nor counted, so the numbers in loseFrom refer to listed messages only.
bool Unit::linkLoses(const std::string& m) {
    int command = m.empty() ? -1 : at(m, 0);
    if (m.size() >= 2 && at(m, 0) == 0xF0 && at(m, 1) == 0x7E) command = 0x7E;
    else if (hasHeader(m)) command = at(m, 8);
    const auto& only = faults.loseOnlyCommands;
    if (!only.empty() && std::find(only.begin(), only.end(), command) == only.end()) return false;
    const int n = ++messagesCounted_;
    return counted(n, faults.loseFrom, faults.loseCount) || chance(LostMessage::Way::ToUnit, faults.losePercent);
}

void Unit::ignore(const std::string& m) { ignored_.push_back(m); }

// Expects one complete message per call; pieces are not joined here. A lost message goes to lost_
// alone, any other to received_, and one the unit can't use to ignored_ as well.
void Unit::receive(const std::string& m) {
    if (linkLoses(m)) {
        lost_.push_back({LostMessage::Way::ToUnit, m});
        return;
    }
    received_.push_back(m);
    if (m.empty()) return ignore(m);
    u8 first = at(m, 0);
    if (first == 0xFA || first == 0xFC) {
        if (m.size() != 1 && m.size() != 3) return ignore(m);
        bool start = first == 0xFA;
        // The start or stop is sent back only when it changes the state; a second FA gets no
        // answer but does set the clock's next time again.
        if (start != running_ && !faults.silent) queue(bytes({first}), replyDelay);
        running_ = start;
        // lastDue_ already covers the echo just queued. The extra nanosecond puts the first clock
        // byte after it instead of at the same moment.
        if (start) nextClock_ = std::max(now_ + replyDelay, lastDue_) + 1e-9;
        return;
    }
    if (first != 0xF0 || !endsF7(m)) return ignore(m);
    // The device byte at index 2 is not compared, so a request to any device number is answered.
    if (m.size() == 6 && at(m, 1) == 0x7E && at(m, 3) == 0x06 && at(m, 4) == 0x01)
        return reply(msg::identityReply());
    if (!hasHeader(m)) return ignore(m);
    handleSysex(m);
}

// The caller has checked the header and the closing F7. Each case has to check the length before
// it reads an argument, since a message may be only nine bytes long. Whatever fails a check ends
// in ignored_ without a reply.
void Unit::handleSysex(const std::string& m) {
    const int cmd = at(m, 8);
    const size_t len = m.size();
    auto arg = [&](size_t i) { return static_cast<int>(at(m, i)); };
    switch (cmd) {
    case 0x01: {
        // Both halves must fit in four bits, which keeps the value within 0 to 255. Only the edit
        // buffers and globals change, and no reply is sent.
        if (len != 15 || arg(12) > 15 || arg(13) > 15) return ignore(m);
        int form = arg(9), kind = arg(10), index = arg(11), value = arg(12) + 16 * arg(13);
        if (form == 2 && kind == 0 && index < kPresetBytes) editPreset_[index] = static_cast<char>(value);
        else if (form == 2 && kind == 2 && index < kGlobalBytes) globals_[index] = static_cast<char>(value);
        else if (form == 1 && kind == 1 && index < kDrumValues) editDrum_[index] = static_cast<char>(value);
        else return ignore(m);
        return;
    }
    case 0x05:
        if (len != 12 || arg(9) > 1 || arg(10) >= kSlots) return ignore(m);
        return reply(msg::presetDump(0x02, presets_[arg(9)][arg(10)]));
    // The request has no bank, so the pattern comes from the user bank.
    case 0x06:
        if (len != 12 || arg(9) >= kSlots) return ignore(m);
        return reply(msg::drumDump(0x03, drums_[User][arg(9)]));
    case 0x0A:
        if (len != 10) return ignore(m);
        return reply(msg::presetDump(0x0B, editPreset_));
    case 0x0C:
        if (len != 10) return ignore(m);
        return reply(msg::drumDump(0x0D, editDrum_));
    case 0x0E:
        if (len != 10) return ignore(m);
        return reply(msg::globalDump(globals_));
    case 0x09:
        if (len != 12 || arg(9) > 1 || arg(10) >= kSlots) return ignore(m);
        lastPreset_ = {arg(9), arg(10)};
        editPreset_ = presets_[arg(9)][arg(10)];
        return;
    case 0x08:
        // The number is also stored in byte 17 of the edit preset. One that is no slot is still
        // accepted and remembered, but leaves the edit pattern as it is, and a later 03 write is
        // then refused.
        if (len != 11 || arg(9) > 100) return ignore(m);
        lastDrum_ = {-1, arg(9)};
        editPreset_[17] = static_cast<char>(arg(9));
        if (arg(9) < kSlots) editDrum_ = drums_[User][arg(9)];
        return;
    case 0x0B: {
        std::string b = presetFromDump(m);
        if (b.empty()) return ignore(m);
        editPreset_ = b;
        return;
    }
    case 0x0D: {
        std::string b = drumFromDump(m);
        if (b.empty()) return ignore(m);
        editDrum_ = b;
        return;
    }
    case 0x02: {
        std::string b = presetFromDump(m);
        // The target is the preset chosen by the last 09 message. With a factory preset selected
        // the write is ignored and gets no acknowledgement.
        if (b.empty() || lastPreset_.bank != User) return ignore(m);
        presets_[User][lastPreset_.number] = b;
        editPreset_ = b;
        ++writes_;
        return reply(msg::writeAck(), true);
    }
    case 0x03: {
        std::string b = drumFromDump(m);
        // Needs an earlier 08 message with a real slot number; a negative number means there is no
        // target.
        if (b.empty() || lastDrum_.number < 0 || lastDrum_.number >= kSlots) return ignore(m);
        drums_[User][lastDrum_.number] = b;
        editDrum_ = b;
        ++writes_;
        return reply(msg::writeAck(), true);
    }
    default:
        return ignore(m);
    }
}

// Seconds between clock bytes, 24 to a beat: 120 bpm gives 60 / 2880, about 0.0208. The tempo is
// read from the edit preset each time, so a change takes effect from the next interval. A tempo
// outside 30 to 250 counts as 120, which also rules out a division by zero.
double Unit::clockInterval() const {
    int bpm = at(editPreset_, 14);
    if (bpm < 30 || bpm > 250) bpm = 120;
    return 60.0 / (bpm * 24.0);
}

// Infinity means nothing will come due by itself, either because nothing waits or because the
// first item is held. The clock condition has to match the one in pump(), or a caller would wake
// for nothing or too late.
double Unit::nextDue() const {
    double due = std::numeric_limits<double>::infinity();
    if (!queue_.empty()) due = queue_.front().due;
    if (running_ && at(globals_, 8) == 1 && !faults.silent) due = std::min(due, nextClock_);
    return due;
}

size_t Unit::pending() const { return queue_.size(); }

// Changes due times only, so the held items keep their order. They go out at the next pump().
void Unit::release() {
    // Everything queued behind a held reply is due at infinity too.
    for (Item& item : queue_)
        if (std::isinf(item.due)) item.due = now_;
    // Otherwise every reply queued from now on would still be due at infinity.
    if (std::isinf(lastDue_)) lastDue_ = now_;
}

// Sends everything due by nowSeconds and returns how many items that was, clock bytes included. A
// time earlier than the last one is taken as the last one, so now_ doesn't run backwards.
int Unit::pump(double nowSeconds) {
    now_ = std::max(now_, nowSeconds);
    int sent = 0;
    for (;;) {
        bool clock = running_ && at(globals_, 8) == 1 && !faults.silent;
        bool haveItem = !queue_.empty() && queue_.front().due <= now_;
        bool haveClock = clock && nextClock_ <= now_;
        if (!haveItem && !haveClock) break;
        std::string b;
        // The earlier of the two goes first, and a queued item wins a tie. It is taken out of the
        // queue before out_ is called, so a callback that leads to new replies finds the queue in
        // order.
        if (haveItem && (!haveClock || queue_.front().due <= nextClock_)) {
            b = std::move(queue_.front().bytes);
            queue_.erase(queue_.begin());
        } else {
            b = std::string(1, static_cast<char>(0xF8));
            // Steps from the last due time and not from now_, so the tempo doesn't drift. After a
            // long gap the missed clocks come out together.
            nextClock_ += clockInterval();
        }
        ++sent;
        if (out_) out_(b);
    }
    // With the clock off its next time moves along with now_; otherwise turning it on again would
    // send all the clocks of the pause at once.
    if (!(running_ && at(globals_, 8) == 1)) nextClock_ = std::max(nextClock_, now_);
    return sent;
}

// Sends the queued items without waiting, moving now_ on to each due time. No clock bytes are
// made, and the loop also takes items that the output callback adds meanwhile.
int Unit::flush() {
    int sent = 0;
    while (!queue_.empty()) {
        std::string b = std::move(queue_.front().bytes);
        now_ = std::max(now_, queue_.front().due);
        queue_.erase(queue_.begin());
        ++sent;
        if (out_) out_(b);
    }
    return sent;
}

// ---- State access -------------------------------------------------------------------

namespace {
bool okSlot(int bank, int n) { return (bank == Factory || bank == User) && n >= 0 && n < kSlots; }
}  // namespace

std::string Unit::preset(int bank, int n) const { return okSlot(bank, n) ? presets_[bank][n] : std::string(); }
// A wrong slot or size changes nothing and reports nothing. The exact size must hold, because
// other methods index into the blocks without checking; the other setters keep the same rule.
void Unit::setPreset(int bank, int n, const std::string& b) {
    if (okSlot(bank, n) && b.size() == kPresetBytes) presets_[bank][n] = b;
}
std::string Unit::presetName(int bank, int n) const {
    return okSlot(bank, n) ? decodeName(presets_[bank][n].substr(32, 6)) : std::string();
}
std::string Unit::drum(int bank, int n) const { return okSlot(bank, n) ? drums_[bank][n] : std::string(); }
void Unit::setDrum(int bank, int n, const std::string& b) {
    if (okSlot(bank, n) && b.size() == kDrumValues) drums_[bank][n] = b;
}
std::string Unit::editPreset() const { return editPreset_; }
void Unit::setEditPreset(const std::string& b) {
    if (b.size() == kPresetBytes) editPreset_ = b;
}
std::string Unit::editDrum() const { return editDrum_; }
void Unit::setEditDrum(const std::string& b) {
    if (b.size() == kDrumValues) editDrum_ = b;
}
std::string Unit::globals() const { return globals_; }
void Unit::setGlobals(const std::string& b) {
    if (b.size() == kGlobalBytes) globals_ = b;
}
Selection Unit::lastPreset() const { return lastPreset_; }
Selection Unit::lastDrum() const { return lastDrum_; }
bool Unit::drumRunning() const { return running_; }
const std::vector<std::string>& Unit::received() const { return received_; }
const std::vector<std::string>& Unit::ignored() const { return ignored_; }
int Unit::writes() const { return writes_; }
const std::vector<LostMessage>& Unit::lost() const { return lost_; }
// Empties the message lists only. The write count and the running numbers that the fault ranges
// use go on.
void Unit::clearLog() {
    received_.clear();
    ignored_.clear();
    lost_.clear();
}

// One line per slot, user bank before factory, such as "U 07 " and the preset in hex, with "UD" or
// "FD" for patterns; then the edit buffers, globals and selections. The queue, logs, running state
// and faults are not in it.
std::string Unit::stateText() const {
    std::string s;
    char num[8];
    const char* tags[2][2] = {{"F", "FD"}, {"U", "UD"}};
    for (int bank : {User, Factory}) {
        for (int n = 0; n < kSlots; ++n) {
            std::snprintf(num, sizeof num, " %02d ", n);
            s += tags[bank][0] + std::string(num) + hexValue(presets_[bank][n]) + "\n";
        }
        for (int n = 0; n < kSlots; ++n) {
            std::snprintf(num, sizeof num, " %02d ", n);
            s += tags[bank][1] + std::string(num) + hexValue(drums_[bank][n]) + "\n";
        }
    }
    s += "EP " + hexValue(editPreset_) + "\n";
    s += "ED " + hexValue(editDrum_) + "\n";
    s += "G " + hexValue(globals_) + "\n";
    s += "SEL " + std::to_string(lastPreset_.bank) + " " + std::to_string(lastPreset_.number) + "\n";
    s += "SELD " + std::to_string(lastDrum_.number) + "\n";
    return s;
}

}  // namespace unitsim
