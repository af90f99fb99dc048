/*
 * Drives the transport's send queue from the Qt event loop with one single-shot timer, whose
 * timeout pumps the queue.
 */
#include "midi/TransportTimer.h"

#include <algorithm>

TransportTimer::TransportTimer() {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [] { Transport::pump(); });
}

void TransportTimer::install() {
    static TransportTimer* timer = nullptr;
    if (!timer) timer = new TransportTimer();  // lives for the whole run
    if (Transport::scheduler() != timer) Transport::setScheduler(timer);
}

void TransportTimer::wakeAt(int64_t atMs) {
    // Restarting the timer drops an earlier request. A time already past gives 0, and the one-day
    // ceiling keeps the value within int.
    timer_.start(static_cast<int>(std::clamp<int64_t>(atMs - nowMs(), 0, 24 * 3600 * 1000)));
}
