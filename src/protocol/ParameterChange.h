// The single way to change a preset parameter or a global setting: store the
// value, show it (with every control whose look depends on it) on the main
// window, and send it to the unit unless the echo guard (EchoGuard) is set.
#pragma once
#include <cstdint>
#include <string>

namespace ParameterChange {

// The range that preset parameter 11 ("Send To FX") was last set in, which is
// also the lit LED of ParLedQ: 0 for 0-99, 1 for 100-199, 2 for 200-249
// (0 until it is first set).
int32_t sendToEffectRange();

// Preset parameter p (0 to 63) := v. Parameter 17 (the drum beat) is sent as a
// drum beat select message, every other one as a parameter change. An index
// outside 0 to 63 is ignored.
void sendPresetParameter(int32_t p, int32_t v);
// Global setting p := v; shown for 2 to 12, sent for every index 0 to 63.
void sendGlobalSetting(int32_t p, int32_t v);
// Folds the four on/off switches into preset parameter 15 and sets it.
void setEffectSwitches();
// Shows global settings 0 to 12 of an unpacked 16-byte block, sending nothing.
void showGlobalSettings(const std::string& block);
// Sends the drum beat select message 08 n.
void sendDrumBeatSelect(int32_t n);

void reset();

}  // namespace ParameterChange
