// A whole run of the program when the system refuses it threads (a user
// near the limit of threads): at its start, while it makes its pictures and
// windows, and from the opening of the library window on. The run ends by a
// SIGTERM as a logout ends it, and must end so, its files written, whichever
// threads were refused.
// pthread_create is defined here, in place of the C library's, so that every
// thread the program starts (Qt's, std::thread's) comes here first: it
// refuses the starts it is told to refuse (EAGAIN, as at the limit of
// threads) and hands every other on. Each run is a child process of this
// one (this program makes no application of its own), which the case waits
// for a bounded time and then ends by its id.
#include "AppRunKit.h"
#include "ThreadStart.h"
#include "app/AppQt.h"
#include "app/SessionEnd.h"
#include "ccmap/ControllerMappingWindow.h"
#include "controls/Pictures.h"
#include "core/PreferencesWindow.h"
#include "core/WindowAccess.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/About.h"
#include "editor/MainWindow.h"
#include "filterseq/FilterSequencerWindow.h"
#include "library/LibraryWindow.h"
#include "midi/MidiSetupWindow.h"
#include "templates/Templates.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Which starts from now on are refused: bit i for the i-th start counted
// since refuseStarts (only the first 32 can be told apart; all later ones
// go as the 32nd).
std::atomic<std::uint32_t> g_refused{0};
std::atomic<unsigned> g_starts{0};

void refuseStarts(std::uint32_t which) {
    g_starts.store(0);
    g_refused.store(which);
}
constexpr std::uint32_t kEveryStart = ~std::uint32_t{0};

}  // namespace

// The start of a thread (threadstart::next() starts those let start).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    const threadstart::Create next = threadstart::next();
    const unsigned n = std::min(g_starts.fetch_add(1), 31u);
    if ((g_refused.load() >> n) & 1u) return EAGAIN;
    return next(thread, attr, start, arg);
}

