/*
 * Keeps the drum beat being edited in two forms: packed values, as the unit exchanges them, and
 * the levels and sample numbers unpacked from them. A change through sendDrumBeatValue stores the
 * packed value, refreshes the unpacked form and the window, then sends it unless the echo guard is
 * set. An edited step light goes the other way first: its level is stored, the step is packed, and
 * the result takes that same path.
 */
#include "drumseq/DrumBeat.h"

#include "drumseq/DrumBeatView.h"
#include "midi/EchoGuard.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

namespace DrumBeat {

namespace {
EditedDrumBeat g_beat;

bool valueIndexOk(int32_t i) { return i >= 0 && i < static_cast<int32_t>(g_beat.values.size()); }
}  // namespace

const EditedDrumBeat& current() { return g_beat; }

void storeValue(int32_t i, int32_t v) {
    if (valueIndexOk(i)) g_beat.values[static_cast<std::size_t>(i)] = v;
}

// Changes the packed values only; the unpacked levels wait until the values are shown. A short
// block leaves the remaining values as they were, and surplus bytes are ignored.
void storeReceivedDrumBeat(const std::string& block) {
    for (std::size_t i = 0; i < block.size() && i < g_beat.values.size(); ++i)
        g_beat.values[i] = static_cast<unsigned char>(block[i]);
}

void sendDrumBeatValue(int32_t i, int32_t v) {
    if (!valueIndexOk(i)) return;
    g_beat.values[static_cast<std::size_t>(i)] = v;
    if (i >= kFirstVoiceValue && i <= kLastVoiceValue)
        showSampleAndLevel(i);
    else if (i >= kFirstStepValue && i < kFirstStepValue + kSteps)
        showStepLights(i);
    if (!EchoGuard::isSet()) sendDrumParameterChange(1, i, v);
}

void showDrumBeat(const std::string& s) {
    if (s.size() != UnitMsg::kDrumBlockLen) return;
    // The guard lasts for the whole loop, so showing a beat sends none of its values back to the
    // unit.
    const EchoGuard::Scope showing;
    for (std::size_t i = 0; i < s.size(); ++i) sendDrumBeatValue(static_cast<int32_t>(i), static_cast<unsigned char>(s[i]));
}

void showSampleAndLevel(int32_t i) {
    if (i < kFirstVoiceValue || i > kLastVoiceValue) return;
    const auto at = static_cast<std::size_t>(i);
    const int32_t value = g_beat.values[at];
    // The last decimal digit is the level and the rest the sample: 47 gives level 7 and sample 4.
    const int32_t level = value % 10;
    const int32_t sample = value / 10;
    DrumBeatView* window = DrumBeatView::open();
    window->showLevel(i, level);
    g_beat.levels[at] = level;
    g_beat.sampleNumbers[at] = sample;
    // Samples 1 to 9 have names; a dump may carry more (up to 25), which
    // have none.
    const auto& names = UnitCodes::drumSampleNames()[static_cast<std::size_t>(i - kFirstVoiceValue)];
    const std::string name = sample >= 0 && sample <= 9 ? names[static_cast<std::size_t>(sample)] : std::string("-");
    window->setParVText(i + kSampleNameOffset, name);
}

void showStepLights(int32_t i) {
    if (i < kFirstStepValue || i >= kFirstStepValue + kSteps) return;
    const int32_t step = i - kFirstStepValue;
    const int32_t value = g_beat.values[static_cast<std::size_t>(i)];
    auto& levels = g_beat.stepLevels[static_cast<std::size_t>(step)];
    // Two bits a voice, kick lowest.
    for (std::size_t voice = 0; voice < levels.size(); ++voice) levels[voice] = (value >> (2 * voice)) & 3;
    DrumBeatView* window = DrumBeatView::open();
    for (int32_t voice = 0; voice < kVoices; ++voice) {
        const int32_t level = levels[static_cast<std::size_t>(voice)];
        // Level 3 stands in the top row, 2 in the middle one, 1 in the bottom one.
        const int32_t row = window->levelRowTop(kLevelRows[static_cast<std::size_t>(level)]);
        window->setLight(voice, step, level >= 1, window->CnTTop(voice) + 2 + row);
    }
}

void setStepLevel(int32_t step, int32_t voice, int32_t level) {
    if (step < 0 || step >= kSteps || voice < 0 || voice >= kVoices) return;
    g_beat.stepLevels[static_cast<std::size_t>(step)][static_cast<std::size_t>(voice)] = level;
    // StepValue reads the level just stored, so the store must come first; sendDrumBeatValue then
    // unpacks the same levels again to draw the lights.
    sendDrumBeatValue(kFirstStepValue + step, StepValue(step));
}

void sendDrumParameterChange(int32_t kind, int32_t i, int32_t v) {
    (void)kind;
    UnitLink::sendSysex(UnitMsg::DrumValueChangeMessage(i, v));
}

int32_t StepValue(int32_t step) {
    if (step < 0 || step >= kSteps) return 0;
    const auto& levels = g_beat.stepLevels[static_cast<std::size_t>(step)];
    // The inverse of the unpacking in showStepLights: levels 1, 2, 0, 3 give 1 + 8 + 0 + 192 =
    // 201.
    return levels[0] + 4 * levels[1] + 16 * levels[2] + 64 * levels[3];
}

void reset() { g_beat = EditedDrumBeat{}; }

}  // namespace DrumBeat
