// The drum beat window's step-editing commands: a sample chosen in the
// sample pop-up, and Functions > Reset.
#include "drumseq/DrumBeat.h"
#include "editor/MainCommands.h"

namespace MainCommands {

// Sample n + 1 (n 0 to 8) for the voice of drum beat value i (4 to 7),
// keeping its level. Any other i (no pop-up opened yet) sends nothing.
void chooseSample(int32_t i, int32_t n) {
    if (i < 4 || i > 7 || n < 0 || n > 8) return;
    DrumBeat::sendDrumBeatValue(i, DrumBeat::current().levels[static_cast<std::size_t>(i)] + (n + 1) * 10);
}

// Clears the voice (0 kick, 1 snare, 2 hats, 3 percussion) at every step and
// sends all 32 step values, in step order, also where it had no hit.
void resetVoiceSteps(int32_t voice) {
    if (voice < 0 || voice > 3) return;
    for (int32_t step = 0; step < 32; ++step) DrumBeat::setStepLevel(step, voice, 0);
}

void resetAllVoices() {
    for (int32_t voice = 0; voice < 4; ++voice) resetVoiceSteps(voice);
}

}  // namespace MainCommands
