// While the drum beat window is in front, the filter sequencer window's
// running pointer stands still; these come with the filter sequencer window.
#include "drumseq/LSeq.h"

void LSeq::Event_Activate() {}

void LSeq::Event_Deactivate() {}
