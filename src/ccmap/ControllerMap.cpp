#include "ccmap/CNtMapModuleQt.h"

#include "ccmap/CntSetupView.h"
#include "controls/CNtMapModule.h"
#include "core/A____A.h"
#include "core/App.h"
#include "core/Templates_Module.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Views.h"
#include "core/ZZZZZ.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/Vorn_Functions.h"

#include <cstdio>

namespace CNtMapModule {

std::array<int32_t, kRows> CCMapNo{};
std::array<int32_t, kRows> CCMapCh{};
std::array<std::array<int32_t, kRows>, kSlots> CCMapPar{};
std::array<int32_t, kRows> CCMapOn{};
bool CCMapActive = false;

namespace {

// The default map file could not be moved aside: it is neither read again
// (so the user is told once) nor saved over.
bool g_defaultSaveBlocked = false;

constexpr int32_t kDialogLoad = 90;
constexpr int32_t kDialogSave = 91;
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

bool writeMap(const std::string& path, bool (*writer)(const std::string&, const std::string&)) {
    if (writer(path, MapContent())) return true;
    reportNotSaved(path);
    return false;
}

void clearRows() {
    CCMapNo.fill(0);
    CCMapCh.fill(0);
    for (auto& slot : CCMapPar) slot.fill(0);
    CCMapOn.fill(0);
}

bool isDefaultPath(const std::string& path) { return path == App::Pref_Path + kDefaultMapName; }

// The ControllerMapping of the MIDI transport and the "Midi Setup" window.
class Mapping : public ControllerMapping {
public:
    void MapCC(int32_t channel, int32_t controller, int32_t value) override {
        CNtMapModule::MapCC(channel, controller, value);
    }
    bool CCMapActive() const override { return CNtMapModule::CCMapActive; }
    void setCCMapActive(bool on) override {
        CNtMapModule::CCMapActive = on;
        CntSetupView::open()->setCheck1(on);
    }
};
Mapping g_mapping;

}  // namespace

void MapCC(int32_t channel, int32_t cc, int32_t value) {
    if (A____A::Learn_ON) {
        CntSetupView::open()->CntNo_Click(cc);
        CntSetupView::open()->ChNo_Click(channelText(channel));
        return;
    }
    if (!CCMapActive) return;
    // Every row is looked at, in order, and read afresh: several rows may fire.
    for (int r = 0; r < kAppliedRows; ++r) {
        if (CCMapNo[r] != cc || CCMapOn[r] != 1 || CCMapCh[r] != channel || CCMapPar[0][r] <= 0) continue;
        const int32_t t = CCMapPar[0][r] - 1;
        if (t >= Vorn_Functions::kTargets) continue;
        const int32_t lo = SP_Min[t], hi = SP_Max[t];
        const double q = (hi - lo) / 127.0;
        const double x = value * q;
        int32_t v = lo + static_cast<int32_t>(x);
        if (v > hi) v = hi;
        if (v < lo) v = lo;
        if (t <= 2)
            Cube_Param_Module::SENDVORNMAIN(SP_Inx[t], v);
        else
            Cube_Param_Module::SENDVORNPAR(SP_Inx[t], v);
    }
}

std::string MapContent() {
    std::string out(kMapHeader, kMapHeaderLen);
    out.reserve(kMapContentLen);
    for (int r = 0; r < kRows; ++r) {
        out.push_back(static_cast<char>(CCMapNo[r]));
        out.push_back(static_cast<char>(CCMapCh[r]));
        for (int s = 0; s < kSlots; ++s) out.push_back(static_cast<char>(CCMapPar[s][r]));
        out.push_back(static_cast<char>(CCMapOn[r]));
    }
    return out;
}

bool ReadMap(const std::string& content) {
    const auto rows = parseMap(content);
    if (!rows) return false;
    CCMapNo = rows->no;
    CCMapCh = rows->ch;
    CCMapPar = rows->par;
    CCMapOn = rows->on;
    return true;
}

std::optional<std::string> Open_File(const std::string& path) { return VTQ_FileM_Module::Read_File(path); }

bool LoadCnt(const std::string& path) {
    if (isDefaultPath(path)) return LoadDefaultMap();
    const auto content = Open_File(path);
    if (!content || !ReadMap(*content)) {
        StatusView::get()->setStatus("File not loaded");
        StatusView::get()->showMessage(content ? "This file holds no controller map and was not loaded:\n" + path
                                               : "This file could not be read and was not loaded:\n" + path);
        return false;
    }
    CntSetupView::get()->Display_cnt();
    return true;
}

void LoadCntAs() {
    VTQ_FileM_Module::Set_FileDial(kDialogLoad, "");
    if (!VTQ_FileM_Module::ShowMeOpen(1)) return;
    const std::string path = Templates_Module::FILEMANFileName;
    if (path.size() > kMinPathLen) LoadCnt(path);
}

bool SaveCnt(const std::string& path) {
    if (isDefaultPath(path)) return SaveDefaultMap();
    return writeMap(path, ZZZZZ::Save_Settings);
}

void SaveCntAs() {
    VTQ_FileM_Module::Set_FileDial(kDialogSave, "");
    if (!VTQ_FileM_Module::ShowMeOpen(2)) return;
    const std::string path = Templates_Module::FILEMANFileName;
    if (path.size() > kMinPathLen) writeMap(path, ZZZZZ::Save_File);
}

void mnuF_Click(int32_t command) {
    switch (command) {
        case 0:
            LoadCntAs();
            break;
        case 1:
            SaveCntAs();
            break;
        case 2:
            clearRows();
            CntSetupView::get()->Display_cnt();
            break;
        default:
            break;
    }
}

std::string DefaultMapPath() { return App::Pref_Path.empty() ? std::string() : App::Pref_Path + kDefaultMapName; }

bool LoadDefaultMap() {
    const std::string path = DefaultMapPath();
    if (path.empty() || g_defaultSaveBlocked) return false;
    const auto content = Open_File(path);
    if (content && content->empty()) return false;  // missing or empty: a first run
    if (content && ReadMap(*content)) {
        CntSetupView::get()->Display_cnt();
        return true;
    }
    // Kept aside, so that the save at the window's close does not replace it unseen.
    const auto aside = VTQ_FileM_Module::KeepAside(path);
    g_defaultSaveBlocked = !aside;
    const std::string what = "The controller map file " + path +
                             (content ? " holds no controller map" : " could not be read");
    StatusView::get()->showMessage(aside ? what + ". It was kept as " + *aside + "."
                                         : what + ". It is left as it is and will not be saved over.");
    return false;
}

bool SaveDefaultMap() {
    const std::string path = DefaultMapPath();
    if (path.empty()) return false;
    if (g_defaultSaveBlocked) {
        // Left as it is; at quit the user hears that the map was not saved.
        if (App::isQuitting()) App::NoteNotSavedAtQuit(path);
        return false;
    }
    return writeMap(path, ZZZZZ::Save_Settings);
}

void installMapping() { ControllerMapping::set(&g_mapping); }
void uninstallMapping() { ControllerMapping::unset(&g_mapping); }

void resetMap() {
    clearRows();
    CCMapActive = false;
    g_defaultSaveBlocked = false;
}

}  // namespace CNtMapModule