namespace {

namespace fs = std::filesystem;
using apprun::readBytes;

int g_argc = 0;
char** g_argv = nullptr;

// How long a run may take on a busy machine (the sanitized build among
// them) before it counts as hung, and how long a hung run then has to end
// on a SIGTERM before it is killed.
constexpr auto kRunDeadline = std::chrono::seconds(300);
constexpr auto kTermDeadline = std::chrono::seconds(30);

// Waits for child to end, until deadline: whether it ended.
bool ended(pid_t child, int& status, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) return true;  // lost: nothing to wait for
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// In a child of runInAChild: the pipe to this process.
int g_toParent = -1;

// Tells this process what the child's work says, once.
void tellParent(const std::string& said) {
    if (g_toParent < 0) return;
    const ssize_t written = ::write(g_toParent, said.data(), said.size());
    if (written != static_cast<ssize_t>(said.size())) ::_exit(1);
    ::close(g_toParent);
    g_toParent = -1;
}

// A child process started by runInAChild, and the pipe it tells through.
struct Child {
    pid_t pid = -1;
    int told = -1;
    std::chrono::steady_clock::time_point started;
};

// Starts work in a child process of this one: it says "" when all went as
// it should, else what went wrong (its return, or what it told with
// tellParent before it went on).
Child runInAChild(const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return {};
    }
    if (pid == 0) {
        ::close(pipe[0]);
        // Ends with this program, however this program ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1) ::_exit(1);
        g_toParent = pipe[1];
        std::string said;
        try {
            said = work();
        } catch (const std::exception& e) {
            said = std::string("an exception: ") + e.what();
        } catch (...) {
            said = "an exception";
        }
        tellParent(said);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(pipe[1]);
    return {pid, pipe[0], std::chrono::steady_clock::now()};
}

// Waits for the child, until kRunDeadline after its start; one that has not
// ended by then is sent SIGTERM, and killed when that does not end it either. "" when
// the child ended by itself and its work said "", else what happened.
std::string outcomeOf(const Child& child) {
    if (child.pid < 0) return "no child process";
    int status = 0;
    std::string how;
    if (!ended(child.pid, status, child.started + kRunDeadline)) {
        how = "the run hung: it had not ended " + std::to_string(kRunDeadline.count()) + " s after its start";
        ::kill(child.pid, SIGTERM);
        if (ended(child.pid, status, std::chrono::steady_clock::now() + kTermDeadline)) {
            how += "; a SIGTERM then ended it";
        } else {
            how += ", nor " + std::to_string(kTermDeadline.count()) + " s after a SIGTERM (killed)";
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    } else if (WIFSIGNALED(status)) {
        how = std::string("the run ended by signal ") + sigabbrev_np(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
        how = "the run exited with " + std::to_string(WEXITSTATUS(status));
    }
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(child.told, buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(child.told);
    return how.empty() ? said : how + (said.empty() ? "" : " (" + said + ")");
}

// Opens the windows that show the program's large pictures and fills, as
// their commands do, and paints each window shown, as a whole and in parts.
void openAndPaintWindows() {
    using WindowAccess::bringToFront;
    bringToFront(LibraryWindow::get());
    for (TemplateKind kind : {TemplateKind::Amp, TemplateKind::Effect, TemplateKind::Delay, TemplateKind::Reverb,
                              TemplateKind::FilterSteps, TemplateKind::DrumBeat})
        Templates::showTemplateWindow(kind);
    bringToFront(FilterSequencerWindow::get());
    bringToFront(DrumBeatWindow::get());
    bringToFront(ControllerMappingWindow::get());
    bringToFront(MidiSetupWindow::get());
    PreferencesWindow::get()->show();
    About::get()->show();
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        w->repaint();
        // Two parts at once: a region of more than one rectangle.
        const QRect r = w->rect();
        w->repaint(QRegion(r.adjusted(0, 0, -r.width() / 2, 0)) + QRegion(r.adjusted(r.width() * 3 / 4, 0, 0, 0)));
        static_cast<void>(w->grab());
    }
    QCoreApplication::processEvents();
}

}  // namespace

// Each thread the program starts may be refused: one or two of the first
// (those Qt's pool is given at the start; two refused leave it none), one
// of those that come after, or every one from the opening of the library
// window on (its read of the library, the pictures and fills of every
// window then opened and painted). The program never waits for a thread
// that was refused: the run goes on, a SIGTERM quits it as File > Quit
// does, and its files are written. A run that a session manager restored
// (started with -session) leaves its end to Qt, which tells the manager
// as it ends, unless its pool lost a thread: Qt's end would wait for that
// thread for ever.
TEST(ThreadRefusals, ARunWhoseThreadsAreRefusedNeitherHangsNorLosesItsFiles) {
    struct Case {
        const char* what;
        std::uint32_t refusedFromStart;  // which starts are refused from the program's start
        bool everyFromTheLibraryOn;      // every start refused from the library window's opening on
        bool restoredBySessionManager;   // started with -session
    };
    const Case cases[] = {
        {"the first start refused", 0b1, false, false},
        {"the first two starts refused", 0b11, false, false},
        {"the third start refused", 0b100, false, false},
        {"the fifth start refused", 0b10000, false, false},
        {"every start refused from the library window's opening on", 0, true, false},
        {"the first start refused in a run a session manager restored", 0b1, false, true},
    };
    std::vector<std::pair<const Case*, Child>> children;
    for (const Case& c : cases) {
        const fs::path home = apprun::scratch("refused-" + std::to_string(children.size()));
        // Each run in a child of its own, all at once: a run that hangs
        // holds the others up no longer than its own deadline.
        children.emplace_back(&c, runInAChild([&c, home]() -> std::string {
                                  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.string()));
                                  refuseStarts(c.refusedFromStart);
                                  std::vector<char*> args(g_argv, g_argv + g_argc);
                                  char session[] = "-session", id[] = "kcube-refused-threads";
                                  if (c.restoredBySessionManager) args.insert(args.begin() + 1, {session, id});
                                  int argc = static_cast<int>(args.size());
                                  args.push_back(nullptr);
                                  // As the program's main: the application ends after runOver.
                                  App::Application app(argc, args.data());
                                  std::string wrong;
                                  const apprun::RunReport run = apprun::runOnce(
                                      [&c] {
                                          if (c.everyFromTheLibraryOn) refuseStarts(kEveryStart);
                                          openAndPaintWindows();
                                          ::raise(SIGTERM);
                                      },
                                      App::kQuitNoticeTimeoutMs, apprun::RunEnd::ByDuringRun);
                                  const fs::path prefs = home / "KuvoCubeSE";
                                  if (!run.mainShownAfterSplash) wrong += "the main window was never shown; ";
                                  if (run.exitCode != 0) wrong += "exit code " + std::to_string(run.exitCode) + "; ";
                                  for (const char* name : {"kcub.dat", "kcubed.ini", "kcubplib.dat"})
                                      if (readBytes(prefs / name).empty()) wrong += std::string(name) + " not written; ";
                                  // Then the process ends as the program's does: at once, or
                                  // through Qt's own end, which must not wait for ever.
                                  tellParent(wrong);
                                  SessionEnd::runOver(run.exitCode);
                                  return wrong;
                              }));
    }
    for (const auto& [c, child] : children) EXPECT_EQ(outcomeOf(child), "") << c->what;
}

