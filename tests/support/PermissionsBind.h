// File and folder permissions that bind the calling thread, also when the
// tests run as root: while a PermissionsBind lives, the thread's effective
// capabilities that override permission bits are off, and its end turns them
// back on. A test of a read-only folder holds one and skips only when
// bound() is false (a root that may not change its own capabilities).
// Capabilities belong to one thread: hold it on the thread that writes.
#pragma once
#include "CapabilitiesOff.h"

class PermissionsBind {
public:
    PermissionsBind() : off_({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {}

    // Whether permission bits bind this thread now.
    bool bound() const { return off_.off(); }

private:
    CapabilitiesOff off_;
};
