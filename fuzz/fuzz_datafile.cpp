// The data-file and library readers on any bytes: the banks are filled from
// the text or the built-in data, library records go only where the store has
// room, the automatic library file's check calls damaged exactly what it
// could not read whole, and reading in pieces files what reading whole files.
#include "core/A____A.h"
#include "core/DefaultData.h"
#include "core/L_File_load.h"
#include "core/Vorn_Lib_Module.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    L_File_load::PreLoadKuvoCube(text);
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 100; ++i) {
            const auto& p = A____A::VORN_PRG[bank][i];
            const auto& s = A____A::VORN_SEQ[bank][i];
            if (!p || !s || p->Data.size() != 74 || p->Name.size() != 50 || s->Data.size() != 51) std::abort();
        }
    // Whatever was loaded builds back into sections of the exact lengths.
    if (L_File_load::SetKuvoCubeData("", "UPB").size() != 7440) std::abort();
    if (L_File_load::SetKuvoCubeData("", "FPNB").size() != 5040) std::abort();

    const auto emptyLibrary = [] {
        for (int c = 0; c < Vorn_Lib_Module::kCategories; ++c) {
            for (int i = 0; i < Vorn_Lib_Module::LIB_SIZE[c]; ++i) Vorn_Lib_Module::VORN_LIB[c][i].reset();
            Vorn_Lib_Module::LIB_SIZE[c] = 0;
        }
    };
    emptyLibrary();
    const int32_t skipped = L_File_load::PreloadLib(text);
    const std::string body = L_File_load::GetKuvoCubeData(text, "PLIB");
    int32_t held = 0;
    for (int c = 0; c < Vorn_Lib_Module::kCategories; ++c) {
        if (Vorn_Lib_Module::LIB_SIZE[c] < 0 || Vorn_Lib_Module::LIB_SIZE[c] > Vorn_Lib_Module::kItemsPerCategory)
            std::abort();
        held += Vorn_Lib_Module::LIB_SIZE[c];
    }
    if (static_cast<std::size_t>(held + skipped) != body.size() / 125) std::abort();
    if (L_File_load::SetKuvoCubeData("", "PLIB").size() != 40 + static_cast<std::size_t>(held) * 125) std::abort();

    // The automatic library file: into an empty library, a file is sound only
    // when it holds a library section of whole records that all found a place.
    emptyLibrary();
    L_File_load::PreloadLibDone = false;
    const bool damaged = Vorn_Lib_Module::ReadAutomaticLibraryText(text);
    if (text.empty()) {
        if (damaged || L_File_load::PreloadLibDone) std::abort();
        return 0;
    }
    if (!L_File_load::PreloadLibDone) std::abort();
    int32_t heldNow = 0;
    for (int c = 0; c < Vorn_Lib_Module::kCategories; ++c) heldNow += Vorn_Lib_Module::LIB_SIZE[c];
    const bool sound = L_File_load::HoldsLibrary(text) && body.size() % 125 == 0 &&
                       static_cast<std::size_t>(heldNow) == body.size() / 125;
    if (damaged == sound) std::abort();

    // Read in pieces, as a file is: it ends exactly where the whole text holds
    // a section of whole records, with the same records; otherwise it takes
    // back all it filed.
    const auto items = [] {
        std::vector<std::string> v;
        for (int c = 0; c < Vorn_Lib_Module::kCategories; ++c)
            for (int i = 0; i < Vorn_Lib_Module::LIB_SIZE[c]; ++i) {
                const auto& p = Vorn_Lib_Module::VORN_LIB[c][i];
                v.push_back(std::string(p->Data) + std::string(p->Name) + static_cast<char>(p->Cat));
            }
        return v;
    };
    emptyLibrary();
    const int32_t skippedWhole = L_File_load::PreloadLib(text);
    const std::vector<std::string> whole = items();
    emptyLibrary();
    const std::size_t piece = 1 + (size ? data[0] : 0) % 150;
    L_File_load::LibraryReader reader;
    std::string pending;
    for (std::size_t at = 0; !reader.done();) {
        pending += text.substr(at, piece);
        at = std::min(size, at + piece);
        pending.erase(0, reader.take(pending, at == size));
        if (at == size) break;
    }
    if (reader.done() != (L_File_load::HoldsLibrary(text) && body.size() % 125 == 0)) std::abort();
    if (reader.done() && (items() != whole || reader.skipped() != skippedWhole)) std::abort();
    if (!reader.done()) {
        reader.undo();
        if (!items().empty()) std::abort();
    }
    return 0;
}
