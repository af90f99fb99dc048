// What the window benchmarks share: the wait for what a window painted to be
// on the screen, and a user's wait timed beside its floor (a least program
// doing the same work) in turns, so that a change of the machine's load
// between them falls on both alike.
//
// Run them on a display (scripts/bench starts a virtual one): on the
// offscreen platform nothing reaches a screen and the figures leave the
// display server's share out. Times are wall times: what a user waits for.
#pragma once
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace Turns {

// Counts the paint events that reach a widget or any widget inside it while
// its window is exposed, children made later included (it watches every
// event of the application).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QWidget* of) : of_(of) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    const QWidget* window() const { return of_ ? of_->window() : nullptr; }
    long long paints() const { return paints_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType() || !of_) return false;
        const auto* w = static_cast<const QWidget*>(o);
        if (w != of_ && !of_->isAncestorOf(w)) return false;
        const QWindow* handle = of_->window()->windowHandle();
        if (handle && handle->isExposed()) ++paints_;
        return false;
    }

private:
    QPointer<const QWidget> of_;
    long long paints_ = 0;
};

// Runs the event loop until the watched widget has painted past `before`
// paints, then whatever else is waiting, then makes one round trip to the
// display server (a grab of one pixel of its window), which answers only once
// it has drawn everything asked of it before. False when no paint came in
// 10 s: a hang, or a change that paints nothing.
inline bool untilOnScreen(const PaintWatch& watch, long long before = 0) {
    // The wait sleeps until events come (it does not poll, which would take
    // the processor from the display server); the timer ends a hang.
    QTimer hang;
    hang.setSingleShot(true);
    hang.start(10000);
    while (watch.paints() <= before && hang.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (watch.paints() <= before) return false;
    QCoreApplication::processEvents();
    const QWidget* w = watch.window();
    if (QScreen* screen = w ? w->screen() : nullptr) screen->grabWindow(w->winId(), 0, 0, 1, 1);
    return true;
}

// Counts the paint events that reach the widgets of every top-level window
// that `counts` takes, while that window is exposed, windows made later
// included (it watches every event of the application), and keeps the last
// such window: for a window that a command makes, before it is made.
class WindowPaints : public QObject {
public:
    explicit WindowPaints(std::function<bool(const QWidget*)> counts) : counts_(std::move(counts)) {
        qApp->installEventFilter(this);
    }
    ~WindowPaints() override { qApp->removeEventFilter(this); }
    WindowPaints(const WindowPaints&) = delete;
    WindowPaints& operator=(const WindowPaints&) = delete;

    const QWidget* window() const { return window_; }
    long long paints() const { return paints_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        const QWidget* top = static_cast<const QWidget*>(o)->window();
        if (!top || !counts_(top)) return false;
        const QWindow* handle = top->windowHandle();
        if (!handle || !handle->isExposed()) return false;
        window_ = top;
        ++paints_;
        return false;
    }

private:
    std::function<bool(const QWidget*)> counts_;
    QPointer<const QWidget> window_;
    long long paints_ = 0;
};

// Runs the event loop until the watched windows have painted, then until
// their last paint is on the screen: whatever is waiting (later paints
// too) is done, and a round trip to the display server (a grab of one pixel
// of the window, which it answers only once it has drawn everything asked
// of it before) is made, again and again until a round trip brought no
// further paint. False when no paint came in 10 s (a hang, or a change that
// paints nothing) or the paints never settled.
inline bool untilLastPaintOnScreen(const WindowPaints& watch) {
    QTimer hang;
    hang.setSingleShot(true);
    hang.start(10000);
    while (watch.paints() == 0 && hang.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (watch.paints() == 0) return false;
    for (int round = 0; round < 100; ++round) {
        const long long before = watch.paints();
        QCoreApplication::processEvents();
        const QWidget* w = watch.window();
        if (QScreen* screen = w ? w->screen() : nullptr) screen->grabWindow(w->winId(), 0, 0, 1, 1);
        QCoreApplication::processEvents();
        if (watch.paints() == before) return true;
    }
    return false;
}

// Shows w at place (window coordinates of its frame) and waits until it is on
// the screen. False when it never painted.
inline bool showOnScreen(QWidget* w, QPoint place) {
    PaintWatch watch(w);
    w->move(place);
    w->show();
    return untilOnScreen(watch);
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// One side of a comparison: what it is, one run of its work (false: it
// failed, which ends the measure) and what is done before each run, untimed
// (nothing when empty).
struct Side {
    const char* what;
    std::function<bool()> run;
    std::function<void()> before = {};
};

// Times floor and program in turns: a round is `perRound` runs of the floor,
// then as many of the program, each side's mean time a run (ms) noted; after
// one round that is not timed (first-use costs), `rounds` rounds. Prints
// each side's minimum, median and maximum over the rounds and the ratio of
// the medians, under the title. False (with what failed) when a run failed.
inline bool compareInTurns(const char* title, const Side& floor, const Side& program, int rounds = 15,
                           int perRound = 1) {
    const auto timeRound = [perRound](const Side& side, double& ms) {
        double sum = 0;
        for (int i = 0; i < perRound; ++i) {
            if (side.before) side.before();
            const auto start = std::chrono::steady_clock::now();
            if (!side.run()) return false;
            sum += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        ms = sum / perRound;
        return true;
    };
    std::vector<double> floorMs, programMs;
    std::printf("%s\n  ms a run, %d rounds of %d run%s each, floor and program in turns\n", title, rounds, perRound,
                perRound == 1 ? "" : "s");
    std::fflush(stdout);
    for (int r = -1; r < rounds; ++r) {
        double f = 0, p = 0;
        const char* failed = !timeRound(floor, f) ? "floor" : !timeRound(program, p) ? "program" : nullptr;
        if (failed) {
            std::printf("  FAILED: a run of the %s did not finish\n", failed);
            std::fflush(stdout);
            return false;
        }
        if (r < 0) continue;
        floorMs.push_back(f);
        programMs.push_back(p);
    }
    const Spread fs = spreadOf(floorMs);
    const Spread ps = spreadOf(programMs);
    std::printf("  %-8s min %9.3f  median %9.3f  max %9.3f   %s\n", "floor", fs.min, fs.median, fs.max, floor.what);
    std::printf("  %-8s min %9.3f  median %9.3f  max %9.3f   %s\n", "program", ps.min, ps.median, ps.max,
                program.what);
    std::printf("  program / floor (medians): %.2f\n", fs.median > 0 ? ps.median / fs.median : 0.0);
    std::fflush(stdout);
    return true;
}

// The platform the measures run on, said once at the start: on the offscreen
// platform the screen's share is left out.
inline void sayPlatform() {
    const QString name = QGuiApplication::platformName();
    std::printf("platform: %s%s\n", qPrintable(name),
                name == "offscreen" ? " (nothing reaches a screen: run it on a display for the whole wait)" : "");
    std::fflush(stdout);
}

// The platform a benchmark program starts on: the one asked for, else xcb on
// a display, else offscreen.
inline void choosePlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
}

}  // namespace Turns
