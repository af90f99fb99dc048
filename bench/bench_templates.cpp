// Loading and saving a full template list: 1001 amp templates, a file of
// 55,096 bytes, and refilling the window's list with its 1001 rows; and
// templates from the user bank, 100 amp templates added to a list of 901 and
// the list refilled. Goal: each under 10 ms of CPU on one core, so the window
// never visibly stalls (a save's wall time also holds the disk's sync of the
// new file).
#include "controls/ValueLabels.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "protocol/Packing.h"
#include "templates/TemplateViews.h"
#include "templates/Templates.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// A list that keeps its rows, as a window's list does.
struct Rows : TemplateView {
    std::vector<std::string> cells;
    void removeAllRows() override { cells.clear(); }
    void addRow(const std::string& text) override { cells.push_back(text); }
    void setCell(int32_t row, int32_t column, const std::string& text) override {
        if (column == 1) cells[static_cast<std::size_t>(row)] += text;
    }
    int32_t rowCount() const override { return static_cast<int32_t>(cells.size()); }
};

std::string scratchFile() {
    return (std::filesystem::temp_directory_path() / ("kcube-bench-templates-" + std::to_string(::getpid()))).string();
}

void fillAmp() {
    TemplateStore::reset();
    Templates::reset();
    Templates::InitKinds();
    for (int32_t i = 0; i < Templates::kMaxTemplates; ++i)
        TemplateStore::storeEntry(TemplateKind::Amp, i, std::string{char(i % 40), 50, 40, 60, 70} + Library::paddedName("Template " + std::to_string(i), 50));
    TemplateStore::setEntryCount(TemplateKind::Amp, Templates::kMaxTemplates);
}

void BM_LoadFullTemplateFile(benchmark::State& state) {
    Rows rows;
    ScopedTemplateView view(TemplateKind::Amp, rows);
    fillAmp();
    const std::string path = scratchFile();
    if (!Templates::saveTemplateFile(TemplateKind::Amp, path)) state.SkipWithError("could not write the file");
    for (auto _ : state) {
        if (!Templates::loadTemplateFile(TemplateKind::Amp, path)) state.SkipWithError("nothing loaded");
        benchmark::DoNotOptimize(rows.cells.data());
    }
    if (rows.cells.size() != 1001) state.SkipWithError("wrong row count");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFullTemplateFile)->Unit(benchmark::kMillisecond);

void BM_SaveFullTemplateFile(benchmark::State& state) {
    fillAmp();
    const std::string path = scratchFile();
    for (auto _ : state)
        if (!Templates::saveTemplateFile(TemplateKind::Amp, path)) state.SkipWithError("could not write the file");
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFullTemplateFile)->Unit(benchmark::kMillisecond);

void BM_RefillFullList(benchmark::State& state) {
    Rows rows;
    ScopedTemplateView view(TemplateKind::Amp, rows);
    fillAmp();
    for (auto _ : state) {
        Templates::showAllTemplates(TemplateKind::Amp);
        benchmark::DoNotOptimize(rows.cells.data());
    }
}
BENCHMARK(BM_RefillFullList)->Unit(benchmark::kMillisecond);

void BM_UserBankIntoLongList(benchmark::State& state) {
    Rows rows;
    ScopedTemplateView view(TemplateKind::Amp, rows);
    fillAmp();
    for (int i = 0; i < 100; ++i) {
        std::string block(64, '\0');
        for (int p = 0; p < 64; ++p) block[static_cast<std::size_t>(p)] = static_cast<char>((i + p) % 40);
        auto prog = newPresetRecord();
        prog->Data = Packing::pack(block);
        prog->Name = "PRE-" + std::to_string(i);
        UnitData::storePreset(Bank::User, i, prog);
    }
    ValueLabels::LoadLabels();  // every amp model (values 0 to 39) has its text
    for (auto _ : state) {
        TemplateStore::setEntryCount(TemplateKind::Amp, 901);  // the import fills slots 901 to 1000 again
        Templates::addUserBankTemplates(TemplateKind::Amp);
        benchmark::DoNotOptimize(rows.cells.data());
    }
    if (rows.cells.size() != 1001) state.SkipWithError("wrong row count");
}
BENCHMARK(BM_UserBankIntoLongList)->Unit(benchmark::kMillisecond);

}  // namespace
