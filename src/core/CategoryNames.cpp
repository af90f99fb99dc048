/*
 * Keeps one shared array of 32 names and hands it out by const reference, so a caller holding that
 * reference sees later renames.
 */
#include "core/CategoryNames.h"

#include <utility>

namespace CategoryNames {

namespace {
Names g_names;
}  // namespace

const Names& names() { return g_names; }

void rename(int32_t cat, std::string name) {
    if (cat >= 0 && std::size_t(cat) < g_names.size()) g_names[std::size_t(cat)] = std::move(name);
}

bool writeDefaults() {
    for (const auto& name : g_names)
        if (!name.empty()) return false;
    static const char* const defaults[13] = {
        "- Not Assigned -", "Pop", "Rock", "Lead", "Clean", "Bass", "Chords",
        "Reggae", "Classic", "Spanish", "Electric", "Dance", "Soft"};
    // Categories 13 to 31 get "-", which counts as a name, so a second call returns false.
    for (int i = 0; i < 32; ++i) g_names[i] = i < 13 ? defaults[i] : "-";
    return true;
}

void reset() {
    for (auto& name : g_names) name.clear();
}

}  // namespace CategoryNames
