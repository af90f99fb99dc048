// Stand-in: an empty window until the controller-mapping window is built.
#include "ccmap/CntSetup.h"

#include "core/WindowAccess.h"

namespace {
QPointer<CntSetup> g_cntsetup;
}

CntSetup* CntSetup::get() { return WindowAccess::getOrCreate(g_cntsetup, [] { return new CntSetup; }); }

CntSetup::CntSetup() { setWindowTitle("Continuous Controllers Mapping "); }
