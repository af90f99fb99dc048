#include "core/Library.h"

#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/CategoryNames.h"
#include "core/Files.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/Threads.h"
#include "core/Views.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace Library {

namespace {

// The store: the items of each category, and how many each holds. Made at
// its first use, or taken over whole from a library file's read while it
// holds nothing (takeOverCategories), and never destroyed: at the process's
// end its records (160,000 of them in a full library) go with the process's
// memory instead of one by one after every file has been written. Empty it
// (emptyCategories, reset) to let them go before then; the store stays
// reachable, so a leak check does not count them.
CategoryItems*& storeHeld() {
    static CategoryItems* store = nullptr;
    return store;
}
CategoryItems& theStore() {
    CategoryItems*& store = storeHeld();
    if (!store) store = new CategoryItems;
    return *store;
}
CategorySizes g_categorySizes{};

// The automatic library file as this run read and wrote it, and where a
// damaged one was kept aside.
Files::AutomaticFile g_autoFile;
// Set when this run found the automatic library file damaged (and kept it
// aside, or could not): the quit must write the library that holds what was
// read, whichever window read it. Any write of the file clears it.
bool g_autoSaveOwed = false;

bool validCategory(int32_t cat) { return cat >= 0 && cat < kCategories; }

// Items of cat, held to the slots there are.
int32_t itemCount(int32_t cat) { return std::clamp(g_categorySizes[cat], 0, kItemsPerCategory); }

// Whether category cat takes one more item.
bool hasRoom(int32_t cat) { return validCategory(cat) && g_categorySizes[cat] >= 0 && !isCategoryFull(cat); }

// The one place that puts a record into the store.
void append(PresetRef record, int32_t cat) { theStore()[cat][g_categorySizes[cat]++] = std::move(record); }

// Files a copy of a 74-byte preset into a category with room.
bool fileItem(const PresetRef& item, int32_t cat) {
    if (!item || item->Data.size() != kPresetPackedLen) return false;
    if (!hasRoom(cat)) return false;
    auto copy = newPresetRecord();
    copy->Data = item->Data;
    copy->Name = item->Name;
    copy->Category = cat;
    append(std::move(copy), cat);
    return true;
}

// After an item of cat came or went: the whole category when it is shown,
// else only its count label.
void showChange(int32_t cat) {
    if (cat == Selection::currentCategory()) {
        showCategory(cat);
    } else {
        LibraryView::get()->showCategoryCount(cat, countLabel(cat));
        tellCategoryChanged(cat);
    }
}

void removeItem(int32_t index, int32_t cat) {
    auto& items = theStore()[cat];
    const int32_t last = itemCount(cat) - 1;
    for (int32_t i = index; i < last; ++i) items[i] = std::move(items[i + 1]);
    items[last].reset();
    g_categorySizes[cat] = last;
}

std::string categoryName(int32_t cat) {
    const std::string& name = CategoryNames::names()[static_cast<std::size_t>(cat)];
    return name.empty() ? std::to_string(cat) : name;
}

// Writes the library to path; false when the write failed.
bool writeLibrary(const std::string& path, Files::FileState* written = nullptr,
                  const Files::BeforeReplacing& beforeReplacing = {}) {
    return AtomicFile::saveFileInBlocks(
        path, [](AtomicFile::BlockSink& out) { SectionFiles::writeSection("PLIB", out); }, written, beforeReplacing);
}

void showLibrary() {
    showCategoryCounts();
    showCategory(Selection::currentCategory());
    tellCategoryChanged(-1);
}

// Items held in all categories together: what a read filed is the
// difference before and after it.
int32_t heldItems() {
    int32_t held = 0;
    for (int32_t c = 0; c < kCategories; ++c) held += itemCount(c);
    return held;
}

// "1 preset", "426 presets".
std::string presetCount(int32_t n) { return std::to_string(n) + (n == 1 ? " preset" : " presets"); }

// What is told of skipped records of a library file (skipped above 0).
std::string notLoadedNotice(int32_t skipped) {
    return presetCount(skipped) + (skipped == 1 ? " of this file was not loaded: its category does not exist or is full."
                                                : " of this file were not loaded: their category does not exist or is full.");
}

}  // namespace

