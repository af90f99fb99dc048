#include "controls/ControlFaces.h"

namespace ControlFaces {

namespace {
std::array<Pictures::Picture, 61> g_knobFrames;
std::array<Pictures::Picture, 3> g_greenLedFaces;
std::array<Pictures::Picture, 3> g_redLedFaces;
}  // namespace

const std::array<Pictures::Picture, 61>& knobFrames() { return g_knobFrames; }
const std::array<Pictures::Picture, 3>& greenLedFaces() { return g_greenLedFaces; }
const std::array<Pictures::Picture, 3>& redLedFaces() { return g_redLedFaces; }

void loadKnobFrames() {
    for (int n = 0; n <= 56; ++n) g_knobFrames[std::size_t(n)] = Pictures::knb(n);
    g_knobFrames[57] = Pictures::knb(56);
}

void loadLedFaces() {
    g_greenLedFaces[0] = Pictures::IledGx0();
    g_greenLedFaces[1] = Pictures::IledGx1();
    g_redLedFaces[0] = Pictures::IledR0();
    g_redLedFaces[1] = Pictures::IledR1();
}

}  // namespace ControlFaces
