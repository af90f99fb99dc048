// Templates_Module: the kinds, showing a kind's window, list editing and list
// display. The template files are in TemplateFiles.cpp.
#include "templates/Templates_ModuleQt.h"

#include "core/A____A.h"
#include "core/Records.h"
#include "core/Vorn_Lib_Module.h"
#include "templates/TemplateViews.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace Templates_Module {

// ---- The kinds ----

namespace {

constexpr int32_t kFxParams[] = {4, 5, 6, 7};
constexpr int32_t kAmpParams[] = {0, 1, 2, 3, 16};
constexpr int32_t kDlyParams[] = {8, 9, 10};
constexpr int32_t kRevParams[] = {20, 21, 22};
// Runs at compile time and gives 32 to 63, so step s (from 0) is parameter 32 + s.
constexpr auto kStepParams = [] {
    std::array<int32_t, 32> steps{};
    for (int32_t s = 0; s < 32; ++s) steps[static_cast<std::size_t>(s)] = 32 + s;
    return steps;
}();

constexpr int32_t lengthOf(std::span<const int32_t> params) { return static_cast<int32_t>(params.size()); }

// The initializers go by position, so a value must keep its place in the row. Lengths are taken
// from the parameter lists, so a list and its length cannot drift apart: kAmpParams gives 5.
// Numbers 5 to 8 have no row.
const TemplateKind kKinds[] = {
    {0, kFxParams, lengthOf(kFxParams), "TemplateFx", "Effect Templates", "FTMP", "kcubfx.dat", 100, 200, ""},
    {1, {}, static_cast<int32_t>(kDrumPackedLen), "TemplateS", "Drum Beat Templates", "", "", 101, 201,
     "Drum Beat Templates are kept in memory only"},
    {2, kAmpParams, lengthOf(kAmpParams), "TemplateAMP", "Amp Templates", "ATMP", "kcubamp.dat", 102, 202, ""},
    {3, kDlyParams, lengthOf(kDlyParams), "TemplateDly", "Delay Templates", "DTMP", "kcubdly.dat", 103, 203, ""},
    {4, kRevParams, lengthOf(kRevParams), "TemplateRv", "Reverb Templates", "RTMP", "kcubrev.dat", 104, 204, ""},
    {9, kStepParams, lengthOf(kStepParams), "TemplateD", "Step Templates", "", "", 109, 209,
     "Step Templates are kept in memory only"},
};

// Slots 0 to count - 1 of a kind hold its entries.
int32_t countOf(int32_t kind) { return std::clamp(A____A::TEMPPARCol[static_cast<std::size_t>(kind)], 0, kMaxTemplates); }

// Checks neither index: callers pass kind through FindKind and limit row first. The reference is
// to the stored text itself, so assigning or swapping it changes the store.
std::string& slot(int32_t kind, int32_t row) {
    return A____A::TEMPPAR[static_cast<std::size_t>(kind)][static_cast<std::size_t>(row)];
}

// A row that holds an entry of the kind.
bool holdsEntry(int32_t kind, int32_t row) { return row >= 0 && row < countOf(kind) && !slot(kind, row).empty(); }

// Column 0 of a row: its number from 1, at least three digits.
std::string rowNumber(int32_t row) {
    char text[16];
    // The width is a minimum: row 6 gives "007", row 999 gives "1000".
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(row) + 1);
    return text;
}

// Everything of an entry after its data part.
std::string namePart(const TemplateKind& k, const std::string& entry) {
    const auto dataLen = static_cast<std::size_t>(k.dataLen);
    // substr throws when its start lies past the end, so an entry shorter than the data part gives
    // an empty name instead.
    return entry.size() > dataLen ? entry.substr(dataLen) : std::string();
}

}  // namespace

