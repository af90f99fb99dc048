#include "core/L_File_load.h"

#include "core/A____A.h"
#include "core/App.h"
#include "core/DefaultData.h"
#include "core/Templates_Module.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Views.h"
#include "core/Vorn_Lib_Module.h"
#include "core/ZZZZZ.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace L_File_load {

std::string StartupNotice;
bool PreloadLibDone = false;

namespace {
// Set when a damaged automatic data file could not be moved aside: the save at
// quit must not overwrite it.
bool g_autoSaveBlocked = false;
}  // namespace

void reset() {
    StartupNotice.clear();
    PreloadLibDone = false;
    g_autoSaveBlocked = false;
}

namespace {

struct Key {
    const char* key;
    const char* kind;      // 9 bytes
    std::size_t fixedLen;  // exact body length of a bank section, else 0
    std::size_t recordLen; // record size of a section of records, else 0
    bool readable;
};

const Key kKeys[] = {
    {"UPB", "PRST USER", kPresetBankLen, kPresetPackedLen, true},
    {"FPB", "PRST FACT", kPresetBankLen, kPresetPackedLen, true},
    {"UPNB", "PRNM USER", kNameBankLen, kNameRecordLen, true},
    {"FPNB", "PRNM FACT", kNameBankLen, kNameRecordLen, true},
    {"USB", "SEQR USER", kDrumBankLen, kDrumPackedLen, true},
    {"FSB", "SEQR FACT", kDrumBankLen, kDrumPackedLen, true},
    {"USNB", "SEQN USER", kNameBankLen, kNameRecordLen, true},
    {"FSNB", "SEQN FACT", kNameBankLen, kNameRecordLen, true},
    {"PLIB", "PRESETLIB", 0, kLibRecordLen, true},
    {"ATMP", "AMP TEMPL", 0, 55, true},
    {"FTMP", "EFF TEMPL", 0, 54, true},
    {"DTMP", "DLY TEMPL", 0, 53, true},
    {"RTMP", "REV TEMPL", 0, 53, true},
    {"GLOB", "GLOBAL ST", 0, 1, false},
};

const Key* findKey(const std::string& key) {
    std::string up = key;
    for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& k : kKeys)
        if (up == k.key) return &k;
    return nullptr;
}

std::string openTagOf(const Key& k) { return std::string("Kuvo Cube ") + k.kind + ">"; }
std::string closeTagOf(const Key& k) { return std::string("<Kuvo Cube ") + k.kind; }

// Appends s padded with fill or cut to exactly len bytes.
void appendFixed(std::string& out, std::string_view s, std::size_t len, char fill) {
    if (s.size() >= len) out.append(s.substr(0, len));
    else {
        out += s;
        out.append(len - s.size(), fill);
    }
}

void appendPresetBank(std::string& out, int bank) {
    for (int slot = 0; slot < 100; ++slot) {
        const ProgRef& p = A____A::VORN_PRG[bank][slot];
        appendFixed(out, p ? p->Data : std::string(), kPresetPackedLen, '\0');
    }
}

void appendNameBank(std::string& out, int bank) {
    for (int slot = 0; slot < 100; ++slot) {
        const ProgRef& p = A____A::VORN_PRG[bank][slot];
        out += Vorn_Lib_Module::NameStr(p ? p->Name : std::string(), kNameRecordLen);
    }
}

void appendLibrary(std::string& out) {
    using namespace Vorn_Lib_Module;
    std::size_t total = 0;
    for (int c = 0; c < kCategories; ++c) total += static_cast<std::size_t>(std::clamp(LIB_SIZE[c], 0, kItemsPerCategory));
    out.reserve(out.size() + total * kLibRecordLen + kTagLen);
    for (int c = 0; c < kCategories; ++c) {
        const int n = std::clamp(LIB_SIZE[c], 0, kItemsPerCategory);
        for (int i = 0; i < n; ++i) {
            const ProgRef& item = VORN_LIB[c][i];
            if (!item) continue;
            appendFixed(out, item->Data, kPresetPackedLen, '\0');
            appendFixed(out, item->Name, kNameRecordLen, ' ');
            out.push_back(static_cast<char>(static_cast<uint8_t>(item->Cat)));
        }
    }
}

