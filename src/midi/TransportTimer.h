// The send queue's clock and wake-up on the Qt event loop.
#pragma once
#include "midi/Transport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TransportTimer : public QObject, public Transport::Scheduler {
    Q_OBJECT
public:
    // Makes the single timer the transport's scheduler (once; later calls do nothing).
    static void install();

    int64_t nowMs() override { return clock_.elapsed(); }
    void wakeAt(int64_t atMs) override;

private:
    TransportTimer();
    QElapsedTimer clock_;
    QTimer timer_;
};