// The pointer is into a static table and stays valid for the whole run. Callers test it for
// nullptr before they index the store with kind.
const TemplateKind* FindKind(int32_t kind) {
    for (const TemplateKind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

int32_t ValueMax(int32_t p) {
    switch (p) {
    case 0: return 39;    // amp model
    case 4: return 120;   // effect type
    case 5: return 114;   // speed
    case 6: return 198;   // depth
    case 8: return 118;   // delay time
    case 21: return 4;    // reverb time
    default: return 99;
    }
}

void InitKinds() {
    // Visits the gaps between kinds too, so a number without a row gets 0: index 2 becomes 5,
    // index 5 becomes 0.
    for (std::size_t kind = 0; kind < A____A::TPLLEN.size(); ++kind) {
        const TemplateKind* k = FindKind(static_cast<int32_t>(kind));
        A____A::TPLLEN[kind] = k ? k->dataLen : 0;
    }
}

// ---- Building, applying, showing ----

// Stand-ins until building and applying are built.
std::string CREATETempl(int32_t kind) {
    (void)kind;
    return {};
}

void SENDTempl(int32_t kind, const std::string& t) {
    (void)kind;
    (void)t;
}

void ADDDCURTempl(int32_t kind) { (void)kind; }

void SHOWTempl(int32_t kind) {
    if (FindKind(kind)) TemplateViews::get(kind)->show();
}

// ---- List editing ----

void BarMenu(int32_t kind, int32_t command, int32_t row) {
    // Only moving and deleting use row; they test it themselves, so -1 for no selection may be
    // passed on.
    switch (command) {
    case 0: LOADTemplAs(kind); break;
    case 1: SAVETemplAs(kind); break;
    case 2: CLEARTempl(kind); break;
    case 3: UPTempl(kind, row); break;
    case 4: DNTempl(kind, row); break;
    case 5: DELETETempl(kind, row); break;
    case 6: ADDDCURTempl(kind); break;
    default: break;
    }
}

void RENAMETempl(int32_t kind, int32_t row, const std::string& name) {
    const TemplateKind* k = FindKind(kind);
    if (!k || !holdsEntry(kind, row)) return;
    std::string& entry = slot(kind, row);
    // Keeps the data part and replaces all that follows: a delay entry keeps its first 3 bytes.
    entry = entry.substr(0, static_cast<std::size_t>(k->dataLen)) + Vorn_Lib_Module::NameStr(name, kNameLen);
    DISPLAYONETempl(kind, row);
}

void UPTempl(int32_t kind, int32_t row) {
    // Row 0 has nothing above it, so it is refused along with -1.
    if (!FindKind(kind) || row <= 0 || row >= countOf(kind)) return;
    std::swap(slot(kind, row - 1), slot(kind, row));
    DISPLAYONETempl(kind, row);
    DISPLAYONETempl(kind, row - 1);
    // The selection follows the moved entry.
    TemplateViews::get(kind)->selectRow(row - 1);
}

void DNTempl(int32_t kind, int32_t row) {
    // The last entry has nothing below it: of 5 entries, rows 0 to 3 can move. An empty list
    // refuses every row.
    if (!FindKind(kind) || row < 0 || row >= countOf(kind) - 1) return;
    std::swap(slot(kind, row), slot(kind, row + 1));
    DISPLAYONETempl(kind, row);
    DISPLAYONETempl(kind, row + 1);
    TemplateViews::get(kind)->selectRow(row + 1);
}

void DELETETempl(int32_t kind, int32_t row) {
    // An unknown kind counts as 0 entries, so the range test below refuses every row before the
    // store is touched.
    const int32_t count = FindKind(kind) ? countOf(kind) : 0;
    if (row < 0 || row >= count) return;
    // Closes the gap in order: with 4 entries and row 1, slots 2 and 3 move to 1 and 2, and slot 3
    // is then cleared. For the last row the loop does nothing and the clearing alone removes the
    // entry.
    for (int32_t i = row; i < count - 1; ++i) slot(kind, i) = std::move(slot(kind, i + 1));
    slot(kind, count - 1).clear();
    // Must precede the refill, which reads the count to know how many rows to add.
    A____A::TEMPPARCol[static_cast<std::size_t>(kind)] = count - 1;
    DISPLAYALLTempl(kind);
}

void CLEARTempl(int32_t kind) {
    if (!FindKind(kind)) return;
    // Clears every slot, including those past the count, so no old text remains behind the list's
    // end.
    for (std::string& entry : A____A::TEMPPAR[static_cast<std::size_t>(kind)]) entry.clear();
    A____A::TEMPPARCol[static_cast<std::size_t>(kind)] = 0;
    DISPLAYALLTempl(kind);
}

// ---- List display ----

void DISPLAYALLTempl(int32_t kind) {
    const TemplateKind* k = FindKind(kind);
    if (!k) return;
    TemplateView* list = TemplateViews::get(kind);
    // Starting from an empty list makes row i the one just added, which setCell relies on.
    list->removeAllRows();
    for (int32_t i = 0; i < countOf(kind); ++i) {
        list->addRow(rowNumber(i));
        list->setCell(i, 1, namePart(*k, slot(kind, i)));
    }
}

void DISPLAYONETempl(int32_t kind, int32_t row) {
    const TemplateKind* k = FindKind(kind);
    // The limit is the store's size, not the count, so an empty slot within the list shows a
    // number and an empty name.
    if (!k || row < 0 || row >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    if (row >= list->rowCount()) return;
    list->setCell(row, 0, rowNumber(row));
    list->setCell(row, 1, namePart(*k, slot(kind, row)));
}

void DISPLAYADDTempl(int32_t kind, int32_t index) {
    const TemplateKind* k = FindKind(kind);
    if (!k || index < 0 || index >= kMaxTemplates) return;
    TemplateView* list = TemplateViews::get(kind);
    // Appending only at the matching length keeps row and entry numbers equal: index 7 needs
    // exactly 7 rows. The slot must be filled before the call, but the count is not read here.
    if (list->rowCount() != index) return;
    list->addRow(rowNumber(index));
    list->setCell(index, 1, namePart(*k, slot(kind, index)));
}

}  // namespace Templates_Module
