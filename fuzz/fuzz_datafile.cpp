// The data-file and library readers on any bytes: the banks are filled from
// the text or the built-in data; the library records read are the section's
// first whole records, from boundary to boundary, only those in step where
// the section is not whole, and a saved library reads back as it was; the
// automatic library file's check calls damaged exactly what it could not
// read whole; and reading in pieces files what reading whole files, or
// leaves the text to that reading.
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
    for (const Bank bank : UnitData::kBanks)
        for (int i = 0; i < 100; ++i) {
            const auto& p = UnitData::presetBanks()[bank][i];
            const auto& s = UnitData::drumBeatBanks()[bank][i];
            if (!p || !s || p->Data.size() != 74 || p->Name.size() != 50 || s->Data.size() != 51) std::abort();
        }
    // Whatever was loaded builds back into sections of the exact lengths.
    if (SectionFiles::buildSection("", "UPB").size() != 7440) std::abort();
    if (SectionFiles::buildSection("", "FPNB").size() != 5040) std::abort();

    // Every record's bytes, name and category, in library order.
    const auto items = [] {
        std::vector<std::string> v;
        for (int c = 0; c < Library::kCategories; ++c)
            for (int i = 0; i < Library::categorySizes()[c]; ++i) {
                const auto& p = Library::categoryItems()[c][i];
                v.push_back(std::string(p->Data) + std::string(p->Name) + static_cast<char>(p->Category));
            }
        return v;
    };
    Library::emptyCategories();
    const SectionFiles::LibraryRead read = SectionFiles::readLibrary(text);
    const std::vector<std::string> whole = items();
    int32_t held = 0;
    bool full = false;  // a category took no more: its records were skipped too
    for (int c = 0; c < Library::kCategories; ++c) {
        if (Library::categorySizes()[c] < 0 || Library::categorySizes()[c] > Library::kItemsPerCategory)
            std::abort();
        held += Library::categorySizes()[c];
        full = full || Library::categorySizes()[c] == Library::kItemsPerCategory;
    }
    // What was read are the first records of the section, whole, each where
    // a record starts, none of them the closing tag, in their order within
    // each category; the skipped ones are those that name no category.
    const std::string open = SectionFiles::openTag("PLIB");
    const std::string close = SectionFiles::closeTag("PLIB");
    const std::size_t openAt = text.find(open);
    if (read.holds != (openAt != std::string::npos)) std::abort();
    const std::size_t start = openAt + open.size();
    const auto n = static_cast<std::size_t>(held + read.skipped);
    if (!read.holds) {
        if (n != 0 || read.partial) std::abort();
    } else {
        if (start + n * 125 > text.size()) std::abort();
        std::vector<std::string> fromText;
        int32_t unnamed = 0;
        for (int c = 0; c < Library::kCategories; ++c)
            for (std::size_t k = 0; k < n; ++k) {
                const std::string rec = text.substr(start + k * 125, 125);
                if (c == 0 && rec.starts_with(close)) std::abort();
                if (c == 0 && static_cast<uint8_t>(rec[124]) >= Library::kCategories) ++unnamed;
                if (static_cast<uint8_t>(rec[124]) == c) fromText.push_back(rec);
            }
        if (!full && (fromText != whole || unnamed != read.skipped)) std::abort();
        // Whole exactly when the closing tag follows those records.
        if (read.partial == (text.compare(start + n * 125, close.size(), close) == 0)) std::abort();
        // Where the section is not whole, every record read is in step:
        // 7-bit preset data, a name without control bytes.
        if (read.partial)
            for (const std::string& rec : whole)
                for (std::size_t i = 0; i < 124; ++i)
                    if (i < 74 ? static_cast<uint8_t>(rec[i]) >= 0x80 : static_cast<uint8_t>(rec[i]) < 0x20)
                        std::abort();
    }
    // What a save writes reads back whole, as it was.
    const std::string saved = SectionFiles::buildSection("", "PLIB");
    if (saved.size() != 40 + static_cast<std::size_t>(held) * 125) std::abort();
    Library::emptyCategories();
    const SectionFiles::LibraryRead again = SectionFiles::readLibrary(saved);
    if (again.partial || again.skipped != 0 || items() != whole) std::abort();

    // The automatic library file: into an empty library, a file is sound only
    // when it holds a whole library section whose records all found a place.
    Library::emptyCategories();
    SectionFiles::reset();  // no library text read yet
    const bool damaged = Library::readAutomaticLibraryText(text);
    if (text.empty()) {
        if (damaged || SectionFiles::libraryTextLoaded()) std::abort();
        return 0;
    }
    if (!SectionFiles::libraryTextLoaded()) std::abort();
    if (SectionFiles::holdsLibrary(text) != read.holds) std::abort();
    if (items() != whole) std::abort();
    if (damaged != (!read.holds || read.partial || read.skipped > 0)) std::abort();

    // Read in pieces, as a file is: it ends only where the whole text holds a
    // whole section, with the same records, and there always, unless it
    // stopped at two records in a row without a category (whether they are
    // skipped or out of step shows only at the section's end: the whole
    // text's reading sorts that out); otherwise it takes back all it filed.
    Library::emptyCategories();
    const std::size_t piece = 1 + (size ? data[0] : 0) % 150;
    SectionFiles::LibraryReader reader;
    std::string pending;
    for (std::size_t at = 0; !reader.done() && !reader.outOfStep();) {
        pending += text.substr(at, piece);
        at = std::min(size, at + piece);
        pending.erase(0, reader.take(pending, at == size));
        if (at == size) break;
    }
    const bool wholeSection = read.holds && !read.partial;
    if (reader.done() && !wholeSection) std::abort();
    if (wholeSection && !reader.done() && !reader.outOfStep()) std::abort();
    if (reader.done() && (items() != whole || reader.skipped() != read.skipped)) std::abort();
    if (!reader.done()) {
        reader.undo();
        if (!items().empty()) std::abort();
    }
    return 0;
}
