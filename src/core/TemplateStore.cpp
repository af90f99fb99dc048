/*
 * Keeps a fixed table of strings, a count and a file path for each kind number. Every access goes
 * through numberOf, whose out-of-range result makes readers return empty values and writers do
 * nothing. Slots and counts are separate: storeEntry never changes the count, so a caller that
 * adds an entry must also call setEntryCount.
 */
#include "core/TemplateStore.h"

#include <algorithm>
#include <utility>

namespace TemplateStore {

namespace {

std::array<Entries, kKindNumbers> g_entries;
std::array<int32_t, kKindNumbers> g_counts{};
std::array<std::string, kKindNumbers> g_filePaths;

bool isSlot(int32_t row) { return row >= 0 && row < kMaxTemplates; }

}  // namespace

std::size_t numberOf(TemplateKind kind) {
    const auto n = static_cast<int32_t>(kind);
    // The enum can carry any int32_t: 12 or -1 gives kKindNumbers, while 5 to 8 pass because they
    // have tables.
    return n >= 0 && n < static_cast<int32_t>(kKindNumbers) ? static_cast<std::size_t>(n) : kKindNumbers;
}

const Entries& entries(TemplateKind kind) {
    // A static object, so that the returned reference stays valid after the call.
    static const Entries none;
    const std::size_t n = numberOf(kind);
    return n < kKindNumbers ? g_entries[n] : none;
}

int32_t entryCount(TemplateKind kind) {
    const std::size_t n = numberOf(kind);
    return n < kKindNumbers ? g_counts[n] : 0;
}

const std::string& filePath(TemplateKind kind) {
    static const std::string none;
    const std::size_t n = numberOf(kind);
    return n < kKindNumbers ? g_filePaths[n] : none;
}

void storeEntry(TemplateKind kind, int32_t row, std::string entry) {
    const std::size_t n = numberOf(kind);
    if (n < kKindNumbers && isSlot(row)) g_entries[n][static_cast<std::size_t>(row)] = std::move(entry);
}

void setEntryCount(TemplateKind kind, int32_t count) {
    const std::size_t n = numberOf(kind);
    if (n < kKindNumbers) g_counts[n] = std::clamp(count, 0, kMaxTemplates);
}

void swapEntries(TemplateKind kind, int32_t a, int32_t b) {
    const std::size_t n = numberOf(kind);
    if (n < kKindNumbers && isSlot(a) && isSlot(b))
        std::swap(g_entries[n][static_cast<std::size_t>(a)], g_entries[n][static_cast<std::size_t>(b)]);
}

void removeEntry(TemplateKind kind, int32_t row) {
    const std::size_t n = numberOf(kind);
    if (n >= kKindNumbers) return;
    const int32_t count = g_counts[n];
    if (row < 0 || row >= count) return;
    Entries& slots = g_entries[n];
    // With 4 entries and row 1, slots 2 and 3 move to 1 and 2, slot 3 is emptied and the count
    // becomes 3. For the last row the loop does nothing.
    for (int32_t i = row; i < count - 1; ++i) slots[static_cast<std::size_t>(i)] = std::move(slots[static_cast<std::size_t>(i + 1)]);
    // Needed because a moved-from string may still hold text.
    slots[static_cast<std::size_t>(count - 1)].clear();
    g_counts[n] = count - 1;
}

void clearEntries(TemplateKind kind) {
    const std::size_t n = numberOf(kind);
    if (n >= kKindNumbers) return;
    for (std::string& entry : g_entries[n]) entry.clear();
    g_counts[n] = 0;
}

void rememberFilePath(TemplateKind kind, std::string path) {
    const std::size_t n = numberOf(kind);
    if (n < kKindNumbers) g_filePaths[n] = std::move(path);
}

void reset() {
    for (Entries& kind : g_entries)
        for (std::string& entry : kind) entry.clear();
    g_counts.fill(0);
    for (std::string& path : g_filePaths) path.clear();
}

}  // namespace TemplateStore
