/*
 * Three counters under one mutex link the threads: arrive() spends the allowance handled() grants,
 * and take() collects what arrive() held.
 */
#include "midi/ClockHold.h"

namespace {
constexpr char kClock = '\xF8';
}  // namespace

std::string ClockHold::arrive(const std::string& packet) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (packet.size() == 1 && packet[0] == kClock && onTheirWay_ == 0 && holdable_ > 0) {
        --holdable_;
        ++held_;
        return {};
    }
    std::string out(static_cast<std::size_t>(held_), kClock);
    out += packet;
    held_ = 0;
    ++onTheirWay_;
    return out;
}

void ClockHold::handled(int32_t holdable) {
    const std::lock_guard<std::mutex> lock(mutex_);
    --onTheirWay_;
    // With two hand-overs out, the first call leaves 0; only the one that brings onTheirWay_ to 0
    // sets an allowance.
    holdable_ = onTheirWay_ == 0 ? holdable : 0;
}

int32_t ClockHold::take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int32_t n = held_;
    held_ = 0;
    holdable_ = 0;
    return n;
}
