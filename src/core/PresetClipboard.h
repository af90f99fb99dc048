// The preset clipboard's copy step.
#pragma once
#include "core/Records.h"

namespace PresetClipboard {

// Replaces the preset clipboard State::presetClipboard by an independent copy of prog.
void copyPreset(const PresetRef& prog);

}  // namespace PresetClipboard
