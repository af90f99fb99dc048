#include "app/SessionEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace SessionEnd {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The socket pair that the handler writes to ([0]) and the event loop reads
// ([1]). Made once and never closed, so that a handler running late never
// writes into a descriptor that has since been given to a file.
int g_pair[2] = {-1, -1};

void onSignalArrived(int sig) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(sig);
    // Non-blocking: when the socket is full, a byte already waits to wake the loop.
    const ssize_t written = ::write(g_pair[0], &byte, 1);
    static_cast<void>(written);
    errno = saved;
}

bool makePair() {
    return g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) == 0;
}

void drain() {
    unsigned char buf[64];
    while (g_pair[1] >= 0 && ::read(g_pair[1], buf, sizeof buf) > 0) {
    }
}

struct Watching {
    std::function<void()> onSignal;
    std::function<void()> saveNow;
    std::unique_ptr<QSocketNotifier> notifier;
    std::array<struct sigaction, kSignals.size()> before{};
    std::array<bool, kSignals.size()> installed{};
    QtMessageHandler previousHandler = nullptr;
    QMetaObject::Connection commitData;
    bool saving = false;
};
Watching* g_watching = nullptr;

void saveNowOnce() {
    if (!g_watching || g_watching->saving || !g_watching->saveNow) return;
    g_watching->saving = true;
    g_watching->saveNow();
    g_watching->saving = false;
}

// Qt's messages go on where they went; the one that tells of a broken
// connection to the display server comes right before Qt ends the process
// (exit, which neither ends the event loop nor runs the quit): the files are
// saved then, everything still in place.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_watching && g_watching->previousHandler) g_watching->previousHandler(type, context, message);
    const QCoreApplication* app = QCoreApplication::instance();
    if (!g_watching || !app || QThread::currentThread() != app->thread()) return;
    if (tellsBrokenDisplay(message.toLocal8Bit().constData())) saveNowOnce();
}

}  // namespace

bool tellsBrokenDisplay(const char* message) {
    if (!message) return false;
    for (const char* start : {"The X11 connection broke", "The Wayland connection broke"})
        if (std::strncmp(message, start, std::strlen(start)) == 0) return true;
    return false;
}

Watch::Watch(std::function<void()> onSignal, std::function<void()> saveNow) {
    auto* w = new Watching;
    w->onSignal = std::move(onSignal);
    w->saveNow = std::move(saveNow);
    g_watching = w;
    if (makePair()) {
        drain();
        w->notifier = std::make_unique<QSocketNotifier>(g_pair[1], QSocketNotifier::Read);
        QObject::connect(w->notifier.get(), &QSocketNotifier::activated, [w] {
            drain();
            if (w->onSignal) w->onSignal();
        });
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction current {};
            if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
            struct sigaction handled {};
            handled.sa_handler = onSignalArrived;
            sigemptyset(&handled.sa_mask);
            handled.sa_flags = SA_RESTART;
            w->installed[i] = ::sigaction(kSignals[i], &handled, &w->before[i]) == 0;
        }
    }
    // The session manager asks every program to save its work before the
    // session ends (and may end it without a quit). Qt asks for the state
    // to restore right after; the program keeps none besides its files.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        w->commitData = QObject::connect(gui, &QGuiApplication::commitDataRequest, [](QSessionManager&) { saveNowOnce(); });
    w->previousHandler = qInstallMessageHandler(onQtMessage);
}

Watch::~Watch() {
    Watching* w = g_watching;
    if (!w) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (w->installed[i]) ::sigaction(kSignals[i], &w->before[i], nullptr);
    qInstallMessageHandler(w->previousHandler);
    QObject::disconnect(w->commitData);
    g_watching = nullptr;
    delete w;
    drain();
}

void Watch::forgetPending() { drain(); }

}  // namespace SessionEnd
