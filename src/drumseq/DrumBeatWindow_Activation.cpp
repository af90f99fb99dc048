// While the drum beat window is in front, the filter sequencer window's
// running pointer stands still: its switch is kept here and given back when
// this window leaves the front. The filter window is built, hidden, when it
// does not exist.
#include "drumseq/DrumBeatWindow.h"

#include "controls/StepPointer.h"
#include "filterseq/FilterSequencerWindow.h"

void DrumBeatWindow::Event_Activate() {
    if (FilterSequencerWindow* filter = FilterSequencerWindow::get()) {
        filterPointerWasOn = filter->Runner1->pointerOn;
        filter->Runner1->pointerOn = false;
    }
}

void DrumBeatWindow::Event_Deactivate() {
    if (FilterSequencerWindow* filter = FilterSequencerWindow::get()) filter->Runner1->pointerOn = filterPointerWasOn;
}
