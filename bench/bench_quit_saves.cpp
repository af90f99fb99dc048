// The quit a user waits for, and the saves in it.
//
// BM_QuitWithFullLibrary: the program (KuvoCubeSE) runs in a child process
// on a virtual display (Xvfb) with a full library (a library file of
// 20,004,041 bytes) in its preferences folder, its library window opened
// (Ctrl+L) so that its quit saves the library; once the program is idle,
// SIGTERM (which quits as File > Quit does) and the time until the process
// has ended. Beside it, in turns (floor, program, floor, program...), the
// floor: kcube-quit-floor, a least Qt program with a window that at SIGTERM
// saves the same files with the same bytes the least atomic way (temporary
// streamed in blocks as the program streams it, fsync, rename, fsync of the
// folder) and ends at once as the program does once its files are written;
// where the program runs on JACK (KCUBE_MIDI_API=jack and a server running),
// the floor holds a JACK client too and closes it before it ends, as the
// program closes its MIDI client. Both are timed from the signal until the
// process has ended (reaped), what a user or a session's end waits for.
// The files stand as the program's last quit left them (copyFolder), so
// that their times tell the quit that no other program wrote them.
// Printed: the program's and the floor's times (min, median,
// max over the rounds, ms) and the ratio of each round's pair (x_floor).
// BM_QuitWithFullLibraryTouched: the same, every file's times changed just
// before each quit (a backup or an indexer), so that each save reads its
// file once to know whether its bytes changed; the floor then reads and
// compares each file too (kcube-quit-floor compare). Goal: x_floor at most
// 1.3.
// Needs Xvfb and xdotool; skipped without them.
//
// BM_SavesInAWarmProcess*: only the saves of the quit, called in this
// process after a start read the files, beside a least atomic save of the
// same bytes (no process start or end in either):
// - ...FullLibrary: a full library and the small files;
// - ...SmallFiles: only the small files (the data file, the settings, four
//   template files and the controller map; "bytes" says how many they hold);
// - ...FullLibraryTouched: as the first, every file's times changed since
//   the start.
#include "spread.h"
#include "least_save.h"
#include "virtual_display.h"
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "templates/Templates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchproc::Display;
using benchproc::endChild;
using benchproc::onPath;
using benchproc::reap;

constexpr TemplateKind kTemplateKinds[] = {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay,
                                           TemplateKind::Reverb};

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The folder of this run's files.
fs::path benchFolder() { return fs::temp_directory_path() / ("kcube-bench-quit-saves-" + std::to_string(::getpid())); }

// A fresh folder of the benchmark's own, ending in "/".
std::string freshFolder(const std::string& name) {
    const fs::path dir = benchFolder() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string() + "/";
}


std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void resetModules() {
    App::reset();
    UnitData::reset();
    SectionFiles::reset();
    TemplateStore::reset();
    Templates::reset();
    Library::reset();
    ControllerMap::resetMap();
}

