// Counts the calls a real-time thread must not make (allocating or releasing
// memory, taking a lock, waiting, calling the system) while it is inside the
// process callback of a JACK client whose name begins with a given text.
//
// Linked into a test program, RealTimeCalls.cpp stands in for those functions
// of the C library and for libjack's jack_set_process_callback (and, for a
// client that runs its own process thread, jack_set_process_thread and its
// cycle's jack_cycle_wait and jack_cycle_signal): every call is handed on to
// the real function, and counted when the calling thread is inside a watched
// client's process callback, or cycle, at the time. Under
// AddressSanitizer, which takes over the allocator, allocations and releases
// are counted through its own hooks instead.
#pragma once
#include <string>

namespace rtcalls {

// From now on the process callbacks of the clients opened with a name that
// begins with `prefix` are watched (set before the clients are opened).
void watchClientsNamed(const std::string& prefix);

// The calls counted so far, each kind with its count ("malloc 3, write 1"),
// empty when none was.
std::string counted();
// How many times a watched process callback, or cycle, ran.
long cycles();
// Every count back to 0.
void clear();

}  // namespace rtcalls
