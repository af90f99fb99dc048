/*
 * Filters raw MIDI packets and passes control changes to the registered mapping, or to a static
 * fallback.
 */
#include "midi/ControllerInput.h"

namespace {
ControllerMapping g_standIn;
ControllerMapping* g_mapping = nullptr;
}  // namespace

ControllerMapping* ControllerMapping::get() { return g_mapping ? g_mapping : &g_standIn; }
void ControllerMapping::set(ControllerMapping* mapping) {
    g_mapping = mapping;
    // The fallback starts afresh, so a switch set on it earlier is forgotten.
    if (!mapping) g_standIn = ControllerMapping();
}

namespace Midi_Module {

void controllerPacket(const std::string& packet) {
    if (packet.size() < 3) return;
    // Unsigned, since B0 in a signed char would be negative and fail the range check.
    const auto status = static_cast<unsigned char>(packet[0]);
    const auto controller = static_cast<unsigned char>(packet[1]);
    const auto value = static_cast<unsigned char>(packet[2]);
    if (status < 0xB0 || status > 0xBF) return;
    if (controller >= 0x80 || value >= 0x80) return;
    ControllerMapping::get()->MapCC(status & 0x0F, controller, value);
}

}  // namespace Midi_Module
