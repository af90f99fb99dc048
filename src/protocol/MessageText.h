// Message text for the status lines and the check of the unit's identity reply.
#pragma once
#include <string>

namespace MessageText {

// Every byte in upper-case hex without leading zeros, one blank between bytes:
// "F0 0 1 5 1 0 2 0 A F7". Empty message, empty text.
std::string hexText(const std::string& msg);

// For a received universal message msg: "KuvoCube Connected" when it is an
// identity reply (F0 7E dev 06 02 ...) whose byte 11 is 02, else the empty
// text, on the "Midi Setup" window (MidiSetupView). Returns whether it was
// the unit's identity reply.
bool checkIdentityReply(const std::string& msg);

}  // namespace MessageText
