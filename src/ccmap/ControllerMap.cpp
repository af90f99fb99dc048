#include "ccmap/ControllerMap.h"

#include "ccmap/ControllerMappingView.h"
#include "controls/ControllerMapTables.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/Views.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitCodes.h"

#include <cstdio>

namespace ControllerMap {

using namespace ControllerMapTables;

namespace {

// The map (see rowController) and the switch.
std::array<int32_t, kRows> g_rowControllers{};
std::array<int32_t, kRows> g_rowChannels{};
std::array<std::array<int32_t, kRows>, kSlots> g_rowTargets{};  // [slot][row]
std::array<int32_t, kRows> g_rowOn{};
bool g_mappingOn = false;

bool isRow(int32_t row) { return row >= 0 && row < kRows; }
bool isSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

// The default map file as this run read and wrote it, and where a damaged
// one was kept aside. Refused (it could not be kept aside, or stayed in its
// place when the map could not be written), it is neither read again (so the
// user is told once) nor saved over.
Files::AutomaticFile g_defaultFile;

// A chosen path must be longer than this to be used.
constexpr std::size_t kMinPathLen = 4;

// The last two digits of channel + 1, as the mapping window's pop-up items end.
std::string channelText(int32_t channel) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(channel) + 1);
    return buf;
}

// A whole map, so that a file is checked completely before any row changes.
struct Rows {
    std::array<int32_t, kRows> no{}, ch{}, on{};
    std::array<std::array<int32_t, kRows>, kSlots> par{};
};

std::optional<Rows> parseMap(const std::string& content) {
    const std::size_t at = content.find(kMapHeader, 0, kMapHeaderLen);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t first = at + kMapHeaderLen;
    if (content.size() - first < kRecordsLen) return std::nullopt;
    Rows rows;
    for (int r = 0; r < kRows; ++r) {
        const auto* rec = reinterpret_cast<const unsigned char*>(content.data() + first + kRecordLen * r);
        if (rec[0] > 127 || rec[1] > 15 || rec[6] > 1) return std::nullopt;
        for (int s = 0; s < kSlots; ++s)
            if (rec[2 + s] > kMaxSlot) return std::nullopt;
        rows.no[r] = rec[0];
        rows.ch[r] = rec[1];
        for (int s = 0; s < kSlots; ++s) rows.par[s][r] = rec[2 + s];
        rows.on[r] = rec[6];
    }
    return rows;
}

void reportNotSaved(const std::string& path) {
    if (App::isQuitting()) {
        std::fprintf(stderr, "KuvoCubeSE: File not saved: %s\n", path.c_str());
        std::fflush(stderr);
    } else {
        StatusView::get()->setStatus("File not saved: " + path);
    }
}

using MapWriter = bool (*)(const std::string&, const std::string&, Files::FileState*, const Files::BeforeReplacing&);
bool writeMap(const std::string& path, MapWriter writer, Files::FileState* written = nullptr,
              const Files::BeforeReplacing& beforeReplacing = {}) {
    if (writer(path, MapContent(), written, beforeReplacing)) return true;
    reportNotSaved(path);
    return false;
}

void clearRows() {
    g_rowControllers.fill(0);
    g_rowChannels.fill(0);
    for (auto& slot : g_rowTargets) slot.fill(0);
    g_rowOn.fill(0);
}

bool isDefaultPath(const std::string& path) { return path == App::preferencesFolder() + kDefaultMapName; }

// The ControllerMapping of the MIDI transport and the "Midi Setup" window.
class Mapping : public ControllerMapping {
public:
    void applyControlChange(int32_t channel, int32_t controller, int32_t value) override {
        ControllerMap::applyControlChange(channel, controller, value);
    }
    bool mappingOn() const override { return ControllerMap::mappingOn(); }
    void setMappingOn(bool on) override {
        ControllerMap::setMappingOn(on);
        ControllerMappingView::open()->setCheck1(on);
    }
};
Mapping g_mapping;
bool g_learnMode = false;

}  // namespace

int32_t rowController(int32_t row) { return isRow(row) ? g_rowControllers[std::size_t(row)] : 0; }
int32_t rowChannel(int32_t row) { return isRow(row) ? g_rowChannels[std::size_t(row)] : 0; }
int32_t rowTarget(int32_t row, int32_t slot) {
    return isRow(row) && isSlot(slot) ? g_rowTargets[std::size_t(slot)][std::size_t(row)] : 0;
}
int32_t rowOn(int32_t row) { return isRow(row) ? g_rowOn[std::size_t(row)] : 0; }

void setRowController(int32_t row, int32_t controller) {
    if (isRow(row) && controller >= 0 && controller <= 127) g_rowControllers[std::size_t(row)] = controller;
}

void setRowChannel(int32_t row, int32_t channel) {
    if (isRow(row) && channel >= 0 && channel <= 15) g_rowChannels[std::size_t(row)] = channel;
}

void setRowTarget(int32_t row, int32_t slot, int32_t target) {
    if (isRow(row) && isSlot(slot) && target >= 0 && target <= kMaxSlot)
        g_rowTargets[std::size_t(slot)][std::size_t(row)] = target;
}

void setRowOn(int32_t row, bool on) {
    if (isRow(row)) g_rowOn[std::size_t(row)] = on ? 1 : 0;
}

void toggleRowOn(int32_t row) {
    if (isRow(row)) g_rowOn[std::size_t(row)] = g_rowOn[std::size_t(row)] == 0 ? 1 : 0;
}