void appendTemplates(std::string& out, int kind, std::size_t entryLen) {
    const int n = std::clamp(A____A::TEMPPARCol[kind], 0, static_cast<int32_t>(A____A::TEMPPAR[kind].size()));
    for (int i = 0; i < n; ++i) appendFixed(out, A____A::TEMPPAR[kind][i], entryLen, ' ');
}

}  // namespace

std::string OpenTag(const std::string& key) {
    const Key* k = findKey(key);
    return k ? openTagOf(*k) : std::string();
}

std::string CloseTag(const std::string& key) {
    const Key* k = findKey(key);
    return k ? closeTagOf(*k) : std::string();
}

std::string GetKuvoCubeData(const std::string& text, const std::string& key) {
    const Key* k = findKey(key);
    if (!k || !k->readable) return {};
    const std::string open = openTagOf(*k);
    const std::string close = closeTagOf(*k);
    const std::size_t openPos = text.find(open);
    if (openPos == std::string::npos) return {};
    const std::size_t start = openPos + open.size();

    if (k->fixedLen) {
        if (text.size() - start < k->fixedLen + close.size()) return {};
        if (text.compare(start + k->fixedLen, close.size(), close) != 0) return {};
        return text.substr(start, k->fixedLen);
    }

    std::size_t first = text.find(close, start);
    if (first == std::string::npos) return {};
    for (std::size_t p = first; p != std::string::npos; p = text.find(close, p + 1))
        if ((p - start) % k->recordLen == 0) return text.substr(start, p - start);
    return text.substr(start, first - start);
}

std::string SetKuvoCubeData(const std::string& /*ignored*/, const std::string& key) {
    const Key* k = findKey(key);
    if (!k) return {};
    const std::string up = k->key;
    std::string out = openTagOf(*k);
    if (up == "UPB") appendPresetBank(out, 0);
    else if (up == "FPB") appendPresetBank(out, 1);
    else if (up == "UPNB") appendNameBank(out, 0);
    else if (up == "FPNB") appendNameBank(out, 1);
    else if (up == "PLIB") appendLibrary(out);
    else if (up == "ATMP") appendTemplates(out, 2, 55);
    else if (up == "FTMP") appendTemplates(out, 0, 54);
    else if (up == "DTMP") appendTemplates(out, 3, 53);
    else if (up == "RTMP") appendTemplates(out, 4, 53);
    else if (up == "GLOB") {
        for (int i = 0; i < 16; ++i) out.push_back(static_cast<char>(static_cast<uint8_t>(A____A::GMVal[i])));
    } else {
        return {};  // a drum section is read, never built
    }
    out += closeTagOf(*k);
    return out;
}

namespace {

std::string record(const std::string& body, std::size_t i, std::size_t len) {
    if (body.size() < (i + 1) * len) return {};
    return body.substr(i * len, len);
}

void loadKey(const std::string& text, const std::string& defaults, const char* key, const char* defaultKey) {
    std::string body = GetKuvoCubeData(text, key);
    if (body.empty()) body = GetKuvoCubeData(defaults, defaultKey);
    const int bank = key[0] == 'F' ? 1 : 0;
    const std::string k = key;
    for (std::size_t i = 0; i < 100; ++i) {
        if (k == "FPB" || k == "UPB") {
            auto p = newProg();
            p->Data = record(body, i, kPresetPackedLen);
            A____A::VORN_PRG[bank][i] = p;
        } else if (k == "FPNB" || k == "UPNB") {
            auto& p = A____A::VORN_PRG[bank][i];
            if (!p) p = newProg();
            p->Name = record(body, i, kNameRecordLen);
        } else if (k == "FSB" || k == "USB") {
            auto s = newSeq();
            s->Data = record(body, i, kDrumPackedLen);
            A____A::VORN_SEQ[bank][i] = s;
        } else {
            auto& s = A____A::VORN_SEQ[bank][i];
            if (!s) s = newSeq();
            s->Name = record(body, i, kNameRecordLen);
        }
    }
}

}  // namespace

