/*
 * Starts a thread with an affinity mask that leaves out the creator's processor, then has the
 * thread restore the full mask before it calls fn. A Start record on the heap carries both across.
 */
#include "core/Threads.h"

#include <memory>

#include <sched.h>

namespace {

struct Start {
    std::function<void()> fn;
    cpu_set_t allowed;     // where its creator may run
    bool placed = false;   // started elsewhere: allowed is to be restored
};

void* run(void* arg) {
    // Takes over the record that the constructor released, and frees it when fn returns.
    const std::unique_ptr<Start> start(static_cast<Start*>(arg));
    if (start->placed) ::sched_setaffinity(0, sizeof start->allowed, &start->allowed);
    start->fn();
    return nullptr;
}

}  // namespace

ThreadElsewhere::ThreadElsewhere(std::function<void()> fn) {
    auto start = std::make_unique<Start>();
    start->fn = std::move(fn);
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    CPU_ZERO(&start->allowed);
    if (::sched_getaffinity(0, sizeof start->allowed, &start->allowed) == 0) {
        cpu_set_t elsewhere = start->allowed;
        const int here = ::sched_getcpu();
        if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &elsewhere);
        // With processors 0 to 3 allowed and the creator on 2, the thread starts on 0, 1 or 3.
        // With one processor allowed nothing is left, so it starts unplaced.
        start->placed = CPU_COUNT(&elsewhere) > 0 && CPU_COUNT(&elsewhere) < CPU_COUNT(&start->allowed) &&
                        ::pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere) == 0;
    }
    int failed = ::pthread_create(&thread_, &attr, run, start.get());
    ::pthread_attr_destroy(&attr);
    if (failed != 0 && start->placed) {
        // Started where it may, then.
        start->placed = false;
        failed = ::pthread_create(&thread_, nullptr, run, start.get());
    }
    if (failed != 0) {
        // No thread to be had: the work is done here.
        start->fn();
        return;
    }
    // Only a started thread owns the record; on failure it stays with the constructor.
    start.release();
    running_ = true;
}

void ThreadElsewhere::join() {
    if (!running_) return;
    ::pthread_join(thread_, nullptr);
    running_ = false;
}
