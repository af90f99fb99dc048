// DrumBeat: the current drum beat, the one way into it. A drum beat is 44
// values (State::drumBeatValues 0 to 43): 0 to 3 header and time base, 4 to 7 each
// voice's sample x 10 + level, 8 the tempo, 9 to 11 held, 12 to 43 the 32
// steps, each kick + 4 snare + 16 hats + 64 percussion at levels 0 to 3.
//
// Every edit stores, shows (through DrumBeatView, which builds the window hidden
// when there is none) and sends one drum parameter change; a displayed drum
// beat is stored and shown only. Nothing here reports a failure.
#pragma once
#include <cstdint>
#include <string>

namespace DrumBeat {

// Where the parts of a drum beat stand among its values.
constexpr int32_t kFirstVoiceValue = 4;  // 4 to 7: kick, snare, hats, percussion
constexpr int32_t kLastVoiceValue = 7;
constexpr int32_t kVoices = 4;
constexpr int32_t kFirstStepValue = 12;  // 12 to 43: the steps
constexpr int32_t kSteps = 32;
// The drum beat window's text ParV(i + kSampleNameOffset) names the sample of
// voice value i.
constexpr int32_t kSampleNameOffset = 10;

// Stores v as value i of the current drum beat (State::drumBeatValues), shows it in
// the drum beat window (values 4 to 7 and 12 to 43) and, unless
// the echo guard (EchoGuard) is set, sends the unit one drum parameter change. An index
// outside 0 to 63 is ignored.
void sendDrumBeatValue(int32_t i, int32_t v);

// Shows a drum beat of 44 values, one per byte, without sending anything:
// every value goes through sendDrumBeatValue with the echo guard set, and the
// guard is clear afterwards. A block of any other length does nothing.
void showDrumBeat(const std::string& s);

// Shows sample and level of value i (4 to 7) from State::drumBeatValues and keeps
// them in State::drumSampleNumbers and State::drumLevels. A sample beyond 9 is named
// "-".
void showSampleAndLevel(int32_t i);

// Decodes step value i (12 to 43) from State::drumBeatValues into State::drumStepLevels and
// shows or hides, and moves to their rows, that step's four lights.
void showStepLights(int32_t i);

// Sends one drum parameter change for value i with value v (kind does not
// enter the message).
void sendDrumParameterChange(int32_t kind, int32_t i, int32_t v);

// The step value of step (0 to 31) as State::drumStepLevels holds its four levels.
int32_t StepValue(int32_t step);

}  // namespace DrumBeat
