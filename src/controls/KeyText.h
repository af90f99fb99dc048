// A key press as the windows hand it to their key handlers: one character,
// the key's text, with the arrow keys as the codes 28 (left), 29 (right),
// 30 (up), 31 (down) and Escape as 27. A press of a modifier key alone gives
// no key ("").
#pragma once
#include <string>

class QKeyEvent;

namespace KeyText {

std::string of(const QKeyEvent& e);

}  // namespace KeyText
