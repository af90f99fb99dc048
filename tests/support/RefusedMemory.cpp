/*
 * Replaces the global operator new and delete with malloc and free, and has each allocation ask
 * refused() first. The array and throwing forms end in the nothrow scalar new, so one check covers
 * them all. The settings are shared atomics, which any thread's allocations read.
 */
#include "RefusedMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made before main already find valid settings.
std::atomic<std::size_t> g_refuseFrom{SIZE_MAX};
std::atomic<std::size_t> g_bandFrom{0};
std::atomic<std::size_t> g_bandTo{0};
std::atomic<int> g_bandPasses{0};
std::atomic<bool (*)()> g_when{nullptr};

bool refused(std::size_t size) {
    if (size >= g_refuseFrom.load(std::memory_order_relaxed)) {
        bool (*when)() = g_when.load(std::memory_order_relaxed);
        return !when || when();
    }
    if (size >= g_bandFrom.load(std::memory_order_relaxed) && size < g_bandTo.load(std::memory_order_relaxed)) {
        bool (*when)() = g_when.load(std::memory_order_relaxed);
        // when() is asked first, so an allocation it exempts uses up no pass. With passes 2,
        // fetch_sub returns 2, 1, then 0: the third allocation is the first refused.
        return (!when || when()) && g_bandPasses.fetch_sub(1) <= 0;
    }
    return false;
}
}  // namespace

namespace refusedmemory {

void refuseFrom(std::size_t size) { g_refuseFrom.store(size); }

void refuseBand(std::size_t from, std::size_t to, int passes) {
    // An upper end of 0 empties the band until its start and passes are set.
    g_bandTo.store(0);
    g_bandFrom.store(from);
    g_bandPasses.store(passes);
    g_bandTo.store(to);
}

void refuseOnlyWhile(bool (*when)()) { g_when.store(when); }

// The condition set by refuseOnlyWhile stays for later refusals.
void giveBack() {
    g_refuseFrom.store(SIZE_MAX);
    g_bandTo.store(0);
}

}  // namespace refusedmemory

// Every form of new and delete that takes plain memory is replaced, so that
// what one allocates the other frees (a sanitizer's own nothrow new paired
// with this delete is a mismatch it reports).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (refused(size)) return nullptr;
    // malloc(0) may return null, which would look like a refusal.
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
