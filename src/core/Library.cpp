#include "core/Vorn_Lib_Module.h"

#include "core/A____A.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/Templates_Module.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Views.h"
#include "core/ZZZZZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include <unistd.h>

namespace Vorn_Lib_Module {

std::array<std::array<ProgRef, kItemsPerCategory>, kCategories> VORN_LIB;
std::array<int32_t, kCategories> LIB_SIZE{};

namespace {

// Set when a damaged automatic library file could not be moved aside: the
// save at quit must not write over it.
bool g_autoSaveBlocked = false;

bool validCat(int32_t cat) { return cat >= 0 && cat < kCategories; }

// Items of cat, held to the slots there are.
int32_t itemCount(int32_t cat) { return std::clamp(LIB_SIZE[cat], 0, kItemsPerCategory); }

// The one place that files an item: a 74-byte preset into a category with room.
bool fileItem(const ProgRef& item, int32_t cat) {
    if (!item || item->Data.size() != kPresetPackedLen) return false;
    if (!validCat(cat) || LIB_SIZE[cat] < 0 || CategoryFull(cat)) return false;
    auto copy = newProg();
    copy->Data = item->Data;
    copy->Name = item->Name;
    copy->Cat = cat;
    VORN_LIB[cat][LIB_SIZE[cat]++] = std::move(copy);
    return true;
}

// After an item of cat came or went: the whole category when it is shown,
// else only its count label.
void showChange(int32_t cat) {
    if (cat == A____A::Cur_Cat) {
        Libra_DisplayCat(cat);
    } else {
        LibraryView::get()->setCatNuText(cat, CountLabel(cat));
        Libra_Changed(cat);
    }
}

void removeItem(int32_t index, int32_t cat) {
    auto& items = VORN_LIB[cat];
    const int32_t last = itemCount(cat) - 1;
    for (int32_t i = index; i < last; ++i) items[i] = std::move(items[i + 1]);
    items[last].reset();
    LIB_SIZE[cat] = last;
}

std::string threeDigits(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(n));
    return text;
}

std::string categoryName(int32_t cat) {
    const std::string& name = A____A::CatLabel[static_cast<std::size_t>(cat)];
    return name.empty() ? std::to_string(cat) : name;
}

// Writes the library to path; false when the write failed.
bool writeLibrary(const std::string& path) { return ZZZZZ::Save_File(path, L_File_load::SetKuvoCubeData("", "PLIB")); }

void showLibrary() {
    Libra_DispNumsInCat();
    Libra_DisplayCat(A____A::Cur_Cat);
    Libra_Changed(-1);
}

}  // namespace

std::string NameStr(const std::string& s, int32_t n) {
    if (n <= 0) return {};
    std::string out = s;
    out.resize(static_cast<std::size_t>(n), ' ');
    return out;
}

// ---- The store ----

bool CategoryFull(int32_t cat) { return validCat(cat) && LIB_SIZE[cat] >= kItemsPerCategory; }

bool Libra_AddItem(const ProgRef& item, int32_t cat) {
    if (!fileItem(item, cat)) return false;
    showChange(cat);
    return true;
}

bool AddPresetToLibLg(const ProgRef& item, int32_t cat) { return fileItem(item, cat); }

void Libra_TellFull(int32_t cat, int32_t notAdded) {
    if (!validCat(cat) || notAdded <= 0) return;
    StatusView::get()->showMessage("The category " + categoryName(cat) + " is full (" +
                                   std::to_string(kItemsPerCategory) + " presets); " + std::to_string(notAdded) +
                                   " not added.");
}

void Libra_DeleteItem(int32_t index, int32_t cat) {
    if (!validCat(cat) || index < 0 || index >= itemCount(cat)) return;
    removeItem(index, cat);
    showChange(cat);
}

void Libra_DeleteItems(int32_t index, int32_t cat) {
    if (!validCat(cat) || index < 0 || index >= itemCount(cat)) return;
    removeItem(index, cat);
}

bool Libra_CheckYes() {
    for (int32_t n : LIB_SIZE)
        if (n > 0) return true;
    StatusView::get()->showMessage("Nothing in the Library!");
    return false;
}

bool DragProgram(const ProgRef& item) {
    if (!item) return false;
    int32_t& n = A____A::drag_prg_count;
    if (n < 0 || n >= kDragEntries) return false;
    auto copy = newProg();
    copy->Data = item->Data;
    copy->Name = item->Name;
    copy->Cat = item->Cat;
    A____A::Drag_Prg[static_cast<std::size_t>(n++)] = std::move(copy);
    return true;
}

void Libra_DisplayCat(int32_t cat) {
    if (!validCat(cat)) return;
    LibraryView* view = LibraryView::get();
    A____A::Cur_Cat = cat;
    for (int i = 0; i < kCategories; ++i) view->setCatNStyle(i, false, 12);
    view->setCatNStyle(cat, true, 13);
    view->setLbGridVisible(false);
    view->setCatArrTop(view->CatNTop(cat) + 4);
    view->clearLbGrid();
    const int32_t count = itemCount(cat);
    for (int32_t i = 0; i < count; ++i) {
        const ProgRef& item = VORN_LIB[cat][i];
        view->addLbGridRow(threeDigits(i + 1), item ? item->Name : std::string(), std::to_string(i));
    }
    view->setCatNuText(cat, CountLabel(cat));
    const int height = count * kRowHeight + kListExtra;
    if (height < kListMaxHeight)
        view->setLbGridHeight(height, false);
    else
        view->setLbGridHeight(kListMaxHeight, true);
    view->setLbGridVisible(true);
    Libra_Changed(cat);
}

void Libra_Changed(int32_t cat) {
    if (cat == -1 || validCat(cat)) PresetListView::get()->libraryCategoryChanged(cat);
}

