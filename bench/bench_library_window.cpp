// Showing a full category (5001 presets) in the library window's list:
// Library::showCategory rebuilds the real list of a real window,
// offscreen, and the event loop then lays it out once. Goal: under 50 ms.
//
// BM_FirstOpenOfTheWindow: the library window's first open with a full
// automatic library file (20,004,041 bytes), from the command, given while
// the program's main window is up, to the window shown with its list filled
// and painted (library_window_probe, offscreen),
// beside a plain read of the same file into a buffer (library_probe read),
// each in a fresh process, in turns (read, open, read, open...). Printed:
// both wall-clock times (min, median, max over the rounds, ms), the open's
// CPU time, and the ratio of each round's pair (x_plain_read). Goal:
// x_plain_read at most 1.3.
#include "spread.h"
#include "controls/ListBox.h"
#include "core/Library.h"
#include "core/App.h"
#include "library/LibraryWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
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
std::map<std::string, double> runProbe(const std::vector<std::string>& argv) {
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
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0) return {};
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::map<std::string, double> values;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    while (lines >> name >> value) values[name] = value;
    return values;
}

using spread::median;
using spread::minMedianMax;

void BM_FirstOpenOfTheWindow(benchmark::State& state) {
    namespace fs = std::filesystem;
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
    std::vector<double> open, cpu, read, ratio;
    for (auto _ : state) {
        const auto plain = runProbe({KCUBE_LIBRARY_PROBE, "read", folder + "kcubplib.dat"});
        const auto shown = runProbe({KCUBE_LIBRARY_WINDOW_PROBE, folder});
        if (!plain.count("wall_ms") || !shown.count("wall_ms")) {
            state.SkipWithError("a probe failed");
            break;
        }
        state.SetIterationTime(shown.at("wall_ms") / 1e3);
        open.push_back(shown.at("wall_ms"));
        cpu.push_back(shown.at("cpu_ms"));
        read.push_back(plain.at("wall_ms"));
        ratio.push_back(shown.at("wall_ms") / plain.at("wall_ms"));
    }
    if (!open.empty()) {
        minMedianMax(state, "open_ms", open);
        minMedianMax(state, "open_cpu_ms", cpu);
        minMedianMax(state, "plain_read_ms", read);
        minMedianMax(state, "x_plain_read", ratio);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FirstOpenOfTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
