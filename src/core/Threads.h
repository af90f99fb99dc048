// Threads that start on another processor than the thread that starts them.
#pragma once
#include <functional>

#include <pthread.h>

// A thread of its own for fn, placed at its start on a processor other than
// the calling thread's, where the process may run on several: the system
// puts a new thread beside its creator and moves it to an idle processor
// only at its next balancing, which can leave it waiting for milliseconds
// while the creator runs on. Once started it may run wherever its creator
// may. Joined by join(), or at the latest when it is destroyed. Where no
// thread can be started (the user's limit of threads reached), fn runs on
// the calling thread instead, before the constructor returns.
class ThreadElsewhere {
public:
    explicit ThreadElsewhere(std::function<void()> fn);
    ~ThreadElsewhere() { join(); }
    ThreadElsewhere(const ThreadElsewhere&) = delete;
    ThreadElsewhere& operator=(const ThreadElsewhere&) = delete;
    void join();

private:
    pthread_t thread_{};
    bool running_ = false;
};
