// The controller map reader on any bytes: it takes a map whole or leaves the
// map in memory exactly as it was, and never stores a field out of its range.
#include "ccmap/ControllerMap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ControllerMap;

namespace {

// A map in memory that no input can produce by accident of being all zeros.
void knownMap() {
    for (int r = 0; r < kRows; ++r) {
        setRowController(r, (r * 3) % 128);
        setRowChannel(r, (r + 1) % 16);
        for (int s = 0; s < kSlots; ++s) setRowTarget(r, s, (r + s) % (kMaxSlot + 1));
        setRowOn(r, (r / 3) % 2 == 1);
    }
}

bool inRange(int32_t v, int32_t hi) { return v >= 0 && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    knownMap();
    const std::string before = MapContent();
    if (!ReadMap(input)) {
        if (MapContent() != before) std::abort();  // a partial change
        return 0;
    }
    for (int r = 0; r < kRows; ++r) {
        if (!inRange(rowController(r), 127) || !inRange(rowChannel(r), 15) || !inRange(rowOn(r), 1)) std::abort();
        for (int s = 0; s < kSlots; ++s)
            if (!inRange(rowTarget(r, s), kMaxSlot)) std::abort();
    }
    // What was taken is exactly the records after the first header.
    const std::size_t at = input.find(kMapHeader);
    if (at == std::string::npos || MapContent() != input.substr(at, kMapContentLen)) std::abort();
    return 0;
}
