// The drum beat window's step-editing commands: a sample chosen in the
// sample pop-up, and Functions > Reset.
#include "core/A____A.h"
#include "drumseq/LDrum_Seq.h"
#include "editor/Menus_Module.h"

namespace Menus_Module {

// Sample n + 1 (n 0 to 8) for the voice whose pop-up was opened last
// (A____A::MenuTag, 4 to 7), keeping its level. Before any pop-up was opened
// there is no voice and nothing is sent.
void LmenuS_mnuSAM_Click(int32_t n) {
    const int32_t i = A____A::MenuTag;
    if (i < 4 || i > 7 || n < 0 || n > 8) return;
    LDrum_Seq::SENDVORNSEQ(i, A____A::LSeqParSV[static_cast<std::size_t>(i)] + (n + 1) * 10);
}

// Clears the voice (0 kick, 1 snare, 2 hats, 3 percussion) at every step and
// sends all 32 step values, in step order, also where it had no hit.
void LmenuS_mnuDrst_Click(int32_t voice) {
    if (voice < 0 || voice > 3) return;
    for (int32_t step = 0; step < 32; ++step) {
        A____A::DMVal[static_cast<std::size_t>(step)][static_cast<std::size_t>(voice)] = 0;
        LDrum_Seq::SENDVORNSEQ(12 + step, LDrum_Seq::StepValue(step));
    }
}

void LmenuS_mnuDrstA_Click() {
    for (int32_t voice = 0; voice < 4; ++voice) LmenuS_mnuDrst_Click(voice);
}

}  // namespace Menus_Module
