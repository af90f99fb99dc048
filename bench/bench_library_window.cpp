// Showing a full category (5001 presets) in the library window's list:
// Library::showCategory rebuilds the real list of a real window,
// offscreen, and the event loop then lays it out once. Goal: under 50 ms.
//
// BM_FirstOpenOfTheWindow: the library window's first open with a full
// automatic library file (20,004,041 bytes), from the command, given while
// the program's main window is up, until the window's last paint, its list
// filled, is on the screen (library_window_probe), beside its floor: the
// least program doing what the user waits for there, a plain read of the
// same file and a plain window of the same size with a list of as many rows
// shown, timed to the same end (library_window_floor). Each runs in a fresh
// process, on a virtual display (Xvfb) of the benchmark's own where Xvfb is
// installed and no display is given (DISPLAY), else offscreen, which leaves
// the display server's share out and says so; in turns (floor, open, floor,
// open...) after a round that is not timed. Printed: both wall-clock times
// (min, median, max over the rounds, ms), both CPU times, and the ratio of
// each round's pair (x_floor). Goal: x_floor at most 1.3.
#include "spread.h"
#include "virtual_display.h"
#include "controls/ListBox.h"
#include "core/Library.h"
#include "core/App.h"
#include "library/LibraryWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void fillCategory(int cat) {
    using namespace Library;
    for (int i = 0; i < kItemsPerCategory; ++i) {
        auto p = newPresetRecord();
        p->Data = std::string(74, static_cast<char>(i & 0x7f));
        p->Name = paddedName("PRESET " + std::to_string(i), 50);
        addToCategoryQuietly(p, cat);
    }
}

void BM_DisplayFullCategoryInTheWindow(benchmark::State& state) {
    Library::reset();
    fillCategory(5);
    LibraryWindow* w = LibraryWindow::get();
    QApplication::processEvents();
    for (auto _ : state) {
        Library::showCategory(5);
        QApplication::processEvents();
    }
    if (w->LbGrid->rowCount() != Library::kItemsPerCategory) state.SkipWithError("rows missing");
    state.counters["rows"] = Library::kItemsPerCategory;
}
BENCHMARK(BM_DisplayFullCategoryInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a probe printed, name and number per line; empty when it failed.
// It runs with this process's environment, env's names set over it.
std::map<std::string, double> runProbe(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& env) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (spawned != 0 || benchproc::reap(pid) != 0) return {};
    std::map<std::string, double> values;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    while (lines >> name >> value) values[name] = value;
    return values;
}

using spread::median;
using spread::minMedianMax;

// A size argument of the floor, "WxH", from the probe's figures.
std::string sizeText(const std::map<std::string, double>& v, const std::string& w, const std::string& h) {
    return std::to_string(static_cast<int>(v.at(w))) + "x" + std::to_string(static_cast<int>(v.at(h)));
}

void BM_FirstOpenOfTheWindow(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The probes' display: the one given, else a virtual one of this run's
    // own, else none (offscreen).
    std::map<std::string, std::string> env;
    std::unique_ptr<benchproc::Display> display;
    const char* given = std::getenv("DISPLAY");
    if (given && *given) {
        env = {{"DISPLAY", given}, {"QT_QPA_PLATFORM", "xcb"}};
    } else if (benchproc::onPath("Xvfb") && !(display = std::make_unique<benchproc::Display>())->name().empty()) {
        env = {{"DISPLAY", display->name()}, {"QT_QPA_PLATFORM", "xcb"}};
    } else {
        env = {{"QT_QPA_PLATFORM", "offscreen"}};
        std::fprintf(stderr, "BM_FirstOpenOfTheWindow: offscreen (no display and no Xvfb): the display "
                             "server's share is left out\n");
    }
    const fs::path dir = fs::temp_directory_path() / ("kcube-bench-library-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    Library::reset();
    for (int c = 0; c < Library::kCategories; ++c) fillCategory(c);
    const bool made = Library::saveLibraryTo(folder + "kcubplib.dat");
    Library::reset();
    if (!made) {
        state.SkipWithError("no library file");
        return;
    }
    // The round that is not timed: the sizes the floor takes, and the file
    // and both programs brought into memory.
    const std::vector<std::string> probe = {KCUBE_LIBRARY_WINDOW_PROBE, folder};
    const auto first = runProbe(probe, env);
    if (!first.count("list_h")) {
        state.SkipWithError("the probe failed");
        fs::remove_all(dir);
        return;
    }
    const std::vector<std::string> floorArgs = {
        KCUBE_LIBRARY_WINDOW_FLOOR, folder + "kcubplib.dat", sizeText(first, "main_w", "main_h"),
        sizeText(first, "window_w", "window_h"),
        std::to_string(static_cast<int>(first.at("list_x"))) + "," + std::to_string(static_cast<int>(first.at("list_y"))) +
            "," + sizeText(first, "list_w", "list_h")};
    if (!runProbe(floorArgs, env).count("wall_ms")) {
        state.SkipWithError("the floor failed");
        fs::remove_all(dir);
        return;
    }
    std::vector<double> open, cpu, floor, floorCpu, ratio;
    for (auto _ : state) {
        const auto least = runProbe(floorArgs, env);
        const auto shown = runProbe(probe, env);
        if (!least.count("wall_ms") || !shown.count("wall_ms")) {
            state.SkipWithError(least.count("wall_ms") ? "the probe failed" : "the floor failed");
            break;
        }
        state.SetIterationTime(shown.at("wall_ms") / 1e3);
        open.push_back(shown.at("wall_ms"));
        cpu.push_back(shown.at("cpu_ms"));
        floor.push_back(least.at("wall_ms"));
        floorCpu.push_back(least.at("cpu_ms"));
        ratio.push_back(shown.at("wall_ms") / least.at("wall_ms"));
    }
    if (!open.empty()) {
        minMedianMax(state, "open_ms", open);
        minMedianMax(state, "open_cpu_ms", cpu);
        minMedianMax(state, "floor_ms", floor);
        minMedianMax(state, "floor_cpu_ms", floorCpu);
        minMedianMax(state, "x_floor", ratio);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstOpenOfTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete LibraryWindow::existing();
    return 0;
}
