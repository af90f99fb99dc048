#include "core/App.h"

#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/State.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

namespace App {

#ifndef KCUBE_VERSION
#define KCUBE_VERSION "0"
#endif

int32_t platformSwitch = 0;
std::string preferencesPath;
std::string settingsNotice;
std::string folderNotice;
std::function<void()> quitProgram;

namespace {
// Set when an unreadable settings file could not be moved aside: the write at
// quit must not replace it.
bool g_settingsWriteBlocked = false;
bool g_quitting = false;
std::vector<std::string> g_notSavedAtQuit;
}  // namespace

void reset() {
    platformSwitch = 0;
    preferencesPath.clear();
    settingsNotice.clear();
    folderNotice.clear();
    g_settingsWriteBlocked = false;
    g_quitting = false;
    quitProgram = nullptr;
    g_notSavedAtQuit.clear();
}

std::string longVersion() { return KCUBE_VERSION; }

bool isQuitting() { return g_quitting; }
void setQuitting(bool quitting) { g_quitting = quitting; }

void noteNotSavedAtQuit(const std::string& path) {
    if (path.empty()) return;
    for (const std::string& known : g_notSavedAtQuit)
        if (known == path) return;
    g_notSavedAtQuit.push_back(path);
}

std::vector<std::string> takeNotSavedAtQuit() { return std::exchange(g_notSavedAtQuit, {}); }

std::string notSavedAtQuitNotice(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    if (paths.size() == 1)
        return "File not saved: " + paths[0] + "\n\nYour changes in this file were not saved.";
    std::string text = "Files not saved:";
    for (const std::string& path : paths) text += "\n" + path;
    return text + "\n\nYour changes in these files were not saved.";
}

bool setPreferencesFolder(const std::string& folder) {
    preferencesPath.clear();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return false;
    preferencesPath = folder;
    if (preferencesPath.back() != '/') preferencesPath += '/';
    return true;
}

std::string unwritableFolderNotice(const std::string& folder) {
    std::string shown = folder;
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return "The preferences folder " + shown +
           " cannot be written to. Settings and presets will not be saved there.";
}

bool preparePreferencesFolder() {
    if (preferencesPath.empty()) return false;
    AtomicFile::removeStaleTemporaries(preferencesPath, kOwnFiles);
    if (AtomicFile::canCreateBeside(preferencesPath + std::string(kOwnFiles[0]))) return true;
    folderNotice = unwritableFolderNotice(preferencesPath);
    return false;
}

namespace {

enum class Kind { Number, Text };

// Where line n (1-based, 3 to 56) of the file keeps its value.
struct Line {
    Kind kind;
    int32_t* number;
    std::string* text;
};

std::array<Line, 54> lineTable() {
    using namespace State;
    std::array<Line, 54> t{};
    int i = 0;
    auto num = [&](int32_t& v) { t[i++] = {Kind::Number, &v, nullptr}; };
    auto txt = [&](std::string& s) { t[i++] = {Kind::Text, nullptr, &s}; };
    num(unitInputRow); num(unitOutputRow); num(controllerInputRow); num(spareSetting);
    num(receiveInterval); num(receiveInterval2); num(transmitInterval); num(transmitInterval2);
    num(receiveInterval3); num(transmitInterval3); num(receiveInterval4); num(transmitInterval4);
    for (auto& name : categoryLabels) txt(name);
    // Kind 9 (filter steps) stands before kind 4 (reverb).
    txt(templateFilePaths[0]); txt(templateFilePaths[1]); txt(templateFilePaths[2]);
    txt(templateFilePaths[3]); txt(templateFilePaths[9]); txt(templateFilePaths[4]);
    num(receiveAtStartup); num(delayBugFix); num(saveLibraryOnExit); num(saveTemplatesOnExit);
    return t;
}

std::string oneLine(std::string s) {
    for (auto& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

int32_t parseLineNumber(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return 0;
    int64_t value = 0;
    const int64_t cap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > cap) value = cap;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void parseSettings(const std::string& content) {
    using State::settingsLines;
    for (auto& line : settingsLines) line.clear();
    std::size_t n = 0, pos = 0;
    // At least one line is read: an empty file gives one empty line.
    do {
        std::size_t end = content.find_first_of("\r\n", pos);
        std::size_t next;
        if (end == std::string::npos) {
            end = content.size();
            next = end;
        } else {
            next = end + 1;
            if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
        }
        settingsLines[n++] = content.substr(pos, end - pos);
        pos = next;
    } while (pos < content.size() && n < settingsLines.size());

    auto table = lineTable();
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::string& line = settingsLines[k + 2];
        if (table[k].kind == Kind::Number) *table[k].number = parseLineNumber(line);
        else *table[k].text = line;
    }
}

std::string buildSettings() {
    std::string out;
    out += oneLine(State::settingsLines[0]) + '\n';
    out += oneLine(State::settingsLines[1]) + '\n';
    for (const auto& line : lineTable()) {
        if (line.kind == Kind::Number) out += std::to_string(*line.number);
        else out += oneLine(*line.text);
        out += '\n';
    }
    return out;
}

bool readWriteSettings(const std::string& mode) {
    if (preferencesPath.empty()) return mode != "W";
    const std::string path = preferencesPath + "kcubed.ini";
    if (mode == "R") {
        g_settingsWriteBlocked = false;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return true;
        auto content = Files::readFile(path);
        if (!content) {
            // Kept aside, so the rewrite at quit does not replace it unseen.
            const auto aside = Files::keepAside(path);
            g_settingsWriteBlocked = !aside;
            settingsNotice = "The settings file " + path + " could not be read" +
                        (aside ? "; it was kept as " + *aside + "."
                               : std::string(". It is left as it is and will not be saved over."));
            return true;
        }
        parseSettings(*content);
        return true;
    }
    if (mode == "W") return !g_settingsWriteBlocked && AtomicFile::writeWhole(path, buildSettings());
    return true;
}

}  // namespace App
