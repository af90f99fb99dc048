// TemplateSteps: how far the entries of a damaged template section are in
// step (templates/TemplateSteps.h).
#include "templates/TemplateSteps.h"

#include <algorithm>
#include <cstdint>

namespace Templates::Steps {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool valueOutOfRange(const KindRow& k, std::string_view entry) {
    for (std::size_t j = 0; j < k.params.size(); ++j)
        if (static_cast<uint8_t>(entry[j]) > ValueMax(k.params[j])) return true;
    return false;
}

bool controlByteInName(const KindRow& k, std::string_view entry) {
    return std::any_of(entry.begin() + k.dataLen, entry.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; });
}

}  // namespace

std::size_t textModeCopyAt(std::string_view body) {
    const std::size_t firstLf = body.find('\n');
    if (firstLf == kNone) return kNone;
    for (std::size_t lf = firstLf; lf != kNone; lf = body.find('\n', lf + 1))
        if (lf == 0 || body[lf - 1] != '\r') return kNone;
    std::size_t cr = firstLf - 1;
    while (cr > 0 && body[cr - 1] == '\r') --cr;
    return cr;
}

std::size_t inStepLength(const KindRow& k, std::string_view body) {
    const auto len = static_cast<std::size_t>(k.entryLen());
    const std::size_t whole = body.size() / len * len;
    // The start of the entry that holds the first CR of a text-mode copy.
    const std::size_t copiedAt = textModeCopyAt(body);
    std::size_t stop = copiedAt == kNone ? whole : std::min(whole, copiedAt / len * len);
    std::size_t outOfRange = kNone;  // the first entry with a value out of range
    bool another = false;            // and a second one after it
    for (std::size_t at = 0; at < whole; at += len) {
        const std::string_view entry = body.substr(at, len);
        if (at < stop && controlByteInName(k, entry)) stop = at;
        if (valueOutOfRange(k, entry)) {
            if (outOfRange == kNone) outOfRange = at;
            else another = true;
        }
    }
    // A value out of range ends reading where another sign follows it.
    if (outOfRange < stop && (another || stop < whole)) stop = outOfRange;
    return stop;
}

}  // namespace Templates::Steps
