// DrumBeatViewAdaptor: the unit protocol's DrumBeatDisplay answered by the drum beat model
// and window. A displayed drum beat goes to DrumBeat::showDrumBeat; a list
// name (rows 0 to 99) and Edit > Paste go to the window through DrumBeatView, so
// each builds the window hidden when there is none (once the start-up has
// installed DrumBeatView's maker).
#pragma once

namespace DrumBeatViewAdaptor {

// Registers the adaptor as the DrumBeatDisplay (the start-up's window wiring).
void install();
// Takes it away again, unless another DrumBeatDisplay was registered since.
void uninstall();

}  // namespace DrumBeatViewAdaptor
