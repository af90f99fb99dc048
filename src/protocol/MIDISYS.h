// Message text for the status lines and the check of the unit's identity reply.
#pragma once
#include <string>

namespace MIDISYS {

// What the protocol may change on the "Midi Setup" window: its status text.
// The window implements it and registers itself; tests register a fake.
class SetupView {
public:
    virtual ~SetupView() = default;
    virtual void setStat(const std::string& text) { (void)text; }

    static SetupView* get();          // never null
    static void set(SetupView* view); // nullptr: back to the do-nothing view
};

// Every byte in upper-case hex without leading zeros, one blank between bytes:
// "F0 0 1 5 1 0 2 0 A F7". Empty message, empty text.
std::string Display_SYSEX(const std::string& msg);

// For a received universal message in A____A::minm: "KuvoCube Connected" when
// it is an identity reply (F0 7E dev 06 02 ...) whose byte 11 is 02, else the
// empty text, on the "Midi Setup" window.
void DeviceInq();

}  // namespace MIDISYS
