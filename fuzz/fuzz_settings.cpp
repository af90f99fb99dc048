// The settings reader on any bytes; what it read must write back as 56 lines
// and read back to the same text.
#include "core/A____A.h"
#include "core/App.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    A____A::reset();
    App::ParseIni(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = App::BuildIni();
    if (std::count(written.begin(), written.end(), '\n') != App::kIniLines) std::abort();
    if (written.find('\r') != std::string::npos) std::abort();
    App::ParseIni(written);
    if (App::BuildIni() != written) std::abort();
    return 0;
}