std::string paddedName(const std::string& s, int32_t n) {
    if (n <= 0) return {};
    std::string out = s;
    out.resize(static_cast<std::size_t>(n), ' ');
    return out;
}

// ---- The store ----

const CategoryItems& categoryItems() { return theStore(); }
const CategorySizes& categorySizes() { return g_categorySizes; }

bool isCategoryFull(int32_t cat) { return validCategory(cat) && g_categorySizes[cat] >= kItemsPerCategory; }

bool takeOverCategories(std::unique_ptr<CategoryItems>& items, const CategorySizes& sizes) {
    if (!items) return false;
    for (int32_t c = 0; c < kCategories; ++c)
        if (g_categorySizes[c] != 0 || sizes[c] < 0 || sizes[c] > kItemsPerCategory) return false;
    // The store holds no record: the one it was goes.
    delete std::exchange(storeHeld(), items.release());
    g_categorySizes = sizes;
    return true;
}

bool fileRecord(PresetRef record, int32_t cat) {
    if (!record || !hasRoom(cat)) return false;
    append(std::move(record), cat);
    return true;
}

bool addToCategory(const PresetRef& item, int32_t cat) {
    if (!fileItem(item, cat)) return false;
    showChange(cat);
    return true;
}

bool addToCategoryQuietly(const PresetRef& item, int32_t cat) { return fileItem(item, cat); }

void tellCategoryFull(int32_t cat, int32_t notAdded) {
    if (!validCategory(cat) || notAdded <= 0) return;
    StatusView::get()->showMessage("The category " + categoryName(cat) + " is full (" +
                                   std::to_string(kItemsPerCategory) + " presets); " + std::to_string(notAdded) +
                                   " not added.");
}

void removeFromCategory(int32_t index, int32_t cat) {
    if (!validCategory(cat) || index < 0 || index >= itemCount(cat)) return;
    removeItem(index, cat);
    showChange(cat);
}

void removeFromCategoryQuietly(int32_t index, int32_t cat) {
    if (!validCategory(cat) || index < 0 || index >= itemCount(cat)) return;
    removeItem(index, cat);
}

void updateItem(int32_t cat, int32_t index, std::string_view data, std::string_view name) {
    if (!validCategory(cat) || index < 0 || index >= itemCount(cat)) return;
    const PresetRef& item = theStore()[cat][index];
    if (!item) return;
    item->Data = data;
    item->Name = name;
}

void emptyCategories() {
    // No place behind a category's last item holds a record.
    for (int32_t c = 0; c < kCategories; ++c)
        std::fill_n(theStore()[c].begin(), itemCount(c), nullptr);
    g_categorySizes.fill(0);
}

bool checkNotEmpty() {
    for (int32_t n : g_categorySizes)
        if (n > 0) return true;
    StatusView::get()->showMessage("Nothing in the Library!");
    return false;
}

void showCategory(int32_t cat) {
    if (!validCategory(cat)) return;
    LibraryView* view = LibraryView::get();
    Selection::selectCategory(cat);
    for (int i = 0; i < kCategories; ++i) view->setCategoryNameStyle(i, false, 12);
    view->setCategoryNameStyle(cat, true, 13);
    view->setItemListVisible(false);
    view->setCategoryMarkerTop(view->categoryNameTop(cat) + 4);
    view->clearItemList();
    const int32_t count = itemCount(cat);
    view->addItemListRows(theStore()[cat].data(), count);
    view->showCategoryCount(cat, countLabel(cat));
    const int height = count * kRowHeight + kListExtra;
    if (height < kListMaxHeight)
        view->setItemListHeight(height, false);
    else
        view->setItemListHeight(kListMaxHeight, true);
    view->setItemListVisible(true);
    tellCategoryChanged(cat);
}

void tellCategoryChanged(int32_t cat) {
    if (cat == -1 || validCategory(cat)) PresetListView::get()->libraryCategoryChanged(cat);
}

