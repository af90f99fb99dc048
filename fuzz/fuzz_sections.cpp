// The section reader on any bytes: every key, with the length rules of each.
#include "core/SectionFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    struct Key {
        const char* key;
        // Length a non-empty body must have; 0 means the key has no fixed length to check.
        std::size_t exact;
    };
    static const Key keys[] = {{"UPB", 7400}, {"fpb", 7400}, {"UPNB", 5000}, {"FPNB", 5000}, {"USB", 5100},
                               {"FSB", 5100}, {"USNB", 5000}, {"FSNB", 5000}, {"PLIB", 0},    {"ATMP", 0},
                               {"FTMP", 0},   {"DTMP", 0},    {"RTMP", 0},    {"GLOB", 0},    {"NOPE", 0}};
    for (const Key& k : keys) {
        const std::string body = SectionFiles::sectionBody(text, k.key);
        // An empty body passes for every key, so a reader may turn a section down but not hand
        // back a wrong length.
        if (k.exact && !body.empty() && body.size() != k.exact) std::abort();
        if (body.size() > size) std::abort();
        // The body must be one unbroken run of the input; altered or joined bytes abort here.
        if (!body.empty() && text.find(body) == std::string::npos) std::abort();
    }
    // Stricter than the loop, which would let a GLOB body found in the text pass.
    if (!SectionFiles::sectionBody(text, "GLOB").empty()) std::abort();
    return 0;
}
