// While the drum beat window is in front, the filter sequencer window's
// running pointer stands still: its switch is kept here and given back when
// this window leaves the front. The filter window is built, hidden, when it
// does not exist.
#include "drumseq/LSeq.h"

#include "filterseq/Runner.h"
#include "filterseq/SeqFlt.h"

void LSeq::Event_Activate() {
    if (SeqFlt* filter = SeqFlt::get()) {
        SeqFltRun = filter->Runner1->runpointer;
        filter->Runner1->runpointer = false;
    }
}

void LSeq::Event_Deactivate() {
    if (SeqFlt* filter = SeqFlt::get()) filter->Runner1->runpointer = SeqFltRun;
}
