#include "core/SectionFiles.h"

#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/CurrentValues.h"
#include "core/DefaultData.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "core/Views.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <type_traits>

namespace SectionFiles {

namespace {
// What the last read of the automatic data file has to tell the user.
std::string g_startupNotice;
bool g_libraryTextLoaded = false;
// The automatic data file as this run read and wrote it, and where a damaged
// one was kept aside.
Files::AutomaticFile g_dataFile;
}  // namespace

void reset() {
    g_startupNotice.clear();
    g_libraryTextLoaded = false;
    g_dataFile.forget();
}

const std::string& startupNotice() { return g_startupNotice; }

bool libraryTextLoaded() { return g_libraryTextLoaded; }
void noteLibraryTextLoaded() { g_libraryTextLoaded = true; }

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
    {"PLIB", "PRESETLIB", 0, kLibraryRecordLen, true},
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

// The texts below are put together in a string (buildSection) or written as
// they are made (writeSection): Out is std::string or AtomicFile::BlockSink.

// Appends s padded with fill or cut to exactly len bytes.
template <class Out>
void appendFixed(Out& out, std::string_view s, std::size_t len, char fill) {
    if (s.size() >= len) out.append(s.substr(0, len));
    else {
        out += s;
        out.append(len - s.size(), fill);
    }
}

// The bank a bank section holds: its tag begins with U (user) or F (factory).
Bank bankOfSection(std::string_view key) { return !key.empty() && key[0] == 'F' ? Bank::Factory : Bank::User; }

template <class Out>
void appendPresetBank(Out& out, Bank bank) {
    for (int slot = 0; slot < 100; ++slot) {
        const PresetRef& p = UnitData::presetBanks()[bank][slot];
        appendFixed(out, p ? p->Data : std::string(), kPresetPackedLen, '\0');
    }
}

template <class Out>
void appendNameBank(Out& out, Bank bank) {
    for (int slot = 0; slot < 100; ++slot) {
        const PresetRef& p = UnitData::presetBanks()[bank][slot];
        out += Library::paddedName(p ? p->Name : std::string(), kNameRecordLen);
    }
}

// Writes s padded with fill or cut to exactly Len bytes at to.
template <std::size_t Len>
void putFixed(char* to, std::string_view s, char fill) {
    if (s.size() >= Len) {
        std::memcpy(to, s.data(), Len);
    } else {
        std::memcpy(to, s.data(), s.size());
        std::memset(to + s.size(), fill, Len - s.size());
    }
}

template <class Out>
void appendLibrary(Out& out) {
    using namespace Library;
    constexpr int kAhead = 8;
    const CategorySizes& sizes = categorySizes();
    const CategoryItems& items = categoryItems();
    if constexpr (std::is_same_v<Out, std::string>) {
        std::size_t total = 0;
        for (int c = 0; c < kCategories; ++c)
            total += static_cast<std::size_t>(std::clamp(sizes[c], 0, kItemsPerCategory));
        out.reserve(out.size() + total * kLibraryRecordLen + kTagLen);
        Files::makePresent(out.data() + out.size(), total * kLibraryRecordLen);
    }
    for (int c = 0; c < kCategories; ++c) {
        const int n = std::clamp(sizes[c], 0, kItemsPerCategory);
        for (int i = 0; i < n; ++i) {
            const PresetRef& item = items[c][i];
            // The records are read one after the other from memory that
            // nothing touched since the library was read: the one a few
            // records ahead is asked for now, so that it is in the cache
            // by the time it is written.
            if (i + kAhead < n) {
                if (const auto* ahead = reinterpret_cast<const char*>(items[c][i + kAhead].get()))
                    for (std::size_t at = 0; at < sizeof(PresetRecord); at += 64) __builtin_prefetch(ahead + at);
            }
            if (!item) continue;
            if constexpr (std::is_same_v<Out, AtomicFile::BlockSink>) {
                // Made in place in the block where it fits, which all but
                // the record that ends a block do.
                if (char* to = out.room(kLibraryRecordLen)) {
                    putFixed<kPresetPackedLen>(to, item->Data, '\0');
                    putFixed<kNameRecordLen>(to + kPresetPackedLen, item->Name, ' ');
                    to[kLibraryCategoryAt] = static_cast<char>(static_cast<uint8_t>(item->Category));
                    out.took(kLibraryRecordLen);
                    continue;
                }
            }
            appendFixed(out, item->Data, kPresetPackedLen, '\0');
            appendFixed(out, item->Name, kNameRecordLen, ' ');
            out.push_back(static_cast<char>(static_cast<uint8_t>(item->Category)));
        }
    }
}

template <class Out>
void appendTemplates(Out& out, TemplateKind kind, std::size_t entryLen) {
    const int n = TemplateStore::entryCount(kind);
    const TemplateStore::Entries& entries = TemplateStore::entries(kind);
    for (int i = 0; i < n; ++i) appendFixed(out, entries[static_cast<std::size_t>(i)], entryLen, ' ');
}

}  // namespace