namespace {

// A picture whose every pixel differs from its neighbours, some of them
// transparent, large enough that Qt would work on it in parts.
QImage largePicture() {
    QImage picture(700, 450, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba((x * 7 + y) & 0xFF, (y * 5 + x * 3) & 0xFF, (x ^ y) & 0xFF, (x + y * 3) % 5 == 0 ? 0 : 255 - (x % 64));
    }
    return picture;
}

// A canvas with a clip of many rectangles (as a window's paint region,
// short of the controls on it), for draw to paint on. The controls take its
// upper half; below them the clip is a band of whole rows far higher than
// the lines Qt blends on the calling thread (fewer than 96), as a window's
// paint region is where it has no controls.
struct ClippedCanvas {
    QImage image{760, 520, QImage::Format_ARGB32_Premultiplied};
    ClippedCanvas() { image.fill(qRgba(20, 40, 60, 255)); }
    static QRegion clip() {
        QRegion region(0, 0, 760, 520);
        for (int i = 0; i < 12; ++i) region -= QRegion(30 + i * 60, 25 + (i % 3) * 90, 35, 70);
        return region;
    }
};

// picture in format, made pixel by pixel: a conversion of Qt's would start
// threads of its pool, and a thread it then keeps would do the parts of a
// later conversion that must not go to the pool at all.
QImage inFormat(const QImage& picture, QImage::Format format) {
    QImage made(picture.size(), format);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) made.setPixel(x, y, picture.pixel(x, y));
    return made;
}

// Where two pictures differ first, or "".
std::string differences(const QImage& got, const QImage& want) {
    if (got.size() != want.size() || got.format() != want.format())
        return "a picture of another size or format (" + std::to_string(got.width()) + "x" +
               std::to_string(got.height()) + ", format " + std::to_string(int(got.format())) + ")";
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

}  // namespace

// The program's own work on a large picture, with every thread start
// refused: a conversion between formats (from one with alpha and without,
// to an indexed one), a draw of a part of it and a fill with a colour that
// shows what is beneath, each under a clip of many rectangles. Each is done
// on the calling thread, and gives what Qt's own gives where its threads
// start.
TEST(ThreadRefusals, ThePicturesWorkWaitsForNoThread) {
    // Made in each child: this process starts no thread of Qt's pool, which
    // a child would take for one of its own.
    QImage picture;
    struct Case {
        const char* what;
        std::function<QImage()> ours;
        std::function<QImage()> qts;
    };
    QImage source;
    const auto convert = [&source](QImage::Format to, bool ours) {
        return ours ? Pictures::converted(source, to, Qt::ThresholdDither) : source.convertToFormat(to, Qt::ThresholdDither);
    };
    const auto paint = [](const std::function<void(QPainter&)>& work) {
        ClippedCanvas canvas;
        QPainter painter(&canvas.image);
        painter.setClipRegion(ClippedCanvas::clip());
        work(painter);
        painter.end();
        return canvas.image;
    };
    const QRect part(13, 9, 650, 420);
    const QColor shade(200, 30, 90, 120);
    struct Conversion {
        const char* what;
        QImage::Format from;
        QImage::Format to;
    };
    const Conversion conversions[] = {
        {"a conversion to premultiplied alpha", QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied},
        {"a conversion from premultiplied alpha", QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32},
        {"a conversion of an opaque picture", QImage::Format_RGB32, QImage::Format_RGB888},
        {"a conversion to black and white", QImage::Format_ARGB32_Premultiplied, QImage::Format_Mono},
        {"a conversion of a 16-bit picture to 256 colours", QImage::Format_RGB16, QImage::Format_Indexed8},
    };
    std::vector<Case> cases;
    for (const Conversion& c : conversions)
        cases.push_back({c.what, [&convert, c] { return convert(c.to, true); }, [&convert, c] { return convert(c.to, false); }});
    const std::vector<Case> paints = {
        {"a draw of a part",
         [&] { return paint([&](QPainter& p) { Pictures::draw(p, QPoint(31, 17), picture, part); }); },
         [&] { return paint([&](QPainter& p) { p.drawImage(QPoint(31, 17), picture, part); }); }},
        {"a fill",
         [&] { return paint([&](QPainter& p) { Pictures::fill(p, QRect(5, 3, 740, 500), shade); }); },
         [&] { return paint([&](QPainter& p) { p.fillRect(QRect(5, 3, 740, 500), shade); }); }},
    };
    cases.insert(cases.end(), paints.begin(), paints.end());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const Child child = runInAChild([&]() -> std::string {
            picture = largePicture();
            source = inFormat(picture, i < std::size(conversions) ? conversions[i].from : picture.format());
            refuseStarts(kEveryStart);
            const QImage ours = c.ours();
            // Qt's own, as where every thread starts.
            refuseStarts(0);
            return differences(ours, c.qts());
        });
        EXPECT_EQ(outcomeOf(child), "");
    }
}

int main(int argc, char** argv) {
    // The program's arguments without GoogleTest's.
    ::testing::InitGoogleTest(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    return RUN_ALL_TESTS();
}