void PreLoadKuvoCubeWith(const std::string& text, const std::string& defaults, bool drums) {
    loadKey(text, defaults, "FPB", "UPB");
    loadKey(text, defaults, "FPNB", "UPNB");
    if (drums) {
        loadKey(text, defaults, "FSB", "USB");
        loadKey(text, defaults, "FSNB", "USNB");
    }
    loadKey(text, defaults, "UPB", "UPB");
    loadKey(text, defaults, "UPNB", "UPNB");
    if (drums) {
        loadKey(text, defaults, "USB", "USB");
        loadKey(text, defaults, "USNB", "USNB");
    }
}

void PreLoadKuvoCube(const std::string& text) { PreLoadKuvoCubeWith(text, kcubdata(), true); }

bool HoldsPresets(const std::string& text) {
    return !GetKuvoCubeData(text, "UPB").empty() || !GetKuvoCubeData(text, "FPB").empty();
}

bool HoldsLibrary(const std::string& text) {
    const Key* k = findKey("PLIB");
    const std::string open = openTagOf(*k);
    const std::size_t openPos = text.find(open);
    return openPos != std::string::npos && text.find(closeTagOf(*k), openPos + open.size()) != std::string::npos;
}

namespace {
std::string autoDataPath() { return App::Pref_Path + "kcub.dat"; }
}  // namespace

std::string LoadAutomaticDataFile() {
    StartupNotice.clear();
    g_autoSaveBlocked = false;
    if (App::Pref_Path.empty()) {
        PreLoadKuvoCube(std::string());
        return {};
    }
    const std::string path = autoDataPath();
    auto content = VTQ_FileM_Module::Read_File(path);
    std::string text = content ? *content : std::string();
    bool bad = !content;
    if (content && !content->empty()) {
        for (const char* key : {"UPB", "FPB", "UPNB", "FPNB"})
            if (GetKuvoCubeData(*content, key).empty()) bad = true;
    }
    if (bad) {
        const auto aside = VTQ_FileM_Module::KeepAside(path);
        if (!aside) {
            g_autoSaveBlocked = true;
            StartupNotice = "The data file " + path +
                            " could not be read. It is left as it is and will not be saved over.";
        } else {
            StartupNotice = "The data file " + path + " could not be read. It was kept as " + *aside +
                            "; the presets it lacked come from the built-in data.";
        }
    }
    PreLoadKuvoCube(text);
    return StartupNotice;
}

bool PreSave_KuvoCube() {
    if (App::Pref_Path.empty() || g_autoSaveBlocked) return false;
    std::string data = SetKuvoCubeData("", "UPB") + SetKuvoCubeData("", "FPB") + SetKuvoCubeData("", "UPNB") +
                       SetKuvoCubeData("", "FPNB");
    return ZZZZZ::Save_Settings(autoDataPath(), data);
}

bool Save_KuvoCube(const std::string& path) {
    std::string data = SetKuvoCubeData("", "UPB") + SetKuvoCubeData("", "FPB") + SetKuvoCubeData("", "UPNB") +
                       SetKuvoCubeData("", "FPNB") + SetKuvoCubeData("", "GLOB");
    if (ZZZZZ::Save_File(path, data)) return true;
    StatusView::get()->setStatus("File not saved: " + path);
    return false;
}

void Save_KuvoCube_As() {
    if (VTQ_FileM_Module::ShowMeOpen(2)) Save_KuvoCube(Templates_Module::FILEMANFileName);
}

