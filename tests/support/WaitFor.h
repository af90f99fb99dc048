// A test's wait for what it expects: Qt's events are handled until `done`
// holds, for at most `ms` milliseconds; false when it did not come by then,
// so that the case fails and says what it waited for.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace testwait {

inline bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace testwait
