// DrumBeat: the current drum beat, the one way into it. A drum beat is 44
// values (DrumBeat::current().values 0 to 43): 0 to 3 header and time base, 4
// to 7 each voice's sample x 10 + level, 8 the tempo, 9 to 11 held, 12 to 43
// the 32 steps, each kick + 4 snare + 16 hats + 64 percussion at levels 0 to 3.
//
// Every edit stores, shows (through DrumBeatView, which builds the window hidden
// when there is none) and sends one drum parameter change; a displayed drum
// beat is stored and shown only. Nothing here reports a failure.
#pragma once
#include <array>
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
// The row of the step lights that shows each level (0 to 3): level 3 stands in
// the top row (0), 2 in the middle one (1), 1 in the bottom one (2); a light
// of level 0 is hidden and waits in row 0.
inline constexpr std::array<int32_t, 4> kLevelRows{0, 2, 1, 0};

// The drum beat being edited.
struct EditedDrumBeat {
    // Index = value number; 0 to 43 are the drum beat, the rest stay 0.
    std::array<int32_t, 64> values{};
    // Sample number and level of voice value i (4 to 7), as last shown.
    std::array<int32_t, 11> sampleNumbers{};
    std::array<int32_t, 11> levels{};
    // (step, voice) = level 0 to 3, as the step values were last decoded or
    // the lanes edited.
    std::array<std::array<int32_t, 4>, 32> stepLevels{};
};
const EditedDrumBeat& current();

// Stores v as value i of the current drum beat, shows it in the drum beat
// window (values 4 to 7 and 12 to 43) and, unless the echo guard (EchoGuard) is set,
// sends the unit one drum parameter change. An index outside 0 to 63 is
// ignored.
void sendDrumBeatValue(int32_t i, int32_t v);

// Stores v as value i and nothing else: neither shown nor sent. An index
// outside 0 to 63 is ignored.
void storeValue(int32_t i, int32_t v);

// Stores a drum beat from the unit, one value per byte from value 0 on (up to
// value 63), before it is shown: nothing is shown or sent.
void storeReceivedDrumBeat(const std::string& block);

// Shows a drum beat of 44 values, one per byte, without sending anything:
// every value goes through sendDrumBeatValue with the echo guard set, and the
// guard is as it was afterwards. A block of any other length does nothing.
void showDrumBeat(const std::string& s);

// Shows sample and level of value i (4 to 7) and keeps them as the voice's
// sampleNumbers and levels. A sample beyond 9 is named "-".
void showSampleAndLevel(int32_t i);

// Decodes step value i (12 to 43) into the step's stepLevels and shows or
// hides, and moves to their rows, that step's four lights.
void showStepLights(int32_t i);

// Gives voice (0 kick, 1 snare, 2 hats, 3 percussion) the level (0 to 3) at
// step (0 to 31) and sends that step's value as any edit does
// (sendDrumBeatValue). A step or voice out of range does nothing.
void setStepLevel(int32_t step, int32_t voice, int32_t level);

// Sends one drum parameter change for value i with value v (kind does not
// enter the message).
void sendDrumParameterChange(int32_t kind, int32_t i, int32_t v);

// The step value of step (0 to 31) as its stepLevels hold the four levels.
int32_t StepValue(int32_t step);

// Back to the start: every value, sample, level and step level 0.
void reset();

}  // namespace DrumBeat
