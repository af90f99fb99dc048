/*
 * Fills a fresh record, then swaps it in; an absent prog leaves an empty record, not a null
 * clipboard.
 */
#include "core/PresetClipboard.h"

#include "core/State.h"

namespace PresetClipboard {

void copyPreset(const PresetRef& prog) {
    auto copy = newPresetRecord();
    if (prog) {
        copy->Data = prog->Data;
        copy->Category = prog->Category;
        copy->Name = prog->Name;
    }
    State::presetClipboard = copy;
}

}  // namespace PresetClipboard
