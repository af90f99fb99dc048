// Stand-in: a window holding only its step editor, until the filter sequencer
// window is built.
#include "filterseq/SeqFlt.h"

#include "core/WindowAccess.h"
#include "filterseq/SeqFiltCont.h"

namespace {
QPointer<SeqFlt> g_seqflt;
}

SeqFlt* SeqFlt::get() { return WindowAccess::getOrCreate(g_seqflt, [] { return new SeqFlt; }); }

SeqFlt::SeqFlt() {
    setWindowTitle("Filter Sequencer  - EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION");
    SFC = new SeqFiltCont(this);
    setCentralWidget(SFC);
}
