/*
 * Routes the protocol's timers to Qt single shots, dropped if the application object is destroyed
 * first.
 */
#include "protocol/RequestTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace RequestTimers {

void useQtTimers() {
    setRunner([](int ms, std::function<void()> fn) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
    });
}

}  // namespace RequestTimers
