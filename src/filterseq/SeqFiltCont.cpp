#include "filterseq/SeqFiltCont.h"

SeqFiltCont::SeqFiltCont(QWidget* parent) : Canvas(parent) {}

// Stand-in: the bars' geometry, drawing and mouse handling come with the bar
// editor.
void SeqFiltCont::Event_Open() {}

void SeqFiltCont::leaveEvent(QEvent* e) {
    if (MouseExit) MouseExit();
    Canvas::leaveEvent(e);
}