// The full library: 32 categories of 5001 presets.
void fillLibrary() {
    using namespace Library;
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

// A start on folder: every automatic file read, the library too (as the
// library window's opening reads it) when withLibrary.
void start(const std::string& folder, bool withLibrary) {
    resetModules();
    App::setPreferencesFolder(folder);
    App::readSettings();
    App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    Templates::InitKinds();
    SectionFiles::loadAutomaticDataFile();
    for (TemplateKind kind : kTemplateKinds) Templates::loadAutomaticTemplates(kind);
    ControllerMap::LoadDefaultMap();
    if (withLibrary) Library::loadAutomaticLibraryOnce();
}

// The quit's saves, as the windows' closes and the close step write them;
// whether every file was written and nothing was kept aside.
bool quitSaves(bool withLibrary) {
    App::setQuitting(true);
    bool ok = true;
    if (withLibrary) ok = Library::saveAutomaticLibrary() && ok;
    for (TemplateKind kind : kTemplateKinds) ok = Templates::saveAutomaticTemplates(kind) && ok;
    ok = ControllerMap::SaveDefaultMap() && ok;
    ok = SectionFiles::saveAutomaticDataFile() && ok;
    ok = App::writeSettings() && ok;
    App::setQuitting(false);
    return App::takeNotSavedAtQuit().empty() && App::takeKeptAsideAtQuit().empty() && ok;
}

struct SavedFile {
    std::string name;
    std::string bytes;
};

// The files the quit wrote in folder, with their bytes.
std::vector<SavedFile> filesIn(const std::string& folder) {
    std::vector<SavedFile> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back({entry.path().filename().string(), readBytes(entry.path())});
    return files;
}

// Puts the times of every file in folder back to 2001.
void touchAll(const std::string& folder) {
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    for (const auto& entry : fs::directory_iterator(folder))
        ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
}

// Each iteration the quit's saves, then the least saves of the bytes they
// wrote, into a folder of their own on the same disk; the benchmark's time
// is the quit's. With touched, every file's times are changed before each
// quit.
void quitBesideLeastSaves(benchmark::State& state, bool withLibrary, bool touched = false) {
    const std::string folder = freshFolder("preferences");
    const std::string least = freshFolder("least");
    resetModules();
    if (withLibrary) {
        fillLibrary();
        if (!Library::saveLibraryTo(folder + "kcubplib.dat")) state.SkipWithError("no library file");
    }
    // A first run makes the small files; the measured run starts on them.
    start(folder, false);
    if (!quitSaves(false)) state.SkipWithError("the first run's quit did not write its files");
    start(folder, withLibrary);
    double quit = 0, leastSum = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (touched) touchAll(folder);
        double t = wallMs();
        if (!quitSaves(withLibrary)) state.SkipWithError("the quit did not write every file");
        const double took = wallMs() - t;
        quit += took;
        state.SetIterationTime(took / 1e3);

        const std::vector<SavedFile> files = filesIn(folder);
        bytes = 0;
        for (const SavedFile& f : files) bytes += f.bytes.size();
        t = wallMs();
        for (const SavedFile& f : files)
            if (!leastsave::save(least + f.name, f.bytes)) state.SkipWithError("the least save failed");
        leastSum += wallMs() - t;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["quit_ms"] = quit / n;
    state.counters["least_ms"] = leastSum / n;
    state.counters["x_least"] = quit / leastSum;
    resetModules();
    fs::remove_all(benchFolder());
}

void BM_SavesInAWarmProcessFullLibrary(benchmark::State& state) { quitBesideLeastSaves(state, true); }
BENCHMARK(BM_SavesInAWarmProcessFullLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_SavesInAWarmProcessSmallFiles(benchmark::State& state) { quitBesideLeastSaves(state, false); }
BENCHMARK(BM_SavesInAWarmProcessSmallFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_SavesInAWarmProcessFullLibraryTouched(benchmark::State& state) { quitBesideLeastSaves(state, true, true); }
BENCHMARK(BM_SavesInAWarmProcessFullLibraryTouched)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// ---- The quit a user waits for, in a child process ----
#ifdef KCUBE_PROGRAM

// A child process: started with argv, the environment of this process with
// env's names set over it, its standard output and error to out.
pid_t spawnChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::string& out) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// What a command printed, run to its end.
std::string output(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    const std::string out = (benchFolder() / "command.out").string();
    pid_t pid = spawnChild(argv, env, out);
    if (pid < 0) return {};
    reap(pid);
    return readBytes(out);
}

// True once done() is, polled every 20 ms; false after seconds.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    const double until = wallMs() + seconds * 1e3;
    while (!done()) {
        if (wallMs() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The CPU time a process has used so far, in clock ticks; -1 once it is gone.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = close + 2; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // After the name: state is field 0, utime 11 and stime 12.
    return fields.size() > 12 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : -1;
}

// Waits until pid has used no CPU for 300 ms (its start-up and what it
// began are over), at most 20 s.
bool waitIdle(pid_t pid) {
    long last = cpuTicks(pid);
    double since = wallMs();
    return waitUntil(
        [&] {
            const long now = cpuTicks(pid);
            if (now != last) {
                last = now;
                since = wallMs();
            }
            return now >= 0 && wallMs() - since >= 300;
        },
        20);
}

struct Round {
    double ms = 0;
    bool ok = false;
};

// Identity of each file of folder: inode by name.
std::map<std::string, ino_t> inodesIn(const std::string& folder) {
    std::map<std::string, ino_t> inodes;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) inodes[entry.path().filename()] = st.st_ino;
    }
    return inodes;
}

// Sends SIGTERM to pid and times it until the process has ended; ok when it
// ended with 0.
Round quitOf(pid_t& pid) {
    Round round;
    const double t = wallMs();
    ::kill(pid, SIGTERM);
    const int code = reap(pid);
    round.ms = wallMs() - t;
    round.ok = code == 0;
    pid = -1;
    return round;
}

// One run of the program on config (XDG_CONFIG_HOME), the library window
// opened, then its quit timed; the names of the files the quit replaced go
// to replaced.
Round programRound(const Display& display, const std::string& config, bool touched,
                   std::vector<std::string>* replaced, std::string& why) {
    const std::map<std::string, std::string> env = {
        {"DISPLAY", display.name()}, {"XDG_CONFIG_HOME", config}, {"QT_QPA_PLATFORM", "xcb"}};
    const std::string log = (benchFolder() / "program.log").string();
    // KCUBE_BENCH_PROGRAM names another build of the program to measure.
    const char* other = std::getenv("KCUBE_BENCH_PROGRAM");
    pid_t pid = spawnChild({other && *other ? other : KCUBE_PROGRAM}, env, log);
    const auto window = [&](const char* title) {
        std::string id = output({"xdotool", "search", "--onlyvisible", "--name", title}, env);
        return id.substr(0, id.find('\n'));
    };
    std::string main;
    if (pid < 0 || !waitUntil([&] { return !(main = window("^Kuvo Cube SoundEditor$")).empty(); }, 30)) {
        why = "the program showed no main window: " + readBytes(log);
        endChild(pid);
        return {};
    }
    // Ctrl+L opens the library window, which reads the library; the main
    // window takes the keys once clicked.
    const bool opened = waitUntil(
        [&] {
            output({"xdotool", "mousemove", "--window", main, "60", "60", "click", "1"}, env);
            output({"xdotool", "key", "ctrl+l"}, env);
            return waitUntil([&] { return !window("^Preset Library$").empty(); }, 5);
        },
        30);
    if (!opened || !waitIdle(pid)) {
        why = "the library window did not open";
        endChild(pid);
        return {};
    }
    const std::string folder = config + "/KuvoCubeSE/";
    if (touched) touchAll(folder);
    const std::map<std::string, ino_t> before = inodesIn(folder);
    Round round = quitOf(pid);
    if (!round.ok) why = "the program's quit did not end with 0: " + readBytes(log);
    if (replaced) {
        replaced->clear();
        for (const auto& [name, inode] : inodesIn(folder))
            if (!before.count(name) || before.at(name) != inode) replaced->push_back(name);
    }
    return round;
}

// One run of the floor with files, its quit timed.
Round floorRound(const Display& display, const std::vector<std::string>& files, bool touched, std::string& why) {
    const std::map<std::string, std::string> env = {{"DISPLAY", display.name()}, {"QT_QPA_PLATFORM", "xcb"}};
    const std::string log = (benchFolder() / "floor.log").string();
    std::vector<std::string> argv = {KCUBE_QUIT_FLOOR};
    const char* api = std::getenv("KCUBE_MIDI_API");
    if (api && std::string(api) == "jack") argv.push_back("jack");
    if (touched) argv.push_back("compare");
    argv.insert(argv.end(), files.begin(), files.end());
    pid_t pid = spawnChild(argv, env, log);
    if (pid < 0 || !waitUntil([&] { return readBytes(log).find("ready") != std::string::npos; }, 30) ||
        !waitIdle(pid)) {
        why = "the floor did not start: " + readBytes(log);
        endChild(pid);
        return {};
    }
    if (touched) touchAll(fs::path(files.front()).parent_path().string());
    Round round = quitOf(pid);
    if (!round.ok) why = "the floor's quit did not end with 0: " + readBytes(log);
    return round;
}

using spread::median;
using spread::minMedianMax;

// Copies every file of from into to, a fresh folder, each copy with its
// original's modification time, so that it stands as a file the program's
// own save left does: written, then renamed into place, its change time
// after its modification time. A plain copy's two times are the same, which
// tells the program nothing of whether another program wrote it since, and
// its quit would read and compare every file, the touched case's work.
void copyFolder(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path copy = fs::path(to) / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        struct stat original {};
        if (::stat(entry.path().c_str(), &original) == 0) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, original.st_mtim};
            ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
        }
    }
}

