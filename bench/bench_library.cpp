// A full preset library: 32 categories of 5001 items, a library section of
// 20,004,040 bytes, a library file of 20,004,041 bytes (the section behind
// one 00 byte), with no window.
//
// Building and reading the section, and saving and loading it as a file:
// each under 100 ms on one core; each reports the peak resident memory of
// this process.
//
// Against the same file, in the same run:
// - BM_FileToStore (a library file opened) and BM_OpenLibrary (the automatic
//   library file read at the library window's opening): the file read into
//   the store takes at most 4 times the CPU of a plain read of the file
//   ("x_plain_read"), each measured in a fresh process (library_probe), in
//   turns. Such a process peaks at most at the file's size plus 30 MB
//   ("loaded_MB" against "limit_MB"); BM_OpenLibrary's "saved_MB" is its
//   peak after the save at quit too.
// - BM_SaveAtQuit: the save at quit (the library's text built and saved) in
//   this warm process takes at most 2 times a least atomic save of the same
//   bytes (temporary, fsync, rename, fsync of the folder), timed in turns
//   with it ("x_least"). The quit a user waits for, process and all, is
//   bench_quit_saves's BM_QuitWithFullLibrary.
#include "least_read.h"
#include "least_save.h"
#include "probe_clocks.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/SectionFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double peakMiB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void fillLibrary() {
    using namespace Library;
    reset();
    for (int c = 0; c < kCategories; ++c) {
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto p = newPresetRecord();
            p->Data = std::string(74, static_cast<char>((c + i) & 0x7f));
            p->Name = paddedName("PRESET " + std::to_string(i), 50);
            p->Category = c;
            fileRecord(std::move(p), c);
        }
    }
}

void BM_BuildFullLibrary(benchmark::State& state) {
    fillLibrary();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string section = SectionFiles::buildSection("", "PLIB");
        size = section.size();
        benchmark::DoNotOptimize(section.data());
    }
    if (size != 20'004'040) state.SkipWithError("wrong section size");
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_BuildFullLibrary)->Unit(benchmark::kMillisecond);

void BM_ReadFullLibrary(benchmark::State& state) {
    fillLibrary();
    const std::string text = SectionFiles::buildSection("", "PLIB");
    Library::reset();
    for (auto _ : state) {
        SectionFiles::loadLibraryText(text);
        state.PauseTiming();
        if (Library::categorySizes()[31] != Library::kItemsPerCategory) state.SkipWithError("items lost");
        Library::reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_ReadFullLibrary)->Unit(benchmark::kMillisecond);

// A folder of its own for the library files.
std::string benchFolder() {
    const auto dir = std::filesystem::temp_directory_path() / "kcube-bench-library";
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

constexpr std::uintmax_t kFullFileSize = 20'004'041;

void BM_SaveLibraryTo(benchmark::State& state) {
    fillLibrary();
    const std::string path = benchFolder() + "full.kcl";
    for (auto _ : state)
        if (!Library::saveLibraryTo(path)) state.SkipWithError("not written");
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != kFullFileSize) state.SkipWithError("wrong file size");
    state.counters["bytes"] = static_cast<double>(kFullFileSize);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_SaveLibraryTo)->Unit(benchmark::kMillisecond);

void BM_LoadLibraryFile(benchmark::State& state) {
    fillLibrary();
    const std::string path = benchFolder() + "full.kcl";
    if (!Library::saveLibraryTo(path)) state.SkipWithError("not written");
    Library::reset();
    for (auto _ : state) {
        if (!Library::loadLibraryFile(path)) state.SkipWithError("not loaded");
        state.PauseTiming();
        if (Library::categorySizes()[31] != Library::kItemsPerCategory) state.SkipWithError("items lost");
        Library::reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(kFullFileSize);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_LoadLibraryFile)->Unit(benchmark::kMillisecond);

// ---- Against a plain read and a plain copy of the same file ----

using probeclocks::wallMs;

// The automatic library file of a full library, in a folder of its own.
std::string fullAutomaticFolder() {
    const std::string dir = benchFolder() + "auto/";
    std::filesystem::create_directories(dir);
    fillLibrary();
    if (!Library::saveLibraryTo(dir + "kcubplib.dat")) return {};
    Library::reset();
    return dir;
}

// What library_probe printed: name and number per line.
using ProbeOutput = std::map<std::string, double>;

// Runs library_probe mode path in a fresh process; empty when it failed.
ProbeOutput runProbe(const std::string& mode, const std::string& path) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string probe = KCUBE_LIBRARY_PROBE;
    char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode.c_str()),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    ProbeOutput values;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    while (lines >> name >> value) values[name] = value;
    return values;
}

