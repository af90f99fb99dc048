// RequestTimers: one-shot timers for the protocol (the expiry of pending
// requests). The program installs the Qt event loop's timers with
// useQtTimers(); tests install their own runner. Without a runner nothing is
// ever run.
#pragma once
#include <functional>

namespace RequestTimers {
using Runner = std::function<void(int ms, std::function<void()> fn)>;
void setRunner(Runner runner);
void after(int ms, std::function<void()> fn);
// Installs QTimer single shots (defined on the Qt side).
void useQtTimers();
}  // namespace RequestTimers
