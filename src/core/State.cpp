/*
 * Defines no variables of its own; reset has an empty body.
 */
#include "core/State.h"

namespace State {




namespace {
template <typename A> void clearAll(A& a) {
    for (auto& x : a) x = {};
}
}  // namespace

void reset() {
}

}  // namespace State