void Libra_DispNumsInCat() {
    LibraryView* view = LibraryView::get();
    for (int c = 0; c < kCategories; ++c) view->setCatNuText(c, CountLabel(c));
}

std::string CountLabel(int32_t cat) {
    if (!validCat(cat) || LIB_SIZE[cat] <= 0) return "-";
    return "(" + std::to_string(LIB_SIZE[cat]) + ")";
}

// ---- Library files ----

std::string AutomaticLibraryPath() { return App::Pref_Path + "kcubplib.dat"; }

bool Save_VornLib(const std::string& path) {
    if (writeLibrary(path)) return true;
    StatusView::get()->setStatus("File not saved: " + path);
    return false;
}

bool Save_VornLib_As() {
    if (!VTQ_FileM_Module::ShowMeOpen(2)) return false;
    return Save_VornLib(Templates_Module::FILEMANFileName);
}

bool Libra_SaveLibrary() {
    if (!Libra_CheckYes()) return false;
    VTQ_FileM_Module::Set_FileDial(6, "");
    return Save_VornLib_As();
}

bool ReadLibraryInPieces(const std::string& path, int32_t& skipped) {
    // Opened as VTQ_FileM_Module::Read_File opens a file, without waiting;
    // only a regular file it would read is read here, anything else is left
    // to it.
    const VTQ_FileM_Module::ReadableFile file(path);
    if (file.fd < 0) return false;
    const int fd = file.fd;
    bool ok = true;
    L_File_load::LibraryReader reader;
    const auto piece = std::make_unique<char[]>(kLibraryReadPiece);
    std::size_t held = 0;  // bytes at its start that the reader has not used
    auto left = file.size;
    while (!reader.done()) {
        const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(kLibraryReadPiece - held, left));
        const ssize_t n = ::read(fd, piece.get() + held, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        held += static_cast<std::size_t>(n);
        left -= static_cast<std::uintmax_t>(n);
        const bool end = n == 0 || left == 0;
        const std::size_t used = reader.take(std::string_view(piece.get(), held), end);
        std::memmove(piece.get(), piece.get() + used, held - used);
        held -= used;
        if (end) break;
    }
    if (!ok || !reader.done()) {
        reader.undo();
        return false;
    }
    skipped = reader.skipped();
    L_File_load::PreloadLibDone = true;
    return true;
}

bool Load_VornLib_File(const std::string& path) {
    int32_t skipped = 0;
    if (!ReadLibraryInPieces(path, skipped)) {
        const auto content = VTQ_FileM_Module::Read_File(path);
        if (!content || !L_File_load::HoldsLibrary(*content)) {
            std::error_code ec;
            const bool unreadable = !content || !std::filesystem::exists(path, ec);
            StatusView::get()->setStatus("File not loaded");
            StatusView::get()->showMessage(unreadable
                                               ? "This file could not be read and was not loaded:\n" + path
                                               : "This file holds no Kuvo Cube library and was not loaded:\n" + path);
            return false;
        }
        skipped = L_File_load::PreloadLib(*content);
    }
    showLibrary();
    if (skipped > 0)
        StatusView::get()->showMessage(std::to_string(skipped) +
                                       " presets of this file were not loaded: their category does not exist or "
                                       "is full.\n" +
                                       path);
    return true;
}

void Load_VornLib_As() {
    if (VTQ_FileM_Module::ShowMeOpen(1)) Load_VornLib_File(Templates_Module::FILEMANFileName);
}

bool ReadAutomaticLibraryText(const std::string& text) {
    if (text.empty()) return false;
    const L_File_load::LibraryRead read = L_File_load::ReadLibrary(text);
    return !read.holds || read.partial || read.skipped > 0;
}

bool LoadAutomaticLibraryOnce() {
    if (L_File_load::PreloadLibDone || App::Pref_Path.empty()) return false;
    const std::string path = AutomaticLibraryPath();
    bool damaged = true;
    int32_t skipped = 0;
    if (ReadLibraryInPieces(path, skipped)) {
        damaged = skipped > 0;
    } else {
        const auto content = VTQ_FileM_Module::Read_File(path);
        if (content && content->empty()) return false;  // no file yet: no error
        if (content)
            damaged = ReadAutomaticLibraryText(*content);
        else
            L_File_load::PreloadLibDone = true;  // tried once this run
    }
    if (damaged) {
        const auto aside = VTQ_FileM_Module::KeepAside(path);
        g_autoSaveBlocked = !aside;
        StatusView::get()->showMessage(
            aside ? "The library file " + path + " could not be read in full. It was kept as " + *aside +
                        "; the library holds what could be read from it."
                  : "The library file " + path +
                        " could not be read in full. It is left as it is and will not be saved over; the library "
                        "holds what could be read from it.");
    }
    showLibrary();
    return true;
}

bool SaveAutomaticLibrary() {
    if (App::Pref_Path.empty()) return false;
    const std::string path = AutomaticLibraryPath();
    if (g_autoSaveBlocked) {
        // Left as it is; at quit the user hears that the library was not saved.
        if (App::isQuitting()) App::NoteNotSavedAtQuit(path);
        std::fprintf(stderr, "KuvoCubeSE: %s was not saved: the file there could not be read and was left as it is\n",
                     path.c_str());
        return false;
    }
    if (writeLibrary(path)) return true;
    std::fprintf(stderr, "KuvoCubeSE: could not write %s\n", path.c_str());
    return false;
}

void reset() {
    for (auto& cat : VORN_LIB)
        for (auto& item : cat) item.reset();
    LIB_SIZE.fill(0);
    g_autoSaveBlocked = false;
}

}  // namespace Vorn_Lib_Module
