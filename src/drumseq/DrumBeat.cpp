#include "drumseq/LDrum_Seq.h"

#include "core/A____A.h"
#include "drumseq/LSeqView.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace LDrum_Seq {

void SENDVORNSEQ(int32_t i, int32_t v) {
    if (i < 0 || i >= static_cast<int32_t>(A____A::GSVal.size())) return;
    A____A::GSVal[static_cast<std::size_t>(i)] = v;
    if (i >= kFirstVoiceValue && i <= kLastVoiceValue)
        SeqSampLev_Lab(i);
    else if (i >= kFirstStepValue && i < kFirstStepValue + kSteps)
        SeqSteps_Lab(i);
    if (!A____A::GONOT) SendLMP_SQ(1, i, v);
}

void DISPLAY_SEQ(const std::string& s) {
    if (s.size() != UnitMsg::kDrumBlockLen) return;
    A____A::GONOT = true;
    for (std::size_t i = 0; i < s.size(); ++i) SENDVORNSEQ(static_cast<int32_t>(i), static_cast<unsigned char>(s[i]));
    A____A::GONOT = false;
}

void SeqSampLev_Lab(int32_t i) {
    if (i < kFirstVoiceValue || i > kLastVoiceValue) return;
    const auto at = static_cast<std::size_t>(i);
    const int32_t value = A____A::GSVal[at];
    const int32_t level = value % 10;
    const int32_t sample = value / 10;
    LSeqView* seq = LSeqView::open();
    seq->ParLevSlid(i, level);
    A____A::LSeqParSV[at] = level;
    A____A::GSSVal[at] = sample;
    // Samples 1 to 9 have names; a dump may carry more (up to 25), which
    // have none.
    const auto& names = A____A::lab_SAM[static_cast<std::size_t>(i - kFirstVoiceValue)];
    const std::string name = sample >= 0 && sample <= 9 ? names[static_cast<std::size_t>(sample)] : std::string("-");
    seq->setParVText(i + kSampleNameOffset, name);
}

void SeqSteps_Lab(int32_t i) {
    if (i < kFirstStepValue || i >= kFirstStepValue + kSteps) return;
    const int32_t step = i - kFirstStepValue;
    const int32_t value = A____A::GSVal[static_cast<std::size_t>(i)];
    auto& levels = A____A::DMVal[static_cast<std::size_t>(step)];
    // Two bits a voice, kick lowest.
    for (std::size_t voice = 0; voice < levels.size(); ++voice) levels[voice] = (value >> (2 * voice)) & 3;
    LSeqView* seq = LSeqView::open();
    for (int32_t voice = 0; voice < kVoices; ++voice) {
        const int32_t level = levels[static_cast<std::size_t>(voice)];
        // Level 3 stands in the top row, 2 in the middle one, 1 in the bottom one.
        const int32_t row = A____A::SeqLimY[static_cast<std::size_t>(A____A::SeqMap[static_cast<std::size_t>(level)])];
        seq->setLight(voice, step, level >= 1, seq->CnTTop(voice) + 2 + row);
    }
}

void SendLMP_SQ(int32_t kind, int32_t i, int32_t v) {
    (void)kind;
    VORN_MIDI_Module::Send_sysex(UnitMsg::DrumParamChange(i, v));
}

int32_t StepValue(int32_t step) {
    if (step < 0 || step >= kSteps) return 0;
    const auto& levels = A____A::DMVal[static_cast<std::size_t>(step)];
    return levels[0] + 4 * levels[1] + 16 * levels[2] + 64 * levels[3];
}

}  // namespace LDrum_Seq
