#include "controls/A____AQt.h"

namespace A____A {

std::array<Pictures::Picture, 61> KNOBimg;
std::array<Pictures::Picture, 3> LedGr;
std::array<Pictures::Picture, 3> LedRd;

}  // namespace A____A
