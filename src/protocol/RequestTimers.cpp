/*
 * Passes each timer to one replaceable runner; setting another affects only later calls.
 */
#include "protocol/RequestTimers.h"

namespace RequestTimers {

namespace {
Runner g_runner;
}

void setRunner(Runner runner) { g_runner = std::move(runner); }

void after(int ms, std::function<void()> fn) {
    if (g_runner) g_runner(ms, std::move(fn));
}

}  // namespace RequestTimers
