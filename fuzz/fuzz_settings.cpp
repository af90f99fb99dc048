// The settings reader on any bytes: what it read must write back as 56 lines
// and read back to the same text; a file of the shape the program writes
// keeps every text line it holds; and what the program writes, whatever its
// texts hold, has the shape it reads.
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/CategoryNames.h"
#include "core/PortChoice.h"
#include "core/TemplateStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Every value the settings file fills back at its start value.
void forgetSettingsValues() {
    App::reset();
    PortChoice::reset();
    BankTransfer::reset();
    CategoryNames::reset();
    TemplateStore::reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    forgetSettingsValues();
    App::parseSettings(text);
    const auto read = App::settingsLines();
    const std::string written = App::buildSettings();
    if (std::count(written.begin(), written.end(), '\n') != App::kSettingsLines) std::abort();
    if (written.find('\r') != std::string::npos) std::abort();
    if (!App::hasSettingsShape(written)) std::abort();
    if (App::hasSettingsShape(text)) {
        // Lines 1, 2 and 15 to 52 are texts: written back as they were read
        // (after a byte-order mark, which is no part of the first line).
        const std::string_view mark = "\xEF\xBB\xBF";
        std::size_t at = written.starts_with(mark) ? mark.size() : 0;
        for (int line = 0; line < App::kSettingsLines; ++line) {
            const std::size_t end = written.find('\n', at);
            const bool textLine = line < 2 || (line >= 14 && line < 52);
            if (textLine && written.compare(at, end - at, read[static_cast<std::size_t>(line)]) != 0) std::abort();
            at = end + 1;
        }
    }
    App::parseSettings(written);
    if (App::buildSettings() != written) std::abort();

    // The same bytes as texts the program holds.
    forgetSettingsValues();
    App::parseSettings(text);
    CategoryNames::rename(31, text);
    TemplateStore::rememberFilePath(TemplateKind::FilterSteps, text);
    if (!App::hasSettingsShape(App::buildSettings())) std::abort();
    return 0;
}