void showCategoryCounts() {
    LibraryView* view = LibraryView::get();
    for (int c = 0; c < kCategories; ++c) view->showCategoryCount(c, countLabel(c));
}

std::string countLabel(int32_t cat) {
    if (!validCategory(cat) || g_categorySizes[cat] <= 0) return "-";
    return "(" + std::to_string(g_categorySizes[cat]) + ")";
}

// ---- Library files ----

std::string automaticLibraryPath() { return App::preferencesFolder() + "kcubplib.dat"; }

bool saveLibraryTo(const std::string& path) {
    if (writeLibrary(path)) return true;
    StatusView::get()->setStatus("File not saved: " + path);
    return false;
}

bool saveLibraryAs() {
    const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::SaveLibrary);
    return chosen && saveLibraryTo(chosen.path);
}

bool saveLibrary() {
    if (!checkNotEmpty()) return false;
    return saveLibraryAs();
}

namespace {

// What a read of a library file in pieces found: the records, held by its
// reader apart from the store; whether the file held a whole section, or
// the read ran short of memory; what the file held (when asked for).
struct PieceRead {
    bool whole = false;
    bool shortOfMemory = false;
    SectionFiles::LibraryReader reader{SectionFiles::LibraryReader::Filing::Holding};
    Files::FileState seen;
};

// The pieces between the thread that reads them from the file and the one
// that parses them: a ring of kSlots slots, each with room before its bytes
// for the few bytes of the last piece that the reader did not use yet.
class PieceRing {
public:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kRoom = 128;  // more than a record's length
    static_assert(kRoom > SectionFiles::kLibraryRecordLen && kRoom > SectionFiles::kTagLen);

    // The bytes of piece k's slot (kLibraryReadPiece of them).
    char* bytes(std::size_t k) { return slots_.get() + (k % kSlots) * (kRoom + kLibraryReadPiece) + kRoom; }

    // The reading side: waits for a free slot; false once no more pieces
    // are wanted.
    bool awaitFreeSlot() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || produced_ - released_ < kSlots; });
        return !stopped_;
    }
    // Piece produced() holds n bytes; last: none follow.
    void put(std::size_t n, bool last) {
        {
            const std::lock_guard lock(mutex_);
            lengths_[produced_ % kSlots] = n;
            last_ = last_ || last;
            ++produced_;
        }
        changed_.notify_all();
    }
    std::size_t produced() {
        const std::lock_guard lock(mutex_);
        return produced_;
    }
    // No piece follows: a read failed.
    void fail() {
        {
            const std::lock_guard lock(mutex_);
            failed_ = true;
        }
        changed_.notify_all();
    }

    // The parsing side: waits for piece k; its length and whether it is the
    // last, or nothing when a read failed.
    std::optional<std::pair<std::size_t, bool>> await(std::size_t k) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || produced_ > k; });
        if (failed_) return std::nullopt;
        return std::pair(lengths_[k % kSlots], last_ && produced_ == k + 1);
    }
    // Piece k's slot is free again.
    void release() {
        {
            const std::lock_guard lock(mutex_);
            ++released_;
        }
        changed_.notify_all();
    }
    // No more pieces are wanted.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::unique_ptr<char[]> slots_ = std::make_unique_for_overwrite<char[]>(kSlots * (kRoom + kLibraryReadPiece));
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::size_t, kSlots> lengths_{};
    std::size_t produced_ = 0, released_ = 0;
    bool last_ = false, failed_ = false, stopped_ = false;
};

