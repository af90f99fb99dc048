// The preset clipboard's copy step.
#pragma once
#include "core/Records.h"

namespace Module1 {

// Replaces the preset clipboard A____A::COPY_PRG by an independent copy of prog.
void copy_program_from(const ProgRef& prog);

}  // namespace Module1
