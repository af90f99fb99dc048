// Stand-in: an empty window until the library window is built.
#include "library/Lbank.h"

#include "core/WindowAccess.h"

namespace {
QPointer<Lbank> g_lbank;
}

Lbank* Lbank::get() {
    return WindowAccess::getOrCreate(g_lbank, [] { return new Lbank; }, [](Lbank* w) { w->show(); });
}

Lbank::Lbank() { setWindowTitle("Preset Library"); }
