// EchoGuard: while it is set, what the program shows (a dump from the unit, a
// preset or drum beat being displayed, a list being filled) is not echoed:
// the controls' handlers send nothing to the unit and the port lists open no
// port. Whoever shows something holds a Scope for the display; a display
// nested in another (a preset shown while a message from the unit is handled)
// leaves the guard set for the rest of the outer one. Set and read on the UI
// thread only.
#pragma once

namespace EchoGuard {

bool isSet();

// Sets the guard for its lifetime and puts back what it found when it ends.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool wasSet_;
};

// Clear (tests).
void reset();

}  // namespace EchoGuard