std::string openTag(const std::string& key) {
    const Key* k = findKey(key);
    return k ? openTagOf(*k) : std::string();
}

std::string closeTag(const std::string& key) {
    const Key* k = findKey(key);
    return k ? closeTagOf(*k) : std::string();
}

std::string sectionBody(const std::string& text, const std::string& key) {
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

namespace {

// Appends the whole section of k; false, with nothing appended, for a
// section that is read but never built (the drum sections).
template <class Out>
bool appendSection(Out& out, const Key& k) {
    const std::string up = k.key;
    if (up == "USB" || up == "FSB" || up == "USNB" || up == "FSNB") return false;
    out += openTagOf(k);
    if (up == "UPB" || up == "FPB") appendPresetBank(out, bankOfSection(up));
    else if (up == "UPNB" || up == "FPNB") appendNameBank(out, bankOfSection(up));
    else if (up == "PLIB") appendLibrary(out);
    else if (up == "ATMP") appendTemplates(out, TemplateKind::Amp, 55);
    else if (up == "FTMP") appendTemplates(out, TemplateKind::Effect, 54);
    else if (up == "DTMP") appendTemplates(out, TemplateKind::Delay, 53);
    else if (up == "RTMP") appendTemplates(out, TemplateKind::Reverb, 53);
    else if (up == "GLOB") {
        for (int i = 0; i < 16; ++i) out.push_back(static_cast<char>(static_cast<uint8_t>(CurrentValues::globalValues()[i])));
    }
    out += closeTagOf(k);
    return true;
}

}  // namespace

std::string buildSection(const std::string& /*ignored*/, const std::string& key) {
    const Key* k = findKey(key);
    std::string out;
    if (!k || !appendSection(out, *k)) return {};
    return out;
}

bool writeSection(const std::string& key, AtomicFile::BlockSink& out) {
    const Key* k = findKey(key);
    return k && appendSection(out, *k);
}

namespace {

std::string record(const std::string& body, std::size_t i, std::size_t len) {
    if (body.size() < (i + 1) * len) return {};
    return body.substr(i * len, len);
}

void loadKey(const std::string& text, const std::string& defaults, const char* key, const char* defaultKey) {
    std::string body = sectionBody(text, key);
    if (body.empty()) body = sectionBody(defaults, defaultKey);
    const Bank bank = bankOfSection(key);
    const std::string k = key;
    for (std::size_t i = 0; i < 100; ++i) {
        const auto slot = static_cast<int32_t>(i);
        if (k == "FPB" || k == "UPB") {
            auto p = newPresetRecord();
            p->Data = record(body, i, kPresetPackedLen);
            UnitData::storePreset(bank, slot, p);
        } else if (k == "FPNB" || k == "UPNB") {
            UnitData::renamePreset(bank, slot, record(body, i, kNameRecordLen));
        } else if (k == "FSB" || k == "USB") {
            auto s = newDrumBeatRecord();
            s->Data = record(body, i, kDrumPackedLen);
            UnitData::storeDrumBeat(bank, slot, s);
        } else {
            UnitData::renameDrumBeat(bank, slot, record(body, i, kNameRecordLen));
        }
    }
}

}  // namespace

void loadBanksWith(const std::string& text, const std::string& defaults, bool drums) {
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

void loadBanks(const std::string& text) { loadBanksWith(text, defaultData(), true); }

bool holdsPresets(const std::string& text) {
    return !sectionBody(text, "UPB").empty() || !sectionBody(text, "FPB").empty();
}

bool holdsLibrary(const std::string& text) { return text.find(openTag("PLIB")) != std::string::npos; }

namespace {
std::string automaticDataPath() { return App::preferencesFolder() + "kcub.dat"; }
}  // namespace

std::string loadAutomaticDataFile() {
    g_startupNotice.clear();
    g_dataFile.forget();
    if (App::preferencesFolder().empty()) {
        loadBanks(std::string());
        return {};
    }
    const std::string path = automaticDataPath();
    const auto content = g_dataFile.read(path);
    bool bad = !content;
    bool loaded = false;
    try {
        if (content && !content->empty()) {
            for (const char* key : {"UPB", "FPB", "UPNB", "FPNB"})
                if (sectionBody(*content, key).empty()) bad = true;
        }
        loadBanks(content ? *content : std::string());
        loaded = true;
    } catch (const std::bad_alloc&) {
        // Memory ran out while the file was taken apart, which says nothing
        // of the file: as one not read for want of memory.
        g_dataFile.noteShortOfMemory(path);
        bad = true;
    }
    if (bad) {
        // Kept aside for the user; a file that was read stays in its place
        // until the banks read from it have been saved there. One not read
        // for want of memory stays as it is, and nothing writes over it.
        const auto aside = g_dataFile.keepDamagedAside();
        if (g_dataFile.shortOfMemory())
            g_startupNotice = Files::shortOfMemoryNotice("data file", path, "the presets come from the built-in data.");
        else if (aside)
            g_startupNotice = "The data file " + path + " could not be read. It was kept as " + *aside +
                              "; the presets it lacked come from the built-in data.";
        else
            g_startupNotice = "The data file " + path +
                              " could not be read. It is left as it is and will not be saved over.";
    }
    if (!loaded) {
        // The built-in data alone, in place of what a read that ran short
        // of memory left in the banks.
        try {
            loadBanks(std::string());
        } catch (const std::bad_alloc&) {
            // Not even that: the banks hold what they hold, and are not saved.
        }
    }
    return g_startupNotice;
}

bool saveAutomaticDataFile() {
    if (App::preferencesFolder().empty()) return false;
    const std::string path = automaticDataPath();
    return g_dataFile.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
        const std::string data = buildSection("", "UPB") + buildSection("", "FPB") + buildSection("", "UPNB") +
                                 buildSection("", "FPNB");
        return AtomicFile::saveSettings(path, data, &written, beforeReplacing);
    });
}

