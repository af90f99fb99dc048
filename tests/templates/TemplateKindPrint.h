// Test messages show a template kind by its number.
#pragma once
#include "core/TemplateStore.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, TemplateKind kind) { return os << static_cast<int32_t>(kind); }
