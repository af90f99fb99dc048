// Template files on any bytes: loadTemplateFile of the effect, amp, delay and reverb
// kinds. After each load the kind holds at most 1001 entries, every entry is
// whole (data part and 50-byte name) with its values in range, the slots
// behind the count are empty, and a refused file left the list as it was.
// The entries loaded are the first ones of the section, in order, from its
// opening tag on, each as its bytes are but for values held to their range;
// in a section not made of whole entries they are in step: no control byte
// in a name, no CR of a text-mode copy, and a value above its range in one
// entry at most, which then was the only sign of a shift: every whole entry
// of the section came back.
#include "core/SectionFiles.h"
#include "templates/Templates.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The bytes go into a memory file, read back through its /proc path: no file
// is left behind however the run ends.
int memoryFile() {
    static const int fd = ::memfd_create("kcube-fuzz-templates", 0);
    return fd;
}

std::string memoryPath() { return "/proc/self/fd/" + std::to_string(memoryFile()); }

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Templates;
    static const bool ready = [] {
        reset();
        InitKinds();
        return memoryFile() >= 0;
    }();
    check(ready);
    check(::ftruncate(memoryFile(), 0) == 0);
    check(size == 0 || ::pwrite(memoryFile(), data, size, 0) == static_cast<ssize_t>(size));
    const std::string path = memoryPath();
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb}) {
        const KindRow& k = *FindKind(kind);
        const TemplateStore::Entries& slots = TemplateStore::entries(kind);
        clearTemplates(kind);
        const std::string sentinel = std::string(static_cast<std::size_t>(k.dataLen), '\0') + std::string(50, 's');
        TemplateStore::storeEntry(kind, 0, sentinel);
        TemplateStore::setEntryCount(kind, 1);

        const bool loaded = loadTemplateFile(kind, path);
        const int32_t count = TemplateStore::entryCount(kind);
        if (!loaded) {
            check(count == 1 && slots[0] == sentinel && slots[1].empty());
            continue;
        }
        check(count >= 1 && count <= kMaxTemplates);
        const std::string text(reinterpret_cast<const char*>(data), size);
        const std::string open = SectionFiles::openTag(k.key);
        const std::size_t start = text.find(open) + open.size();
        const auto len = static_cast<std::size_t>(k.entryLen());
        check(text.find(open) != std::string::npos && start + static_cast<std::size_t>(count) * len <= size);
        // A whole section: a closing tag right after a whole number of
        // entries. The body ends at the first such tag, else at the first
        // closing tag, else at the end of the text.
        const std::string close = SectionFiles::closeTag(k.key);
        const std::size_t closeAt = text.find(close, start);
        std::size_t end = closeAt == std::string::npos ? size : closeAt;
        bool whole = false;
        for (std::size_t at = closeAt; at != std::string::npos && !whole; at = text.find(close, at + 1))
            if ((at - start) % len == 0) {
                whole = true;
                end = at;
            }
        // A body copied in text mode: an LF, each one after a CR. No entry
        // read from it reaches the CR before its first LF.
        const std::size_t firstLf = text.find('\n', start);
        bool textModeCopy = firstLf < end;
        for (std::size_t at = firstLf; textModeCopy && at < end; at = text.find('\n', at + 1))
            textModeCopy = text[at - 1] == '\r';
        int32_t outOfRange = 0;  // loaded entries that held a value above its range
        for (int32_t i = 0; i < kMaxTemplates; ++i) {
            const std::string& e = slots[static_cast<std::size_t>(i)];
            if (i >= count) {
                check(e.empty());
                continue;
            }
            check(e.size() == len);
            const std::string inFile = text.substr(start + static_cast<std::size_t>(i) * len, len);
            bool heldHere = false;
            for (std::size_t j = 0; j < len; ++j) {
                const auto was = static_cast<uint8_t>(inFile[j]);
                const auto is = static_cast<uint8_t>(e[j]);
                if (j < k.params.size()) {
                    const int32_t max = ValueMax(k.params[j]);
                    check(is <= max && is == std::min<int32_t>(was, max));
                    heldHere = heldHere || was > max;
                } else {
                    check(is == was && (whole || was >= 0x20));
                }
            }
            check(whole || !textModeCopy || start + static_cast<std::size_t>(i + 1) * len < firstLf);
            outOfRange += heldHere ? 1 : 0;
        }
        const auto wholeEntries = static_cast<int32_t>(std::min<std::size_t>((end - start) / len, kMaxTemplates));
        check(whole || outOfRange == 0 || (outOfRange == 1 && count == wholeEntries));
    }
    return 0;
}
