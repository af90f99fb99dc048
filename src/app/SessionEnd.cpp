#include "app/SessionEnd.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SessionEnd {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The socket pair that the handler writes to ([0]) and the event loop reads
// ([1]). Made once and never closed, so that a handler running late never
// writes into a descriptor that has since been given to a file.
int g_pair[2] = {-1, -1};

// Whether this build checks for leaks at the process's end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Set by the run (endAtOnceWhenOver): runOver may end the process at once.
bool g_endAtOnce = false;
// Set by the run (mustEndAtOnceWhenOver): runOver ends the process at once.
bool g_mustEndAtOnce = false;

// Whether Qt's own end still has something to tell others: the clipboard or
// the selection that this program holds, which Qt offers a clipboard manager
// as it ends, or a session manager's connection, which it closes saying that
// the program ends (a client that just goes may be taken for one that
// crashed).
bool teardownTellsOthers() {
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui) return false;
    if (!gui->sessionId().isEmpty()) return true;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && (clipboard->ownsClipboard() || clipboard->ownsSelection());
}

// Set by runOver: a signal then ends the process with the run's exit code.
std::atomic<bool> g_runOver{false};
std::atomic<int> g_exitCodeAfterRun{0};
// A signal came that was not handed on yet. The socket's bytes only wake the
// event loop: a byte that some other writer put there (a child between its
// fork and its exec, which runs this handler on the same socket) is no signal.
std::atomic<bool> g_signalCame{false};
// The process that caught the signals.
std::atomic<pid_t> g_owner{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "read in a signal handler");

void onSignalArrived(int sig) {
    const int saved = errno;
    if (::getpid() != g_owner.load()) {
        // A child that has not started its own program yet (a test's emulator
        // told to end as its parent ends): the signal is its own, and ends it
        // here, by that signal, as it would without this handler.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(sig, &byDefault, nullptr);
        sigset_t justThis;
        sigemptyset(&justThis);
        sigaddset(&justThis, sig);
        ::sigprocmask(SIG_UNBLOCK, &justThis, nullptr);
        ::raise(sig);
        ::_exit(128 + sig);
    }
    // Nothing is left to save, and no event loop to hand the signal to.
    if (g_runOver.load()) ::_exit(g_exitCodeAfterRun.load());
    g_signalCame.store(true);
    const auto byte = static_cast<unsigned char>(sig);
    // Non-blocking: when the socket is full, a byte already waits to wake the loop.
    const ssize_t written = ::write(g_pair[0], &byte, 1);
    static_cast<void>(written);
    errno = saved;
}

// A descriptor of the pair moved above the standard streams: were standard
// error closed when the pair was made, every line written to it would go
// into the socket.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

bool makePair() {
    if (g_pair[0] >= 0) return true;
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return false;
    pair[0] = aboveStandardStreams(pair[0]);
    pair[1] = aboveStandardStreams(pair[1]);
    if (pair[0] < 0 || pair[1] < 0) {
        for (const int fd : pair)
            if (fd >= 0) ::close(fd);
        return false;
    }
    g_pair[0] = pair[0];
    g_pair[1] = pair[1];
    return true;
}

// Gives sig the handler, unless it was ignored when the program started
// (nohup ignores SIGHUP): a user who asked for that gets it. True when sig
// has the handler now; before gets what sig had.
bool catchUnlessIgnored(int sig, struct sigaction* before) {
    g_owner.store(::getpid());
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
    struct sigaction handled {};
    handled.sa_handler = onSignalArrived;
    sigemptyset(&handled.sa_mask);
    handled.sa_flags = SA_RESTART;
    return ::sigaction(sig, &handled, before) == 0;
}

// A signal came that the event loop was not told of yet.
bool pending() { return g_signalCame.load(); }

void emptySocket() {
    unsigned char buf[64];
    while (g_pair[1] >= 0 && ::read(g_pair[1], buf, sizeof buf) > 0) {
    }
}

// Empties the socket and takes the signals that came: true when one came
// since the last take. The flag is taken after the bytes are read, so that a
// signal in between is taken now and its byte, read later, takes nothing.
bool takeSignals() {
    emptySocket();
    return g_signalCame.exchange(false);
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

void openClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: fd itself, as those below it are open.
        const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void catchSignalsFromStart() {
    // A write to a pipe whose reader has gone fails with EPIPE instead.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(SIGPIPE, &ignored, nullptr);
    if (!makePair()) return;
    for (const int sig : kSignals) catchUnlessIgnored(sig, nullptr);
    // The byte stays for the Watch.
    if (std::getenv("KCUBE_TEST_WAIT_FOR_SIGNAL_AT_START")) {
        pollfd signalCame{g_pair[1], POLLIN, 0};
        while (!pending()) {
            ::poll(&signalCame, 1, -1);
            // A byte without a signal woke the wait: the handler marks the
            // signal before it writes its byte.
            if (!pending()) emptySocket();
        }
    }
}

void endAtOnceWhenOver(bool allowed) { g_endAtOnce = allowed; }

void mustEndAtOnceWhenOver() { g_mustEndAtOnce = true; }

int runOver(int exitCode) {
    g_exitCodeAfterRun.store(exitCode);
    g_runOver.store(true);
    if (pending()) ::_exit(exitCode);
    const bool allowed = std::exchange(g_endAtOnce, false);
    if (std::exchange(g_mustEndAtOnce, false) || (!kSanitized && allowed && !teardownTellsOthers())) {
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
    return exitCode;
}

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
        w->notifier = std::make_unique<QSocketNotifier>(g_pair[1], QSocketNotifier::Read);
        QObject::connect(w->notifier.get(), &QSocketNotifier::activated, [w] {
            if (takeSignals() && w->onSignal) w->onSignal();
        });
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            w->installed[i] = catchUnlessIgnored(kSignals[i], &w->before[i]);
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
    takeSignals();
}

bool Watch::signalWaiting() { return pending(); }

}  // namespace SessionEnd
