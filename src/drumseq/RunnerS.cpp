// The strip's opening and drawing come with the drum beat list and the
// running pointer; until then the strip only holds its place and switch.
#include "drumseq/RunnerS.h"

RunnerS::RunnerS(QWidget* parent) : Canvas(parent) {}

void RunnerS::Event_Open() {}

void RunnerS::RunBar(int32_t step) { (void)step; }
