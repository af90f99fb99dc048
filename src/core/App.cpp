#include "core/App.h"

#include "core/AtomicFile.h"
#include "core/BankTransfer.h"
#include "core/CategoryNames.h"
#include "core/Files.h"
#include "core/PortChoice.h"
#include "core/TemplateStore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

namespace App {

#ifndef KCUBE_VERSION
#define KCUBE_VERSION "0"
#endif

std::function<void()> quitProgram;

namespace {
int32_t g_platformSwitch = 0;
// The preferences folder, ending in "/"; "" while there is none.
std::string g_preferencesFolder;
std::string g_settingsNotice;
std::string g_folderNotice;

// The settings file as this run read and wrote it, and where an unreadable
// one was kept aside.
Files::AutomaticFile g_settingsFile;
bool g_quitting = false;
std::vector<std::string> g_notSavedAtQuit;
std::vector<std::string> g_mayNotLastAtQuit;
std::vector<std::string> g_keptAsideAtQuit;

// The settings file's lines as read, and the values of its lines that App
// keeps: the spare number (line 6) and the preferences.
std::array<std::string, kSettingsLinesRead> g_settingsLines;
int32_t g_spareSetting = 0;
std::array<int32_t, 4> g_preferences{};

int32_t& preferenceValue(Preference which) { return g_preferences[static_cast<std::size_t>(which)]; }
}  // namespace

void reset() {
    g_platformSwitch = 0;
    g_preferencesFolder.clear();
    g_settingsNotice.clear();
    g_folderNotice.clear();
    g_settingsFile.forget();
    g_quitting = false;
    quitProgram = nullptr;
    g_notSavedAtQuit.clear();
    g_mayNotLastAtQuit.clear();
    g_keptAsideAtQuit.clear();
    for (auto& line : g_settingsLines) line.clear();
    g_spareSetting = 0;
    g_preferences.fill(0);
}

int32_t platformSwitch() { return g_platformSwitch; }
void setPlatformSwitch(int32_t platform) { g_platformSwitch = platform; }

const std::string& preferencesFolder() { return g_preferencesFolder; }
const std::string& folderNotice() { return g_folderNotice; }
const std::string& settingsNotice() { return g_settingsNotice; }

int32_t preference(Preference which) { return preferenceValue(which); }
void setPreference(Preference which, int32_t value) { preferenceValue(which) = value; }

const std::array<std::string, kSettingsLinesRead>& settingsLines() { return g_settingsLines; }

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

void noteMayNotLastAtQuit(const std::string& path) {
    if (path.empty()) return;
    if (std::find(g_mayNotLastAtQuit.begin(), g_mayNotLastAtQuit.end(), path) == g_mayNotLastAtQuit.end())
        g_mayNotLastAtQuit.push_back(path);
}

std::vector<std::string> takeMayNotLastAtQuit() { return std::exchange(g_mayNotLastAtQuit, {}); }

std::string mayNotLastNotice(const std::string& path) {
    return "The file " + path +
           " was saved, but the system reported an error while making the save last (syncing its folder failed): "
           "after a crash or a power cut it may be as it was before. Check the disk, then save it again.";
}

void noteKeptAsideAtQuit(const std::string& sentence) {
    if (std::find(g_keptAsideAtQuit.begin(), g_keptAsideAtQuit.end(), sentence) == g_keptAsideAtQuit.end())
        g_keptAsideAtQuit.push_back(sentence);
}

std::vector<std::string> takeKeptAsideAtQuit() { return std::exchange(g_keptAsideAtQuit, {}); }

std::string notSavedAtQuitNotice(const std::vector<std::string>& paths, const std::vector<std::string>& keptAside,
                                 const std::vector<std::string>& mayNotLast) {
    std::string text;
    if (paths.size() == 1) {
        text = "File not saved: " + paths[0] + "\n\nYour changes in this file were not saved.";
    } else if (!paths.empty()) {
        text = "Files not saved:";
        for (const std::string& path : paths) text += "\n" + path;
        text += "\n\nYour changes in these files were not saved.";
    }
    if (mayNotLast.size() == 1) {
        text += (text.empty() ? "" : "\n\n") + std::string("File saved but not sure to last: ") + mayNotLast[0] +
                "\n\nThe system reported an error while making this save last (syncing its folder failed): after a "
                "crash or a power cut the file may be as it was before. Check the disk.";
    } else if (!mayNotLast.empty()) {
        text += (text.empty() ? "" : "\n\n") + std::string("Files saved but not sure to last:");
        for (const std::string& path : mayNotLast) text += "\n" + path;
        text += "\n\nThe system reported an error while making these saves last (syncing their folder failed): "
                "after a crash or a power cut the files may be as they were before. Check the disk.";
    }
    for (const std::string& sentence : keptAside) text += (text.empty() ? "" : "\n\n") + sentence;
    return text;
}

bool setPreferencesFolder(const std::string& folder) {
    g_preferencesFolder.clear();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return false;
    g_preferencesFolder = folder;
    if (g_preferencesFolder.back() != '/') g_preferencesFolder += '/';
    return true;
}

std::string unwritableFolderNotice(const std::string& folder) {
    std::string shown = folder;
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return "The preferences folder " + shown +
           " cannot be written to. Settings and presets will not be saved there.";
}

void noteUnwritableFolder(const std::string& folder) { g_folderNotice = unwritableFolderNotice(folder); }

bool preparePreferencesFolder() {
    if (g_preferencesFolder.empty()) return false;
    AtomicFile::removeStaleTemporaries(g_preferencesFolder, kOwnFiles);
    if (AtomicFile::canCreateBeside(g_preferencesFolder + std::string(kOwnFiles[0]))) return true;
    noteUnwritableFolder(g_preferencesFolder);
    return false;
}

namespace {

enum class Kind { Number, Text, TemplatePath };

// Where line n (1-based, 3 to 56) of the file keeps its value. The category
// names (lines 15 to 46) stand in categoryNames: a copy that parseSettings
// hands to CategoryNames and buildSettings takes from it. A number that
// another module keeps is read and stored through that module (read, store).
struct Line {
    Kind kind;
    int32_t* number;
    std::string* text;
    // For a template path: the kind whose file it names (TemplateStore::filePath).
    TemplateKind templateKind = TemplateKind::Effect;
    std::function<int32_t()> read;
    std::function<void(int32_t)> store;
};

std::array<Line, 54> lineTable(CategoryNames::Names& categoryNames) {
    std::array<Line, 54> t{};
    int i = 0;
    auto num = [&](int32_t& v) { t[i++] = {Kind::Number, &v, nullptr, TemplateKind::Effect, {}, {}}; };
    auto txt = [&](std::string& s) { t[i++] = {Kind::Text, nullptr, &s, TemplateKind::Effect, {}, {}}; };
    auto templatePath = [&](TemplateKind kind) { t[i++] = {Kind::TemplatePath, nullptr, nullptr, kind, {}, {}}; };
    auto kept = [&](std::function<int32_t()> read, std::function<void(int32_t)> store) {
        t[i++] = {Kind::Number, nullptr, nullptr, TemplateKind::Effect, std::move(read), std::move(store)};
    };
    kept(PortChoice::unitInputRow, PortChoice::chooseUnitInput); kept(PortChoice::unitOutputRow, PortChoice::chooseUnitOutput);
    kept(PortChoice::controllerInputRow, PortChoice::chooseControllerInput); num(g_spareSetting);
    auto receive = [&](int n) { kept([n] { return BankTransfer::storedReceiveInterval(n); }, [n](int32_t v) { BankTransfer::keepReceiveInterval(n, v); }); };
    auto transmit = [&](int n) { kept([n] { return BankTransfer::storedTransmitInterval(n); }, [n](int32_t v) { BankTransfer::keepTransmitInterval(n, v); }); };
    kept(BankTransfer::receiveInterval, BankTransfer::setReceiveInterval); receive(2);
    kept(BankTransfer::transmitInterval, BankTransfer::setTransmitInterval); transmit(2);
    receive(3); transmit(3); receive(4); transmit(4);
    for (auto& name : categoryNames) txt(name);
    // The filter steps' path stands before the reverb's.
    templatePath(TemplateKind::Effect); templatePath(TemplateKind::DrumBeat); templatePath(TemplateKind::Amp);
    templatePath(TemplateKind::Delay); templatePath(TemplateKind::FilterSteps); templatePath(TemplateKind::Reverb);
    num(preferenceValue(Preference::ReceiveAtStartup)); num(preferenceValue(Preference::DelayBugFix));
    num(preferenceValue(Preference::SaveLibraryOnExit)); num(preferenceValue(Preference::SaveTemplatesOnExit));
    return t;
}

// The bytes that are not text in a settings line: the control bytes but
// the tab (CR and LF end a line).
bool isControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

// A stored text as one line of the file: its control bytes, line breaks
// among them, written as blanks, cut to the longest line.
std::string oneLine(std::string s) {
    if (s.size() > kLongestSettingsLine) s.resize(kLongestSettingsLine);
    for (auto& c : s)
        if (isControlByte(c)) c = ' ';
    return s;
}

// Whether line is a number as buildSettings writes one: an optional minus and
// one to ten digits, within the int32 range. A line cut short may be "-".
bool isNumberLine(std::string_view line, bool cutShort) {
    const bool negative = line.starts_with('-');
    const std::string_view digits = line.substr(negative ? 1 : 0);
    if (digits.empty()) return negative && cutShort;
    if (digits.size() > 10) return false;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// What a text editor may add around the lines the program writes: blanks and
// tabs at a line's end, blank lines at the file's end, and a byte-order mark
// before the first line, which is no part of that line.
constexpr std::string_view kBlankOrLineEnd = " \t\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::size_t textStart(std::string_view content) { return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; }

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

bool hasSettingsShape(std::string_view content) {
    CategoryNames::Names shapeOnly;
    const auto table = lineTable(shapeOnly);
    std::size_t pos = textStart(content);
    // Where the blank lines at the end begin: what a text editor adds there
    // is no line of the file.
    const std::size_t lastWritten = content.find_last_not_of(kBlankOrLineEnd);
    // Lines are split as parseSettings splits them.
    for (int line = 0; pos < content.size(); ++line) {
        const bool blankToTheEnd = lastWritten == std::string_view::npos || pos > lastWritten;
        if (line >= kSettingsLines && !blankToTheEnd) return false;
        std::size_t end = content.find_first_of("\r\n", pos);
        const bool cutShort = end == std::string_view::npos;  // the last line, without its line end
        if (cutShort) end = content.size();
        const std::string_view text = content.substr(pos, end - pos);
        if (text.size() > kLongestSettingsLine) return false;
        if (std::any_of(text.begin(), text.end(), isControlByte)) return false;
        if (line >= 2 && line < kSettingsLines && !blankToTheEnd &&
            table[static_cast<std::size_t>(line - 2)].kind == Kind::Number) {
            // Blanks and tabs after the number end it: it is not cut short.
            const std::string_view number = text.substr(0, text.find_last_not_of(" \t") + 1);
            if (!isNumberLine(number, cutShort && number.size() == text.size())) return false;
        }
        pos = end + 1;
        if (!cutShort && content[end] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
    }
    return true;
}

void parseSettings(const std::string& content) {
    for (auto& line : g_settingsLines) line.clear();
    std::size_t n = 0, pos = textStart(content);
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
        g_settingsLines[n++] = content.substr(pos, end - pos);
        pos = next;
    } while (pos < content.size() && n < g_settingsLines.size());

    CategoryNames::Names categoryNames;
    auto table = lineTable(categoryNames);
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::string& line = g_settingsLines[k + 2];
        if (table[k].kind == Kind::Text) *table[k].text = line;
        else if (table[k].kind == Kind::TemplatePath) TemplateStore::rememberFilePath(table[k].templateKind, line);
        else if (table[k].store) table[k].store(parseLineNumber(line));
        else *table[k].number = parseLineNumber(line);
    }
    for (std::size_t cat = 0; cat < categoryNames.size(); ++cat)
        CategoryNames::rename(static_cast<int32_t>(cat), std::move(categoryNames[cat]));
}

std::string buildSettings() {
    std::string out;
    // A first line that begins with the bytes of a byte-order mark gets a
    // mark before it, which the reader takes away again: the line reads back
    // whole.
    const std::string first = oneLine(g_settingsLines[0]);
    if (first.starts_with(kByteOrderMark)) out += kByteOrderMark;
    out += first + '\n';
    out += oneLine(g_settingsLines[1]) + '\n';
    CategoryNames::Names categoryNames = CategoryNames::names();
    for (const auto& line : lineTable(categoryNames)) {
        if (line.kind == Kind::Number) out += std::to_string(line.read ? line.read() : *line.number);
        else if (line.kind == Kind::TemplatePath) out += oneLine(TemplateStore::filePath(line.templateKind));
        else out += oneLine(*line.text);
        out += '\n';
    }
    return out;
}

bool readSettings() {
    if (g_preferencesFolder.empty()) return true;
    const std::string path = g_preferencesFolder + "kcubed.ini";
    g_settingsFile.forget();
    // Nothing there yet (a link to a file not made yet included): the start
    // values stay. A link that leads nowhere, such as a ring of links, is a
    // file that cannot be read.
    const auto content = g_settingsFile.read(path);
    if (g_settingsFile.missing()) return true;
    bool read = false;
    if (content) {
        try {
            read = hasSettingsShape(*content);
            if (read) parseSettings(*content);
        } catch (const std::bad_alloc&) {
            // Memory ran out while the file was taken apart, which says
            // nothing of the file: as one not read for want of memory.
            g_settingsFile.noteShortOfMemory(path);
            read = false;
        }
    }
    if (!read) {
        // Kept aside for the user, so the rewrite at quit does not replace it
        // unseen; the settings keep their start values. One not read for
        // want of memory stays as it is, and nothing writes over it.
        const auto aside = g_settingsFile.keepDamagedAside();
        if (g_settingsFile.shortOfMemory())
            g_settingsNotice = Files::shortOfMemoryNotice("settings file", path,
                                                          "the settings not read from it keep their start values.");
        else
            g_settingsNotice = "The settings file " + path + " could not be read" +
                               (aside ? "; it was kept as " + *aside + "."
                                      : std::string(". It is left as it is and will not be saved over."));
    }
    return true;
}

bool writeSettings() {
    if (g_preferencesFolder.empty()) return false;
    const std::string path = g_preferencesFolder + "kcubed.ini";
    return g_settingsFile.save(
        path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
            return AtomicFile::writeWhole(path, buildSettings(), &written, beforeReplacing);
        });
}

}  // namespace App
