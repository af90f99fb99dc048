// SeqViewAdaptor: the unit protocol's SeqView answered by the drum beat model
// and window. A displayed drum beat goes to LDrum_Seq::DISPLAY_SEQ; a list
// name (rows 0 to 99) and Edit > Paste go to the window through LSeqView, so
// each builds the window hidden when there is none (once the start-up has
// installed LSeqView's maker).
#pragma once

namespace SeqViewAdaptor {

// Registers the adaptor as the SeqView (the start-up's window wiring).
void install();
// Takes it away again, unless another SeqView was registered since.
void uninstall();

}  // namespace SeqViewAdaptor
