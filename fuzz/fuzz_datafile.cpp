// The data-file and library readers on any bytes: the banks are filled from
// the text or the built-in data, library records go only where the store has
// room (a section the text ends in, without its closing tag, gives its whole
// records), the automatic library file's check calls damaged exactly what it
// could not read whole, and reading in pieces files what reading whole files.
#include "core/DefaultData.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/UnitData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    SectionFiles::loadBanks(text);
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 100; ++i) {
            const auto& p = UnitData::presetBanks()[bank][i];
            const auto& s = UnitData::drumBeatBanks()[bank][i];
            if (!p || !s || p->Data.size() != 74 || p->Name.size() != 50 || s->Data.size() != 51) std::abort();
        }
    // Whatever was loaded builds back into sections of the exact lengths.
    if (SectionFiles::buildSection("", "UPB").size() != 7440) std::abort();
    if (SectionFiles::buildSection("", "FPNB").size() != 5040) std::abort();

    const auto emptyLibrary = [] {
        for (int c = 0; c < Library::kCategories; ++c) {
            for (int i = 0; i < Library::categorySizes[c]; ++i) Library::categoryItems[c][i].reset();
            Library::categorySizes[c] = 0;
        }
    };
    // Every record's bytes, name and category, in library order.
    const auto items = [] {
        std::vector<std::string> v;
        for (int c = 0; c < Library::kCategories; ++c)
            for (int i = 0; i < Library::categorySizes[c]; ++i) {
                const auto& p = Library::categoryItems[c][i];
                v.push_back(std::string(p->Data) + std::string(p->Name) + static_cast<char>(p->Category));
            }
        return v;
    };
    emptyLibrary();
    const int32_t skipped = SectionFiles::loadLibraryText(text);
    const std::vector<std::string> whole = items();
    // The library section's records: up to its closing tag or, where the
    // text ends before one, to the end of the text.
    const std::string open = SectionFiles::openTag("PLIB");
    const std::size_t openAt = text.find(open);
    const bool closed =
        openAt != std::string::npos && text.find(SectionFiles::closeTag("PLIB"), openAt + open.size()) != std::string::npos;
    const std::string body = openAt == std::string::npos ? std::string()
                             : closed                    ? SectionFiles::sectionBody(text, "PLIB")
                                                         : text.substr(openAt + open.size());
    int32_t held = 0;
    for (int c = 0; c < Library::kCategories; ++c) {
        if (Library::categorySizes[c] < 0 || Library::categorySizes[c] > Library::kItemsPerCategory)
            std::abort();
        held += Library::categorySizes[c];
    }
    if (static_cast<std::size_t>(held + skipped) != body.size() / 125) std::abort();
    if (SectionFiles::buildSection("", "PLIB").size() != 40 + static_cast<std::size_t>(held) * 125) std::abort();

    // The automatic library file: into an empty library, a file is sound only
    // when it holds a whole library section, both tags around whole records,
    // that all found a place.
    emptyLibrary();
    SectionFiles::libraryTextLoaded = false;
    const bool damaged = Library::readAutomaticLibraryText(text);
    if (text.empty()) {
        if (damaged || SectionFiles::libraryTextLoaded) std::abort();
        return 0;
    }
    if (!SectionFiles::libraryTextLoaded) std::abort();
    int32_t heldNow = 0;
    for (int c = 0; c < Library::kCategories; ++c) heldNow += Library::categorySizes[c];
    if (SectionFiles::holdsLibrary(text) != (openAt != std::string::npos)) std::abort();
    const bool sound = closed && body.size() % 125 == 0 && static_cast<std::size_t>(heldNow) == body.size() / 125;
    if (damaged == sound) std::abort();

    // Read in pieces, as a file is: it ends exactly where the whole text holds
    // a section of whole records, with the same records; otherwise it takes
    // back all it filed.
    emptyLibrary();
    const std::size_t piece = 1 + (size ? data[0] : 0) % 150;
    SectionFiles::LibraryReader reader;
    std::string pending;
    for (std::size_t at = 0; !reader.done();) {
        pending += text.substr(at, piece);
        at = std::min(size, at + piece);
        pending.erase(0, reader.take(pending, at == size));
        if (at == size) break;
    }
    if (reader.done() != (closed && body.size() % 125 == 0)) std::abort();
    if (reader.done() && (items() != whole || reader.skipped() != skipped)) std::abort();
    if (!reader.done()) {
        reader.undo();
        if (!items().empty()) std::abort();
    }
    return 0;
}
