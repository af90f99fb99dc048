// The settings reader on any bytes; what it read must write back as 56 lines
// and read back to the same text.
#include "core/App.h"
#include "core/State.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    State::reset();
    App::parseSettings(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = App::buildSettings();
    if (std::count(written.begin(), written.end(), '\n') != App::kSettingsLines) std::abort();
    if (written.find('\r') != std::string::npos) std::abort();
    App::parseSettings(written);
    if (App::buildSettings() != written) std::abort();
    return 0;
}