void Load_KuvoCube_All() {
    if (VTQ_FileM_Module::ShowMeOpen(1)) Load_KuvoCube_File(Templates_Module::FILEMANFileName);
}

bool Load_KuvoCube_File(const std::string& path) {
    auto content = VTQ_FileM_Module::Read_File(path);
    if (!content || !HoldsPresets(*content)) {
        StatusView::get()->setStatus("File not loaded");
        StatusView::get()->showMessage(content ? "This file holds no Kuvo Cube presets and was not loaded:\n" + path
                                             : "This file could not be read and was not loaded:\n" + path);
        return false;
    }
    PreLoadKuvoCubeWith(*content, kcubdata(), false);
    if (!PresetListView::get()->catTextVisible()) PresetListView::get()->BankLab_Click(A____A::Cur_PBN);
    StatusView::get()->setStatus(" Loaded: " + path);
    return true;
}

namespace {

// Files the library record at rec behind the items of its category; false
// when it has no place there.
bool fileRecord(const char* rec, ProgMaker& maker) {
    using namespace Vorn_Lib_Module;
    const int c = static_cast<uint8_t>(rec[kLibCatAt]);
    if (c >= kCategories || LIB_SIZE[c] < 0 || LIB_SIZE[c] >= kItemsPerCategory) return false;
    ProgRef item = maker.make();
    item->Data.assign(rec, kPresetPackedLen);
    item->Name.assign(rec + kPresetPackedLen, kNameRecordLen);
    item->Cat = c;
    VORN_LIB[c][LIB_SIZE[c]++] = std::move(item);
    return true;
}

}  // namespace

LibraryReader::LibraryReader() : before_(Vorn_Lib_Module::LIB_SIZE) {}

std::size_t LibraryReader::take(std::string_view bytes, bool end) {
    static const std::string open = OpenTag("PLIB"), close = CloseTag("PLIB");
    std::size_t used = 0;
    if (state_ == State::Seeking) {
        const std::size_t at = bytes.find(open);
        if (at == std::string_view::npos) {
            // The tag may begin in the last bytes.
            return end ? bytes.size() : bytes.size() - std::min(bytes.size(), open.size() - 1);
        }
        used = at + open.size();
        state_ = State::Records;
    }
    // At each record boundary: the closing tag ends the section, else a
    // whole record is filed.
    while (state_ == State::Records) {
        const std::string_view rest = bytes.substr(used);
        if (rest.starts_with(close)) {
            state_ = State::Done;
        } else if (rest.size() >= kLibRecordLen) {
            if (!fileRecord(rest.data(), maker_)) ++skipped_;
            used += kLibRecordLen;
        } else {
            break;
        }
    }
    return end || done() ? bytes.size() : used;
}

void LibraryReader::undo() {
    using namespace Vorn_Lib_Module;
    for (int c = 0; c < kCategories; ++c) {
        for (int32_t i = before_[c]; i < LIB_SIZE[c]; ++i) VORN_LIB[c][i].reset();
        LIB_SIZE[c] = before_[c];
    }
    state_ = State::Seeking;
    skipped_ = 0;
}

LibraryRead ReadLibrary(const std::string& text) {
    PreloadLibDone = true;
    LibraryReader reader;
    reader.take(text, true);
    if (reader.done()) return {true, false, reader.skipped()};
    // No closing tag on a record boundary: the section, if there is one,
    // ends inside a record.
    reader.undo();
    LibraryRead read;
    read.holds = HoldsLibrary(text);
    const std::string body = GetKuvoCubeData(text, "PLIB");
    read.partial = body.size() % kLibRecordLen != 0;
    ProgMaker maker;
    for (std::size_t at = 0; at + kLibRecordLen <= body.size(); at += kLibRecordLen)
        if (!fileRecord(body.data() + at, maker)) ++read.skipped;
    return read;
}

int32_t PreloadLib(const std::string& text) { return ReadLibrary(text).skipped; }

}  // namespace L_File_load