// Reads the library file at path in pieces of kLibraryReadPiece bytes, never
// holding it whole: a thread of its own reads them (and takes their digest)
// while this one parses them into the reader, which holds what it parses:
// nothing here touches the store, so that this may run on any thread. Where
// no thread can be started, this one reads each piece before it parses it.
// withState: the whole file is read, and what it held noted (seen). Memory
// that runs out on the way ends the read as a read that failed.
PieceRead readPieces(const std::string& path, bool withState) {
    PieceRead out;
    // Opened as Files::readFile opens a file, without waiting;
    // only a regular file it would read is read here, anything else is left
    // to it.
    const Files::ReadableFile file(path, withState);
    if (file.fd < 0) return out;
    Files::Digest digest;
    std::uintmax_t bytesRead = 0;
    bool ok = true;
    try {
        out.reader.expect(static_cast<std::size_t>(file.size));
        PieceRing ring;
        // For the bytes that follow the section, read only for what the file holds.
        const std::unique_ptr<char[]> rest =
            withState ? std::make_unique_for_overwrite<char[]>(kLibraryReadPiece) : nullptr;
        const int fd = file.fd;
        // Read until the read of the section is over; what remains of the
        // file then counts for what it holds.
        auto readInto = [&](char* at, std::size_t want) {
            for (;;) {
                const ssize_t n = ::read(fd, at, want);
                if (n < 0 && errno == EINTR) continue;
                if (n >= 0) {
                    digest.add(std::string_view(at, static_cast<std::size_t>(n)));
                    bytesRead += static_cast<std::uintmax_t>(n);
                }
                return n;
            }
        };
        auto left = file.size;
        // Reads the next piece into its slot; false once no piece follows.
        auto readPiece = [&] {
            const std::size_t k = ring.produced();
            const ssize_t n =
                readInto(ring.bytes(k), static_cast<std::size_t>(std::min<std::uintmax_t>(kLibraryReadPiece, left)));
            if (n < 0) {
                ok = false;
                ring.fail();
                return false;
            }
            left -= static_cast<std::uintmax_t>(n);
            const bool end = n == 0 || left == 0;
            ring.put(static_cast<std::size_t>(n), end);
            return !end;
        };
        auto readRest = [&] {
            if (!withState) return;
            for (;;) {
                const ssize_t n = readInto(rest.get(), kLibraryReadPiece);
                if (n <= 0) {
                    ok = ok && n == 0;
                    return;
                }
            }
        };
        std::thread reading;
        try {
            reading = std::thread([&] {
                while (ring.awaitFreeSlot() && readPiece()) {
                }
                if (ok) readRest();
            });
        } catch (const std::system_error&) {
            // No thread to be had: the pieces are read here.
        }
        // The reader is done, and gone, before anything here goes, also when
        // the parse ends in an exception.
        const struct Done {
            PieceRing& ring;
            std::thread& reading;
            ~Done() {
                ring.stop();
                if (reading.joinable()) reading.join();
            }
        } done{ring, reading};
        const bool alone = !reading.joinable();
        bool more = true;  // pieces follow, for the read here
        // The bytes of the last piece that the reader did not use go in front
        // of the next piece, into the room its slot keeps there.
        char unused[PieceRing::kRoom];
        std::size_t unusedSize = 0;
        for (std::size_t k = 0; !out.reader.done() && !out.reader.outOfStep(); ++k) {
            if (alone && more) more = readPiece();
            const auto piece = ring.await(k);
            if (!piece) break;
            const auto [n, end] = *piece;
            char* at = ring.bytes(k) - unusedSize;
            std::memcpy(at, unused, unusedSize);
            const std::string_view bytes(at, unusedSize + n);
            const std::size_t used = out.reader.take(bytes, end);
            unusedSize = bytes.size() - used;
            std::memcpy(unused, at + used, unusedSize);
            ring.release();
            if (end) break;
        }
        // What follows, which the parse did not need.
        if (alone && ok) readRest();
    } catch (const std::bad_alloc&) {
        // No memory for the records or the pieces: a read that failed.
        ok = false;
        out.shortOfMemory = true;
    }
    out.reader.settle();
    out.whole = ok && out.reader.done();
    if (!out.whole) {
        out.reader.undo();
        return out;
    }
    if (withState) out.seen = Files::stateOf(file, digest, bytesRead);
    return out;
}

// Files what a read in pieces found into the store (see readLibraryInPieces).
bool fileWhatWasRead(PieceRead&& read, int32_t& skipped, Files::FileState* seen) {
    if (!read.whole) return false;
    skipped = read.reader.fileHeld();
    if (seen) *seen = read.seen;
    SectionFiles::noteLibraryTextLoaded();
    return true;
}

