// A program a test starts (the unit emulator) ends with the test program,
// whatever way the test program ends: when it crashes too, the child is sent
// SIGTERM (the emulator then closes its MIDI clients and exits), so no child
// of a test that ended stays on the JACK server for the next test to meet.
//
// What a child does between its start and its program's (a QProcess child
// modifier) goes through the functions of childside alone. QProcess starts
// the child as vfork does: in the test program's memory, on a stack of a few
// KiB that lies beside the starting call's own variables. A sanitized
// build's frames are larger (red zones), and the sanitizer's hooks around
// the C library's calls add their own: a modifier that called the C library
// overran that stack and wrote over the number of the descriptor that tells
// the test program when the child ends, which then never saw it end. These
// make system calls directly, in code the sanitizer leaves as it is.
#pragma once
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__clang__) || defined(__GNUC__)
#define KCUBE_CHILD_SIDE __attribute__((no_sanitize_address, noinline))
#else
#define KCUBE_CHILD_SIDE
#endif

namespace childside {

// The child gets `sig` when the thread that started it ends; where the
// parent has ended already, now.
KCUBE_CHILD_SIDE inline void endsWithParent(pid_t parent, int sig) {
    ::syscall(SYS_prctl, PR_SET_PDEATHSIG, sig, 0, 0, 0);
    if (::syscall(SYS_getppid) != parent) ::syscall(SYS_kill, ::syscall(SYS_getpid), sig);
}

// The child meets sig as by default, or ignores it.
KCUBE_CHILD_SIDE inline void meetSignal(int sig, bool ignore) {
    // The system's own form of a signal's action (no handler: no restorer).
    struct {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    } action = {ignore ? SIG_IGN : SIG_DFL, 0, nullptr, 0};
    ::syscall(SYS_rt_sigaction, sig, &action, nullptr, sizeof action.mask);
}

// No signal blocked.
KCUBE_CHILD_SIDE inline void blockNone() {
    const unsigned long none = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
}

// Descriptor to becomes from (from != to).
KCUBE_CHILD_SIDE inline void moveDescriptor(int from, int to) { ::syscall(SYS_dup3, from, to, 0); }

KCUBE_CHILD_SIDE inline void closeDescriptor(int fd) { ::syscall(SYS_close, fd); }

}  // namespace childside

namespace childtest {

// Call before process.start(). The signal comes when the thread that starts
// the child ends: the test's main thread, which lasts as long as the program.
inline void endsWithThisProgram(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] { childside::endsWithParent(parent, SIGTERM); });
}

}  // namespace childtest