void quitBesideFloor(benchmark::State& state, bool touched) {
    if (!onPath("Xvfb") || !onPath("xdotool")) {
        state.SkipWithError("needs Xvfb and xdotool");
        return;
    }
    const Display display;
    if (display.name().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // The start: a full library file alone; a first run of the program
    // makes the small files beside it, and tells which files a quit replaces.
    const std::string start = freshFolder("start") + "KuvoCubeSE/";
    fs::create_directories(start);
    resetModules();
    fillLibrary();
    const bool made = Library::saveLibraryTo(start + "kcubplib.dat");
    resetModules();
    const std::string config = benchFolder() / "config";
    std::string why;
    std::vector<std::string> replaced;
    copyFolder(start, config + "/KuvoCubeSE");
    if (!made || !programRound(display, config, false, &replaced, why).ok) {
        state.SkipWithError(made ? why.c_str() : "no library file");
        return;
    }
    if (std::find(replaced.begin(), replaced.end(), "kcubplib.dat") == replaced.end()) {
        state.SkipWithError("the first quit did not save the library");
        return;
    }
    copyFolder(config + "/KuvoCubeSE", start);
    const std::string floorFolder = benchFolder() / "floor";
    std::vector<std::string> floorFiles;
    for (const std::string& name : replaced) floorFiles.push_back(floorFolder + "/" + name);

    std::vector<double> program, floor, ratio;
    for (auto _ : state) {
        copyFolder(start, floorFolder);
        const Round f = floorRound(display, floorFiles, touched, why);
        copyFolder(start, config + "/KuvoCubeSE");
        const Round p = f.ok ? programRound(display, config, touched, nullptr, why) : Round{};
        if (!f.ok || !p.ok) {
            std::fprintf(stderr, "bench_quit_saves: round %zu: %s\n", program.size() + 1, why.c_str());
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(p.ms / 1e3);
        program.push_back(p.ms);
        floor.push_back(f.ms);
        ratio.push_back(p.ms / f.ms);
    }
    if (!program.empty()) {
        minMedianMax(state, "quit_ms", program);
        minMedianMax(state, "floor_ms", floor);
        minMedianMax(state, "x_floor", ratio);
        state.counters["files"] = static_cast<double>(floorFiles.size());
    }
    fs::remove_all(benchFolder());
}

void BM_QuitWithFullLibrary(benchmark::State& state) { quitBesideFloor(state, false); }
BENCHMARK(BM_QuitWithFullLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_QuitWithFullLibraryTouched(benchmark::State& state) { quitBesideFloor(state, true); }
BENCHMARK(BM_QuitWithFullLibraryTouched)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
#endif  // KCUBE_PROGRAM


}  // namespace
