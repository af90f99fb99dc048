// Templates_Module, the templates' half: building, applying and showing the
// templates of one parameter group. The file dialogs' state is the core half,
// core/Templates_Module.h.
#pragma once
#include <cstdint>
#include <string>

namespace Templates_Module {

// The data part of a template of `kind` from the current preset, one
// character per value (kind 1: the current drum beat's packed bytes); any
// other kind gives the empty text.
std::string CREATETempl(int32_t kind);
// Applies template data t of `kind` to the current preset, the windows and the
// unit; an empty t does nothing.
void SENDTempl(int32_t kind, const std::string& t);
// Shows the template window of `kind` (0, 1, 2, 3, 4, 9); any other kind
// shows nothing.
void SHOWTempl(int32_t kind);

}  // namespace Templates_Module
