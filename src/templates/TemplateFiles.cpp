// Templates: the template files, user files through the dialogs and
// the knob windows' automatic files (templates/Templates.h).
#include "templates/Templates.h"

#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/TemplateStore.h"
#include "core/Views.h"
#include "templates/TemplateSteps.h"

#include <array>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace Templates {

namespace {

// Per kind number: the automatic file was looked at in this run (only then is
// it written at quit).
std::array<bool, TemplateStore::kKindNumbers> g_autoOpened{};
// Per kind number: the automatic file as this run read and wrote it, and
// where a damaged one was kept aside. While one is, the list that holds what
// was read from it is written at quit whatever the preference says.
std::array<Files::AutomaticFile, TemplateStore::kKindNumbers> g_autoFiles{};

enum class Found {
    Nothing,     // no file, or an empty one
    Unreadable,  // a file that cannot be read
    NoSection,   // no section of the kind
    Short,       // a section that holds no whole template
    Loaded,
};

struct Outcome {
    Found found = Found::Nothing;
    bool overfull = false;  // more than kMaxTemplates entries; the first ones loaded
    // The section is damaged: cut short before its closing tag, or not a
    // whole number of entries. Only its whole entries are read.
    bool partial = false;
    int32_t loaded = 0;  // the templates the list now holds from the file
};

// The body of the key's section in text: up to its closing tag, or, in a file
// cut short before that tag, to the end of the text (cut is then set).
// nullopt when text holds no opening tag of the key. The library's sections
// are read elsewhere (SectionFiles::readLibrary).
std::optional<std::string> templateSectionBody(const std::string& text, const std::string& key, bool& cut) {
    const std::string open = SectionFiles::openTag(key);
    const std::size_t at = text.find(open);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + open.size();
    cut = text.find(SectionFiles::closeTag(key), start) == std::string::npos;
    return cut ? text.substr(start) : SectionFiles::sectionBody(text, key);
}

std::string templateCount(int32_t n) { return std::to_string(n) + (n == 1 ? " template" : " templates"); }

// Holds every value of the data part to its parameter's range.
void holdValues(const KindRow& k, std::string& entry) {
    for (std::size_t j = 0; j < k.params.size() && j < entry.size(); ++j) {
        const int32_t max = ValueMax(k.params[j]);
        if (static_cast<uint8_t>(entry[j]) > max) entry[j] = static_cast<char>(max);
    }
}

// The whole entries of a body, at most kMaxTemplates (overfull: a whole entry
// follows them). What is left after the last whole entry is no template.
std::vector<std::string> cutEntries(const KindRow& k, std::string_view body, bool& overfull) {
    const auto len = static_cast<std::size_t>(k.entryLen());
    std::vector<std::string> entries;
    overfull = false;
    for (std::size_t at = 0; at + len <= body.size(); at += len) {
        if (entries.size() == static_cast<std::size_t>(kMaxTemplates)) {
            overfull = true;
            break;
        }
        std::string entry(body.substr(at, len));
        holdValues(k, entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// loadTemplateFile on a file's content (nullopt: it could not be read).
Outcome loadContent(const KindRow& k, const std::optional<std::string>& content) {
    if (!content) return {Found::Unreadable};
    if (content->empty()) return {Found::Nothing};
    bool cut = false;
    const std::optional<std::string> body = *k.key ? templateSectionBody(*content, k.key, cut) : std::nullopt;
    if (!body) return {Found::NoSection};
    Outcome outcome{Found::Loaded};
    outcome.partial = cut || body->size() % static_cast<std::size_t>(k.entryLen()) != 0;
    // A damaged section gives its whole entries only while they are in step.
    const std::string_view usable =
        outcome.partial ? std::string_view(*body).substr(0, Steps::inStepLength(k, *body)) : std::string_view(*body);
    std::vector<std::string> entries = cutEntries(k, usable, outcome.overfull);
    if (entries.empty()) {
        outcome.found = Found::Short;
        return outcome;
    }

    clearTemplates(k.kind);
    for (std::size_t i = 0; i < entries.size(); ++i) TemplateStore::storeEntry(k.kind, static_cast<int32_t>(i), std::move(entries[i]));
    TemplateStore::setEntryCount(k.kind, static_cast<int32_t>(entries.size()));
    outcome.loaded = static_cast<int32_t>(entries.size());
    showAllTemplates(k.kind);
    if (outcome.overfull) StatusView::get()->setStatus("Only the first 1001 templates were loaded");
    return outcome;
}

bool holdsAnEntry(TemplateKind kind) {
    const int32_t count = TemplateStore::entryCount(kind);
    const TemplateStore::Entries& entries = TemplateStore::entries(kind);
    for (int32_t i = 0; i < count; ++i)
        if (!entries[static_cast<std::size_t>(i)].empty()) return true;
    return false;
}

std::string autoPath(const KindRow& k) { return App::preferencesFolder() + k.autoFile; }

bool hasAutoFile(const KindRow* k) { return k && *k->autoFile && !App::preferencesFolder().empty(); }

}  // namespace

void forgetAutomaticFiles() {
    g_autoOpened.fill(false);
    for (Files::AutomaticFile& file : g_autoFiles) file.forget();
}

bool loadTemplateFile(TemplateKind kind, const std::string& path) {
    const KindRow* k = FindKind(kind);
    if (!k) return false;
    const Outcome outcome = loadContent(*k, Files::readFile(path));
    if (outcome.found != Found::Loaded) return false;
    if (outcome.partial)
        StatusView::get()->showMessage("This file could not be read in full; what could be read from it was loaded: " +
                                       templateCount(outcome.loaded) + ".\n" + path);
    return true;
}

bool saveTemplateFile(TemplateKind kind, const std::string& path, Files::FileState* written,
                      const Files::BeforeReplacing& beforeReplacing) {
    const KindRow* k = FindKind(kind);
    if (!k || !*k->key) return false;
    const std::string section = SectionFiles::buildSection("", k->key);
    if (section.empty()) return false;
    return AtomicFile::saveFile(path, section, written, beforeReplacing);
}

void loadTemplateFileAs(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k) return;
    if (*k->memoryOnly) {
        StatusView::get()->setStatus(k->memoryOnly);
        return;
    }
    const std::string& remembered = TemplateStore::filePath(kind);
    const Files::DialogChoice chosen = Files::showFileDialog(k->loadDialog);
    if (chosen) {
        if (loadTemplateFile(kind, chosen.path)) TemplateStore::rememberFilePath(kind, chosen.path);
        else StatusView::get()->setStatus("File not loaded: " + chosen.path);
    } else if (chosen.outcome == Files::DialogOutcome::Refused && chosen.path != remembered) {
        // A file was chosen but refused for its extension.
        StatusView::get()->setStatus("File not loaded: " + chosen.path);
    }
}

void saveTemplateFileAs(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!k) return;
    if (*k->memoryOnly) {
        StatusView::get()->setStatus(k->memoryOnly);
        return;
    }
    if (!holdsAnEntry(kind)) return;
    const Files::DialogChoice chosen = Files::showFileDialog(k->saveDialog);
    if (!chosen) return;
    if (saveTemplateFile(kind, chosen.path)) TemplateStore::rememberFilePath(kind, chosen.path);
    else StatusView::get()->setStatus("File not saved: " + chosen.path);
}

void loadAutomaticTemplates(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!hasAutoFile(k)) return;
    Files::AutomaticFile& file = g_autoFiles[TemplateStore::numberOf(kind)];
    g_autoOpened[TemplateStore::numberOf(kind)] = true;
    const std::string path = autoPath(*k);
    Outcome outcome;
    try {
        outcome = loadContent(*k, file.read(path));
    } catch (const std::bad_alloc&) {
        // Memory ran out while the file was taken apart, which says nothing
        // of the file: as one not read for want of memory.
        file.noteShortOfMemory(path);
        outcome = {Found::Unreadable};
    }
    // Read in part: some whole entries came back from a damaged section.
    const bool readInPart = outcome.partial && outcome.found == Found::Loaded;
    const bool unread = outcome.found == Found::Unreadable || outcome.found == Found::NoSection ||
                        (outcome.partial && outcome.found == Found::Short);
    if (!unread && !readInPart && !outcome.overfull) return;

