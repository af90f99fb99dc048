// Stand-in: holds the tool only, until the step editor is built.
#include "filterseq/SeqFiltCont.h"

SeqFiltCont::SeqFiltCont(QWidget* parent) : QWidget(parent) {}