// The automatic library file's read started ahead (startAutomaticLibraryRead):
// the file it reads, and what it found once done.
struct ReadAhead {
    std::string path;
    std::future<PieceRead> found;
    std::unique_ptr<ThreadElsewhere> reading;  // joined before found goes
};
std::optional<ReadAhead> g_readAhead;

// What the read started ahead of path found; nothing when none was started
// for it (one started for another file is let go).
std::optional<PieceRead> takeReadAhead(const std::string& path) {
    if (!g_readAhead) return std::nullopt;
    ReadAhead ahead = std::move(*g_readAhead);
    g_readAhead.reset();
    PieceRead read = ahead.found.get();
    if (ahead.path != path) return std::nullopt;
    return read;
}

}  // namespace

bool readLibraryInPieces(const std::string& path, int32_t& skipped, Files::FileState* seen) {
    return fileWhatWasRead(readPieces(path, seen != nullptr), skipped, seen);
}

bool loadLibraryFile(const std::string& path) {
    const int32_t heldBefore = heldItems();
    int32_t skipped = 0;
    bool partial = false;
    if (!readLibraryInPieces(path, skipped)) {
        bool shortOfMemory = false;
        const auto content = Files::readFile(path, shortOfMemory);
        SectionFiles::LibraryRead read;
        if (content && SectionFiles::holdsLibrary(*content)) {
            // A damaged section gives every whole record before the damage.
            read = SectionFiles::readLibrary(*content);
            shortOfMemory = read.shortOfMemory;
        }
        if (shortOfMemory) {
            // Nothing of it was filed; the file may be sound.
            StatusView::get()->setStatus("File not loaded");
            StatusView::get()->showMessage("There was not enough memory to read this file; it was not loaded:\n" + path);
            return false;
        }
        if (!content || !SectionFiles::holdsLibrary(*content)) {
            std::error_code ec;
            const bool unreadable = !content || !std::filesystem::exists(path, ec);
            StatusView::get()->setStatus("File not loaded");
            StatusView::get()->showMessage(unreadable
                                               ? "This file could not be read and was not loaded:\n" + path
                                               : "This file holds no Kuvo Cube library and was not loaded:\n" + path);
            return false;
        }
        skipped = read.skipped;
        partial = read.partial;
    }
    showLibrary();
    std::string notice;
    if (partial)
        notice = "This file could not be read in full; what could be read from it was loaded: " +
                 presetCount(heldItems() - heldBefore) + ".";
    if (skipped > 0) notice += (notice.empty() ? "" : " ") + notLoadedNotice(skipped);
    if (!notice.empty()) StatusView::get()->showMessage(notice + "\n" + path);
    return true;
}

void openLibraryFile() {
    if (const Files::DialogChoice chosen = Files::showFileDialog(Files::FileDialog::LoadLibrary)) loadLibraryFile(chosen.path);
}

bool readAutomaticLibraryText(const std::string& text) {
    if (text.empty()) return false;
    const SectionFiles::LibraryRead read = SectionFiles::readLibrary(text);
    return !read.holds || read.partial || read.skipped > 0;
}