bool mappingOn() { return g_mappingOn; }

void setMappingOn(bool on) { g_mappingOn = on; }

bool learnMode() { return g_learnMode; }

void setLearnMode(bool on) { g_learnMode = on; }

void applyControlChange(int32_t channel, int32_t cc, int32_t value) {
    if (g_learnMode) {
        ControllerMappingView::open()->CntNo_Click(cc);
        ControllerMappingView::open()->ChNo_Click(channelText(channel));
        return;
    }
    if (!g_mappingOn) return;
    // Every row is looked at, in order, and read afresh: several rows may fire.
    for (int r = 0; r < kAppliedRows; ++r) {
        if (g_rowControllers[r] != cc || g_rowOn[r] != 1 || g_rowChannels[r] != channel || g_rowTargets[0][r] <= 0) continue;
        const int32_t t = g_rowTargets[0][r] - 1;
        if (t >= UnitCodes::kTargets) continue;
        const int32_t lo = targetMinimums()[t], hi = targetMaximums()[t];
        const double q = (hi - lo) / 127.0;
        const double x = value * q;
        int32_t v = lo + static_cast<int32_t>(x);
        if (v > hi) v = hi;
        if (v < lo) v = lo;
        if (t <= 2)
            ParameterChange::sendGlobalSetting(targetParameters()[t], v);
        else
            ParameterChange::sendPresetParameter(targetParameters()[t], v);
    }
}

std::string MapContent() {
    std::string out(kMapHeader, kMapHeaderLen);
    out.reserve(kMapContentLen);
    for (int r = 0; r < kRows; ++r) {
        out.push_back(static_cast<char>(g_rowControllers[r]));
        out.push_back(static_cast<char>(g_rowChannels[r]));
        for (int s = 0; s < kSlots; ++s) out.push_back(static_cast<char>(g_rowTargets[s][r]));
        out.push_back(static_cast<char>(g_rowOn[r]));
    }
    return out;
}

bool ReadMap(const std::string& content) {
    const auto rows = parseMap(content);
    if (!rows) return false;
    g_rowControllers = rows->no;
    g_rowChannels = rows->ch;
    g_rowTargets = rows->par;
    g_rowOn = rows->on;
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) { return Files::readFile(path); }

bool loadMapFile(const std::string& path) {
    if (isDefaultPath(path)) return LoadDefaultMap();
    const auto content = readWholeFile(path);
    if (!content || !ReadMap(*content)) {
        StatusView::get()->setStatus("File not loaded");
        StatusView::get()->showMessage(content ? "This file holds no controller map and was not loaded:\n" + path
                                               : "This file could not be read and was not loaded:\n" + path);
        return false;
    }
    ControllerMappingView::get()->showMap();
    return true;
}

void loadMapFileAs() {
    const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::LoadControllerMap);
    if (chosen && chosen.path.size() > kMinPathLen) loadMapFile(chosen.path);
}

bool saveMapFile(const std::string& path) {
    if (isDefaultPath(path)) return SaveDefaultMap();
    return writeMap(path, AtomicFile::saveSettings);
}

void saveMapFileAs() {
    const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::SaveControllerMap);
    if (chosen && chosen.path.size() > kMinPathLen) writeMap(chosen.path, AtomicFile::saveFile);
}

void runFileCommand(int32_t command) {
    switch (command) {
        case 0:
            loadMapFileAs();
            break;
        case 1:
            saveMapFileAs();
            break;
        case 2:
            clearRows();
            ControllerMappingView::get()->showMap();
            break;
        default:
            break;
    }
}

std::string DefaultMapPath() { return App::preferencesFolder().empty() ? std::string() : App::preferencesFolder() + kDefaultMapName; }

bool LoadDefaultMap() {
    const std::string path = DefaultMapPath();
    if (path.empty() || g_defaultFile.refused()) return false;
    const auto content = g_defaultFile.read(path);
    if (content && content->empty()) return false;  // missing or empty: a first run
    if (content && ReadMap(*content)) {
        ControllerMappingView::get()->showMap();
        return true;
    }
    // Kept aside, so that the save at the window's close does not replace it
    // unseen; a file that was read stays where the next start reads it until
    // a map is saved there. One not read for want of memory stays as it is,
    // and nothing writes over it.
    const auto aside = g_defaultFile.keepDamagedAside();
    if (g_defaultFile.shortOfMemory()) {
        StatusView::get()->showMessage(
            Files::shortOfMemoryNotice("controller map file", path, "none of the controllers it maps are mapped."));
        return false;
    }
    const std::string what = "The controller map file " + path +
                             (content ? " holds no controller map" : " could not be read");
    StatusView::get()->showMessage(aside ? what + ". It was kept as " + *aside + "."
                                         : what + ". It is left as it is and will not be saved over.");
    return false;
}

bool SaveDefaultMap() {
    const std::string path = DefaultMapPath();
    if (path.empty()) return false;
    if (g_defaultFile.refused()) {
        // Left as it is; at quit the user hears that the map was not saved.
        if (App::isQuitting()) App::noteNotSavedAtQuit(path);
        return false;
    }
    return g_defaultFile.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
        return writeMap(path, AtomicFile::saveSettings, &written, beforeReplacing);
    });
}

void installMapping() { ControllerMapping::set(&g_mapping); }
void uninstallMapping() { ControllerMapping::unset(&g_mapping); }

void resetMap() {
    clearRows();
    g_mappingOn = false;
    g_learnMode = false;
    g_defaultFile.forget();
}

}  // namespace ControllerMap
