// Template files on any bytes: loadTemplateFile of the effect, amp, delay and reverb
// kinds. After each load the kind holds at most 1001 entries, every entry is
// whole (data part and 50-byte name) with its values in range, the slots
// behind the count are empty, and a refused file left the list as it was.
#include "templates/Templates.h"

#include <sys/mman.h>
#include <unistd.h>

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
        for (int32_t i = 0; i < kMaxTemplates; ++i) {
            const std::string& e = slots[static_cast<std::size_t>(i)];
            if (i >= count) {
                check(e.empty());
                continue;
            }
            check(e.size() == static_cast<std::size_t>(k.entryLen()));
            for (std::size_t j = 0; j < k.params.size(); ++j)
                check(static_cast<uint8_t>(e[j]) <= ValueMax(k.params[j]));
        }
    }
    return 0;
}
