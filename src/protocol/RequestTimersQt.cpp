#include "protocol/ProtoTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace ProtoTimers {

void useQtTimers() {
    setRunner([](int ms, std::function<void()> fn) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
    });
}

}  // namespace ProtoTimers
