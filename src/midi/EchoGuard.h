// EchoGuard: while it is set, what the program shows (a dump from the unit, a
// preset or drum beat being displayed, a list being filled) is not echoed:
// the controls' handlers send nothing to the unit and the port lists open no
// port. Whoever shows something sets it and clears it at the end of the
// display, also when it was set before; set and read on the UI thread only.
#pragma once

namespace EchoGuard {

bool isSet();
void set();
void clear();
// Puts the guard back as it was before a display nested in another one
// (wasSet: isSet() before it), so the outer display keeps its guard.
void restore(bool wasSet);

// Clear (tests).
void reset();

}  // namespace EchoGuard
