// The saves of a quit: every automatic file of the preferences folder written
// as the quit writes it (the library, the four template files and the
// controller map as their windows' closes write them, then the data file and
// the settings), after a start read them, timed in turns in the same run
// beside a least atomic save of the same bytes: for each file a temporary
// written, synced and renamed over a file of its own, and its folder synced.
// Both write to the disk of the temporary folder.
// - BM_QuitSavesFullLibrary: a full library (a file of 20,004,041 bytes)
//   and the small files;
// - BM_QuitSavesSmallFiles: only the small files (the data file, the
//   settings, four template files and the controller map; "bytes" says how
//   many they hold);
// - BM_QuitSavesFullLibraryTouched: as the first, every file's times changed
//   since the start (a backup or an indexer), so that each save reads the
//   file once to know whether its bytes changed.
// Goal: the quit's saves take at most 1.5 times the least saves ("x_least").
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "templates/Templates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    for (ssize_t n; done < bytes.size() && (n = ::write(fd, bytes.data() + done, bytes.size() - done)) > 0;)
        done += static_cast<std::size_t>(n);
    return done == bytes.size();
}

// The least atomic save: a temporary beside path written, synced and
// renamed over path, then the folder synced.
bool leastAtomicSave(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) return false;
    const std::string folder = fs::path(path).parent_path().string();
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    ok = ::fsync(dfd) == 0;
    return ::close(dfd) == 0 && ok;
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
            if (!leastAtomicSave(least + f.name, f.bytes)) state.SkipWithError("the least save failed");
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

void BM_QuitSavesFullLibrary(benchmark::State& state) { quitBesideLeastSaves(state, true); }
BENCHMARK(BM_QuitSavesFullLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_QuitSavesSmallFiles(benchmark::State& state) { quitBesideLeastSaves(state, false); }
BENCHMARK(BM_QuitSavesSmallFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_QuitSavesFullLibraryTouched(benchmark::State& state) { quitBesideLeastSaves(state, true, true); }
BENCHMARK(BM_QuitSavesFullLibraryTouched)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
