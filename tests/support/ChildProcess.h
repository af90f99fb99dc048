// A program a test starts (the unit emulator) ends with the test program,
// whatever way the test program ends: when it crashes too, the child is sent
// SIGTERM (the emulator then closes its MIDI clients and exits), so no child
// of a test that ended stays on the JACK server for the next test to meet.
#pragma once
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace childtest {

// Call before process.start(). The signal comes when the thread that starts
// the child ends: the test's main thread, which lasts as long as the program.
inline void endsWithThisProgram(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::raise(SIGTERM);  // the test program ended before the line above
    });
}

}  // namespace childtest
