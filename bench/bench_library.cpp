// Reading and building a full preset library: 32 categories of 5001 items, a
// library section of 20,004,040 bytes; and saving and loading it as a library
// file of 20,004,041 bytes (the section behind one 00 byte), with no window.
// Goal: each under 100 ms on one core. The peak resident memory of the
// process is reported with each result.
#include "core/L_File_load.h"
#include "core/Vorn_Lib_Module.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

#include <sys/resource.h>

namespace {

double peakMiB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void fillLibrary() {
    using namespace Vorn_Lib_Module;
    reset();
    for (int c = 0; c < kCategories; ++c) {
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto p = newProg();
            p->Data = std::string(74, static_cast<char>((c + i) & 0x7f));
            p->Name = NameStr("PRESET " + std::to_string(i), 50);
            p->Cat = c;
            VORN_LIB[c][i] = std::move(p);
        }
        LIB_SIZE[c] = kItemsPerCategory;
    }
}

void BM_BuildFullLibrary(benchmark::State& state) {
    fillLibrary();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string section = L_File_load::SetKuvoCubeData("", "PLIB");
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
    const std::string text = L_File_load::SetKuvoCubeData("", "PLIB");
    Vorn_Lib_Module::reset();
    for (auto _ : state) {
        L_File_load::PreloadLib(text);
        state.PauseTiming();
        if (Vorn_Lib_Module::LIB_SIZE[31] != Vorn_Lib_Module::kItemsPerCategory) state.SkipWithError("items lost");
        Vorn_Lib_Module::reset();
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

void BM_SaveVornLib(benchmark::State& state) {
    fillLibrary();
    const std::string path = benchFolder() + "full.kcl";
    for (auto _ : state)
        if (!Vorn_Lib_Module::Save_VornLib(path)) state.SkipWithError("not written");
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != kFullFileSize) state.SkipWithError("wrong file size");
    state.counters["bytes"] = static_cast<double>(kFullFileSize);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_SaveVornLib)->Unit(benchmark::kMillisecond);

void BM_LoadVornLibFile(benchmark::State& state) {
    fillLibrary();
    const std::string path = benchFolder() + "full.kcl";
    if (!Vorn_Lib_Module::Save_VornLib(path)) state.SkipWithError("not written");
    Vorn_Lib_Module::reset();
    for (auto _ : state) {
        if (!Vorn_Lib_Module::Load_VornLib_File(path)) state.SkipWithError("not loaded");
        state.PauseTiming();
        if (Vorn_Lib_Module::LIB_SIZE[31] != Vorn_Lib_Module::kItemsPerCategory) state.SkipWithError("items lost");
        Vorn_Lib_Module::reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(kFullFileSize);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_LoadVornLibFile)->Unit(benchmark::kMillisecond);

}  // namespace