    // What was read (perhaps nothing) takes the file's place at quit; till
    // then a file that was read stays where the next start reads it. One not
    // read for want of memory stays as it is, and nothing writes over it.
    const std::optional<std::string> aside = file.keepDamagedAside();
    if (file.shortOfMemory()) {
        StatusView::get()->showMessage(Files::shortOfMemoryNotice(
            "template file", path, "the template list holds " + templateCount(TemplateStore::entryCount(kind)) + "."));
        return;
    }
    std::string text = "The template file " + path;
    if (unread) {
        text += aside ? " could not be read. It was kept as " + *aside + "."
                      : " could not be read. It is left as it is and will not be saved over.";
    } else if (readInPart) {
        const std::string whatTheListHolds =
            "the template list holds what could be read from it: " + templateCount(outcome.loaded) + ".";
        text += aside ? " could not be read in full. It was kept as " + *aside + "; " + whatTheListHolds
                      : " could not be read in full. It is left as it is and will not be saved over; " +
                            whatTheListHolds;
    } else {
        text += " holds more than 1001 templates; the first 1001 were loaded.";
        text += aside ? " The whole file was kept as " + *aside + "."
                      : " The file is left as it is and will not be saved over.";
    }
    StatusView::get()->showMessage(text);
}

bool saveAutomaticTemplates(TemplateKind kind) {
    const KindRow* k = FindKind(kind);
    if (!hasAutoFile(k)) return true;
    const std::size_t n = TemplateStore::numberOf(kind);
    Files::AutomaticFile& file = g_autoFiles[n];
    // A list that holds what was read from a damaged file is written whatever
    // the preference says: until it is, every start tells of the damage again.
    const bool wanted = App::preference(App::Preference::SaveTemplatesOnExit) > 0 || file.holdsDamagedFile();
    if (!wanted || !g_autoOpened[n]) return true;
    const std::string path = autoPath(*k);
    if (file.refused()) {
        // Left as it is; at quit the user hears that the list was not saved.
        if (App::isQuitting()) App::noteNotSavedAtQuit(path);
        std::fprintf(stderr, "KuvoCubeSE: could not write %s\n", path.c_str());
        return false;
    }
    if (!file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
            return saveTemplateFile(kind, path, &written, beforeReplacing);
        })) {
        std::fprintf(stderr, "KuvoCubeSE: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace Templates