// Each iteration a plain read of file and the load (library_probe's mode on
// path), each in a fresh process; the benchmark's time is the load's CPU time.
void againstPlainRead(benchmark::State& state, const std::string& file, const std::string& mode,
                      const std::string& path) {
    double plain = 0, loaded = 0;
    ProbeOutput last;
    for (auto _ : state) {
        const ProbeOutput read = runProbe("read", file);
        last = runProbe(mode, path);
        if (read.empty() || last.empty()) {
            state.SkipWithError("library_probe failed");
            break;
        }
        plain += read.at("cpu_ms");
        loaded += last.at("cpu_ms");
        state.SetIterationTime(last.at("cpu_ms") / 1e3);
    }
    if (last.empty()) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_read_ms"] = plain / n;
    state.counters["load_ms"] = loaded / n;
    state.counters["x_plain_read"] = loaded / plain;
    const auto mb = [](double kib) { return kib * 1024.0 / 1e6; };
    state.counters["start_MB"] = mb(last.at("start_kib"));
    state.counters["loaded_MB"] = mb(last.at("done_kib"));
    if (last.count("saved_kib")) state.counters["saved_MB"] = mb(last.at("saved_kib"));
    state.counters["limit_MB"] = (static_cast<double>(kFullFileSize) + 30e6) / 1e6;
}

// A library file opened.
void BM_FileToStore(benchmark::State& state) {
    const std::string file = fullAutomaticFolder() + "kcubplib.dat";
    againstPlainRead(state, file, "file", file);
}
BENCHMARK(BM_FileToStore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The automatic library file read at the library window's opening, then
// saved as at quit.
void BM_OpenLibrary(benchmark::State& state) {
    const std::string dir = fullAutomaticFolder();
    againstPlainRead(state, dir + "kcubplib.dat", "open", dir);
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);


// The save at quit, timed in turns with a least atomic save of the bytes it
// writes, held in memory, into a file of its own in the same folder.
void BM_SaveAtQuit(benchmark::State& state) {
    const std::string dir = fullAutomaticFolder();
    App::setPreferencesFolder(dir);
    fillLibrary();
    const std::string bytes = leastread::readWhole(dir + "kcubplib.dat");
    double least = 0, saved = 0;
    for (auto _ : state) {
        double t = wallMs();
        if (!leastsave::save(dir + "least.kcl", bytes)) state.SkipWithError("the least save failed");
        least += wallMs() - t;
        t = wallMs();
        if (!Library::saveAutomaticLibrary()) state.SkipWithError("not saved");
        const double took = wallMs() - t;
        saved += took;
        state.SetIterationTime(took / 1e3);
    }
    std::error_code ec;
    if (std::filesystem::file_size(dir + "kcubplib.dat", ec) != kFullFileSize) state.SkipWithError("wrong file size");
    const double n = static_cast<double>(state.iterations());
    state.counters["least_ms"] = least / n;
    state.counters["save_ms"] = saved / n;
    state.counters["x_least"] = saved / least;
    state.counters["peak_MiB"] = peakMiB();
    App::setPreferencesFolder("");
    Library::reset();
}
BENCHMARK(BM_SaveAtQuit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
