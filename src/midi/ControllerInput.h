// The controller input: control changes from an external MIDI controller are
// handed to the controller mapping.
#pragma once
#include <cstdint>
#include <string>

// What the MIDI transport uses of the controller mapping. The mapping
// registers its implementation when it exists; until then a do-nothing one
// that only keeps the switch stands in.
class ControllerMapping {
public:
    virtual ~ControllerMapping() = default;
    // CNtMapModule::MapCC (channel 0 to 15, controller number, value 0 to 127).
    virtual void MapCC(int32_t channel, int32_t controller, int32_t value) {
        (void)channel; (void)controller; (void)value;
    }
    // CNtMapModule::CCMapActive.
    virtual bool CCMapActive() const { return active_; }
    // CNtMapModule::CCMapActive := on, and the box "Activate CC Mapping" of the
    // controller-mapping window (created hidden on first use) shows the same.
    virtual void setCCMapActive(bool on) { active_ = on; }

    static ControllerMapping* get();           // never null
    static void set(ControllerMapping* mapping);  // nullptr: back to the stand-in

private:
    bool active_ = false;
};

namespace Midi_Module {
// One packet from the controller input: a control change (B0 to BF) with two
// data bytes below 80 goes to ControllerMapping::MapCC as (channel, controller,
// value); anything else, shorter packets included, is ignored. Only the first
// message of a packet is looked at.
void controllerPacket(const std::string& packet);
}  // namespace Midi_Module