bool loadAutomaticLibraryOnce() {
    if (SectionFiles::libraryTextLoaded() || App::preferencesFolder().empty()) {
        g_readAhead.reset();  // what it found is not wanted
        return false;
    }
    const std::string path = automaticLibraryPath();
    const int32_t heldBefore = heldItems();
    // Not a whole library section (none at all, cut short, out of step, or
    // a file that cannot be read); records without a place are told apart.
    bool readInPart = true;
    int32_t skipped = 0;
    Files::FileState seen;
    std::optional<PieceRead> read = takeReadAhead(path);
    if (!read) read = readPieces(path, true);
    if (fileWhatWasRead(std::move(*read), skipped, &seen)) {
        readInPart = false;
        g_autoFile.noteRead(path, seen);
    } else {
        const auto content = g_autoFile.read(path);
        if (content && content->empty()) return false;  // no file yet: no error
        if (content) {
            const SectionFiles::LibraryRead read = SectionFiles::readLibrary(*content);
            if (read.shortOfMemory) g_autoFile.noteShortOfMemory(path);
            readInPart = !read.holds || read.partial;
            skipped = read.skipped;
        }
        SectionFiles::noteLibraryTextLoaded();  // tried once this run
    }
    if (g_autoFile.shortOfMemory()) {
        // The file was not read, which says nothing of the file: it stays
        // as it is, where the next start reads it, and nothing writes over
        // it in this run (saveAutomaticLibrary). Told in a plain text of a
        // few hundred bytes, which takes no memory to speak of.
        StatusView::get()->showMessage(
            "There was not enough memory to read the library file " + path +
            ". It is left as it is and will not be saved over in this run, so that none of its presets are lost; "
            "the library shows none of them, and presets put into the library in this run are not saved. Close "
            "other programs, then quit KuvoCubeSE and start it again to have the library read.");
        showLibrary();
        return true;
    }
    if (readInPart || skipped > 0) {
        // Kept aside with every record it holds, those not read included; a
        // file that was read stays in its place until the library that holds
        // what was read from it has been saved there.
        const auto aside = g_autoFile.keepDamagedAside();
        g_autoSaveOwed = true;
        std::string notice = "The library file " + path;
        if (readInPart) {
            const std::string whatTheLibraryHolds =
                "the library holds what could be read from it: " + presetCount(heldItems() - heldBefore) + ".";
            notice += aside ? " could not be read in full. It was kept as " + *aside + "; " + whatTheLibraryHolds
                            : " could not be read in full. It is left as it is and will not be saved over; " +
                                  whatTheLibraryHolds;
        } else {
            notice += aside ? " was kept as " + *aside + "." : " is left as it is and will not be saved over.";
        }
        if (skipped > 0) notice += " " + notLoadedNotice(skipped);
        StatusView::get()->showMessage(notice);
    }
    showLibrary();
    return true;
}

void startAutomaticLibraryRead() {
    if (g_readAhead || SectionFiles::libraryTextLoaded() || App::preferencesFolder().empty()) return;
    std::string path = automaticLibraryPath();
    auto task = std::make_shared<std::packaged_task<PieceRead()>>([path] { return readPieces(path, true); });
    std::future<PieceRead> found = task->get_future();
    auto reading = std::make_unique<ThreadElsewhere>([task] { (*task)(); });
    g_readAhead = ReadAhead{std::move(path), std::move(found), std::move(reading)};
}

bool saveAutomaticLibrary() {
    if (App::preferencesFolder().empty()) return false;
    g_autoSaveOwed = false;
    const std::string path = automaticLibraryPath();
    if (g_autoFile.refused() && g_autoFile.shortOfMemory()) {
        // Not read for want of memory: it stays as it is. Only presets put
        // into the library in this run are lost by that, and told at quit.
        std::fprintf(stderr, "KuvoCubeSE: %s was not saved: it could not be read for want of memory and was left as it is\n",
                     path.c_str());
        if (heldItems() > 0 && App::isQuitting()) App::noteNotSavedAtQuit(path);
        return false;
    }
    if (g_autoFile.refused()) {
        // Left as it is; at quit the user hears that the library was not saved.
        if (App::isQuitting()) App::noteNotSavedAtQuit(path);
        std::fprintf(stderr, "KuvoCubeSE: %s was not saved: the file there could not be read and was left as it is\n",
                     path.c_str());
        return false;
    }
    if (g_autoFile.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& beforeReplacing) {
            return writeLibrary(path, &written, beforeReplacing);
        }))
        return true;
    std::fprintf(stderr, "KuvoCubeSE: could not write %s\n", path.c_str());
    return false;
}

bool saveAutomaticLibraryIfOwed() { return g_autoSaveOwed && saveAutomaticLibrary(); }

void reset() {
    g_readAhead.reset();
    emptyCategories();
    g_autoFile.forget();
    g_autoSaveOwed = false;
}

}  // namespace Library
