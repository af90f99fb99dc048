// The owner's wake-up against the process thread's: the owner's look
// (woken()) is slowed, as a busy machine may slow it, by a stand-in of the C
// library's read() that waits before it reads the wake-up descriptor, and an
// event comes in meanwhile, so that the process thread's wake-up falls
// inside the look. The owner must be woken for what comes after all the
// same (an event the server dropped on a busy machine is sent again).
// Skipped, with the rest of the program, when no JACK server is reachable.
#include "JackPeer.h"
#include "WaitFor.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// The descriptor whose reads are slowed (-1: none), and whether a slowed
// read has begun.
std::atomic<int> g_slowedFd{-1};
std::atomic<bool> g_slowedReadBegun{false};
constexpr auto kSlowedBy = std::chrono::milliseconds(300);

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    using Next = ssize_t (*)(int, void*, size_t);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "read"));
    if (fd >= 0 && fd == g_slowedFd.load()) {
        g_slowedReadBegun = true;
        std::this_thread::sleep_for(kSlowedBy);
    }
    return next(fd, buf, count);
}

namespace {

using testwait::waitFor;

const std::string kClock("\xF8", 1);

TEST(JackWake, AWakeUpThatFallsInsideTheOwnersLookIsNotLost) {
    const QString pid = QString::number(QCoreApplication::applicationPid());
    jackpeer::Device sender(QStringLiteral("Wake sender %1").arg(pid), JackMidi::Direction::Output);
    ASSERT_TRUE(sender.running());
    std::string error;
    const std::unique_ptr<JackMidi::Client> client = JackMidi::Client::open(
        QStringLiteral("Wake %1").arg(pid).toStdString(), {{"in", JackMidi::Direction::Input}}, {}, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(client->connectOnly(0, sender.portName().toStdString()));
    const auto readable = [&](int ms) {
        pollfd p{client->wakeDescriptor(), POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    };
    const auto look = [&] {
        client->woken();
        client->receive([](std::size_t, const unsigned char*, std::size_t) {});
    };
    // The connection carries events (a new one may take a period or two).
    bool carries = false;
    for (const QDeadlineTimer deadline(120000); !carries && !deadline.hasExpired();) {
        sender.send(kClock);
        carries = readable(2000);
    }
    ASSERT_TRUE(carries) << "no event came through";
    look();

    // A look slowed while an event comes in.
    g_slowedFd = client->wakeDescriptor();
    std::thread during([&] {
        while (!g_slowedReadBegun) std::this_thread::yield();
        sender.send(kClock);
    });
    look();
    during.join();
    g_slowedFd = -1;

    // Once the owner has looked, the next event wakes it. On a busy machine a
    // server may hand the client none of a period's events (PipeWire's JACK
    // runs periods without a client that is late for them): an event that
    // never came wakes nobody, and is sent again; one that came in and woke
    // no owner is the fault.
    bool woken = false;
    for (const QDeadlineTimer deadline(120000); !deadline.hasExpired();) {
        sender.send(kClock);
        woken = readable(5000);
        if (woken) break;
        const std::size_t came = client->receive([](std::size_t, const unsigned char*, std::size_t) {});
        // One that came the very moment the wait ended wakes the owner right after.
        ASSERT_TRUE(came == 0 || readable(5000))
            << "an event came in after the owner looked and the owner was not woken";
    }
    EXPECT_TRUE(woken) << "no event came in after the owner looked";
}

}  // namespace