bool writeDataFile(const std::string& path) {
    std::string data = buildSection("", "UPB") + buildSection("", "FPB") + buildSection("", "UPNB") +
                       buildSection("", "FPNB") + buildSection("", "GLOB");
    if (AtomicFile::saveFile(path, data)) return true;
    StatusView::get()->setStatus("File not saved: " + path);
    return false;
}

void saveDataFileAs() {
    if (const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::SaveData)) writeDataFile(chosen.path);
}

void openDataFile() {
    if (const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::LoadData)) loadDataFile(chosen.path);
}

bool loadDataFile(const std::string& path) {
    auto content = Files::readFile(path);
    if (!content || !holdsPresets(*content)) {
        StatusView::get()->setStatus("File not loaded");
        StatusView::get()->showMessage(content ? "This file holds no Kuvo Cube presets and was not loaded:\n" + path
                                             : "This file could not be read and was not loaded:\n" + path);
        return false;
    }
    loadBanksWith(*content, defaultData(), false);
    if (!PresetListView::get()->showsLibraryCategory()) PresetListView::get()->showBank(Selection::shownPresetBank());
    StatusView::get()->setStatus(" Loaded: " + path);
    return true;
}

namespace {

// Files the library record at rec behind the items of its category; false
// when it has no place there.
bool fileRecord(const char* rec, ProgMaker& maker) {
    const int c = static_cast<uint8_t>(rec[kLibraryCategoryAt]);
    // Checked before a record is made, so that one without a place takes
    // nothing of the maker's block.
    if (c >= Library::kCategories || Library::isCategoryFull(c)) return false;
    PresetRef item = maker.make();
    item->Data.assign(rec, kPresetPackedLen);
    item->Name.assign(rec + kPresetPackedLen, kNameRecordLen);
    item->Category = c;
    return Library::fileRecord(std::move(item), c);
}

// Whether the record at rec names one of the 32 categories. One that does
// not is skipped; two in a row, in a section that does not end in its
// closing tag, are records out of step.
bool namesACategory(const char* rec) { return static_cast<uint8_t>(rec[kLibraryCategoryAt]) < Library::kCategories; }

// Whether the record at rec cannot be one the program wrote: packed preset
// data is 7-bit, and a name (blank-padded, maybe with Latin-1 letters) holds
// no control byte below 32. Only looked at where a section does not end in
// its closing tag: a whole section keeps every record it holds, whatever its
// bytes, as it always has.
bool looksForeign(const char* rec) {
    for (std::size_t i = 0; i < kPresetPackedLen; ++i)
        if (static_cast<uint8_t>(rec[i]) >= 0x80) return true;
    for (std::size_t i = kPresetPackedLen; i < kLibraryCategoryAt; ++i)
        if (static_cast<uint8_t>(rec[i]) < 0x20) return true;
    return false;
}

// Where the records of a section that does not end in its closing tag stop
// being the file's own. start is where its first record begins, end the
// record boundary where the walk from record to record stopped (the last
// whole record of the text, or the first of two in a row without a
// category). Reading stops at the first foreign record before end; a record
// without a category just before the stop is taken as the first one out of
// step (nothing after it shows it in step). A text-mode copy turns every LF
// into CR LF: where the bytes at the stop are CRs and then an LF and the
// record before ends in a CR, that CR took the place of its category byte
// (an LF), and that record stays out as well.
std::size_t inStepEnd(const std::string& text, std::size_t start, std::size_t end) {
    std::size_t stop = start;
    while (stop < end && !looksForeign(text.data() + stop)) stop += kLibraryRecordLen;
    if (stop > start && !namesACategory(text.data() + stop - kLibraryRecordLen)) stop -= kLibraryRecordLen;
    if (stop > start && text[stop - 1] == '\r') {
        std::size_t at = stop;
        while (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') stop -= kLibraryRecordLen;
    }
    return stop;
}

}  // namespace

LibraryReader::LibraryReader(Filing filing) : filing_(filing) {
    if (filing_ == Filing::AsRead) before_ = Library::categorySizes();
}

bool LibraryReader::place(const char* rec) {
    if (filing_ == Filing::AsRead) return fileRecord(rec, maker_);
    const int c = static_cast<uint8_t>(rec[kLibraryCategoryAt]);
    if (c >= Library::kCategories || heldSizes_[c] >= Library::kItemsPerCategory) return false;
    if (!held_) held_ = std::make_unique<Library::CategoryItems>();
    PresetRef& item = (*held_)[c][heldSizes_[c]++];
    item = maker_.make();
    item->Data.assign(rec, kPresetPackedLen);
    item->Name.assign(rec + kPresetPackedLen, kNameRecordLen);
    item->Category = c;
    return true;
}

int32_t LibraryReader::fileHeld() {
    if (!held_ || Library::takeOverCategories(held_, heldSizes_)) return skipped_;
    for (int c = 0; c < Library::kCategories; ++c)
        for (int32_t i = 0; i < heldSizes_[c]; ++i)
            if (!Library::fileRecord(std::move((*held_)[c][i]), c)) ++skipped_;
    held_.reset();
    heldSizes_.fill(0);
    return skipped_;
}

void LibraryReader::expect(std::size_t bytes) {
    if (filing_ == Filing::Holding)
        maker_.expect(std::min(bytes / kLibraryRecordLen, std::size_t(Library::kCategories) * Library::kItemsPerCategory));
}

std::size_t LibraryReader::take(std::string_view bytes, bool end) {
    static const std::string open = openTag("PLIB"), close = closeTag("PLIB");
    std::size_t used = 0;
    if (stage_ == Stage::Seeking) {
        const std::size_t at = bytes.find(open);
        if (at == std::string_view::npos) {
            // The tag may begin in the last bytes.
            return end ? bytes.size() : bytes.size() - std::min(bytes.size(), open.size() - 1);
        }
        used = at + open.size();
        stage_ = Stage::Records;
    }
    // At each record boundary: the closing tag ends the section, else a
    // whole record is filed, unless it is the second in a row without a
    // category: out of step, or skipped in a whole section, which only its
    // end tells; the whole text's reading sorts that out.
    while (stage_ == Stage::Records) {
        const std::string_view rest = bytes.substr(used);
        if (rest.starts_with(close)) {
            stage_ = Stage::Done;
        } else if (rest.size() >= kLibraryRecordLen) {
            const bool named = namesACategory(rest.data());
            if (!named && lastUnnamed_) {
                stage_ = Stage::OutOfStep;
                break;
            }
            lastUnnamed_ = !named;
            if (!place(rest.data())) ++skipped_;
            used += kLibraryRecordLen;
        } else {
            break;
        }
    }
    return end || stage_ != Stage::Records ? bytes.size() : used;
}

void LibraryReader::undo() {
    held_.reset();
    heldSizes_.fill(0);
    // What it filed stands behind what each category held before: taken
    // from the end, no item moves.
    for (int c = 0; c < Library::kCategories && filing_ == Filing::AsRead; ++c)
        for (int32_t n = Library::categorySizes()[c]; n > before_[c]; --n)
            Library::removeFromCategoryQuietly(n - 1, c);
    stage_ = Stage::Seeking;
    skipped_ = 0;
    lastUnnamed_ = false;
}

LibraryRead readLibrary(const std::string& text) {
    noteLibraryTextLoaded();
    LibraryRead read;
    const std::string open = openTag("PLIB"), close = closeTag("PLIB");
    const std::size_t openPos = text.find(open);
    if (openPos == std::string::npos) return read;
    read.holds = true;
    // From record boundary to record boundary: the closing tag counts only
    // where a record ends (tag text inside a name or data is part of it).
    const std::size_t start = openPos + open.size();
    std::size_t end = start;
    bool closed = false;
    for (;;) {
        if (text.compare(end, close.size(), close) == 0) {
            closed = true;
            break;
        }
        if (text.size() - end < kLibraryRecordLen) break;
        end += kLibraryRecordLen;
    }
    // A section that ends in its closing tag on a record boundary has its
    // records in step: each one without a place is skipped on its own, two
    // in a row too. One cut short gives its whole records up to where they
    // stop being the file's own: two in a row without a category, then
    // what inStepEnd finds before them.
    if (!closed) {
        for (std::size_t at = start + kLibraryRecordLen; at < end; at += kLibraryRecordLen)
            if (!namesACategory(text.data() + at) && !namesACategory(text.data() + at - kLibraryRecordLen)) {
                end = at - kLibraryRecordLen;
                break;
            }
        end = inStepEnd(text, start, end);
    }
    read.partial = !closed;
    const Library::CategorySizes before = Library::categorySizes();
    try {
        ProgMaker maker;
        for (std::size_t at = start; at < end; at += kLibraryRecordLen)
            if (!fileRecord(text.data() + at, maker)) ++read.skipped;
    } catch (const std::bad_alloc&) {
        // No memory for the records: what was filed goes again, taken from
        // each category's end, and the text counts as not read.
        for (int c = 0; c < Library::kCategories; ++c)
            for (int32_t n = Library::categorySizes()[c]; n > before[c]; --n)
                Library::removeFromCategoryQuietly(n - 1, c);
        return LibraryRead{.holds = true, .shortOfMemory = true};
    }
    return read;
}

int32_t loadLibraryText(const std::string& text) { return readLibrary(text).skipped; }

}  // namespace SectionFiles
