#include "core/Records.h"

#include <algorithm>
#include <system_error>

#include <sys/mman.h>

namespace {

// From this size on, memory is mapped whole and its pages made ahead.
constexpr std::size_t kLarge = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

std::size_t mappedSize(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

PresentMemory::PresentMemory(std::size_t bytes) : size_(bytes) {
    if (bytes < kLarge) {
        at_ = ::operator new(bytes);
        writable_ = bytes;
        return;
    }
    size_ = mappedSize(bytes);
    at_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at_ == MAP_FAILED) throw std::bad_alloc();
    // Pages of 2 MiB where the system has them: fewer faults while the
    // pages are made, and far less for the system to free when the process
    // ends (a quit with a large library).
    ::madvise(at_, size_, MADV_HUGEPAGE);
    mapped_ = true;
    chunks_ = (size_ + kChunk - 1) / kChunk;
    try {
        maker_ = std::thread([this] { makePages(); });
    } catch (const std::system_error&) {
        // Without a maker the writes make every page: every chunk is the
        // writer's.
        claimed_.store(chunks_);
        writable_ = size_;
    }
}

PresentMemory::~PresentMemory() {
    // The chunks not taken yet are left to nobody.
    claimed_.store(chunks_);
    settle();
    if (mapped_)
        ::munmap(at_, size_);
    else
        ::operator delete(at_);
}

void PresentMemory::settle() {
    if (maker_.joinable()) maker_.join();
}

void PresentMemory::makePages() {
    // A write to each page makes it: a fault takes the lock of the page's
    // own mapping, where MADV_POPULATE_WRITE holds the lock of the whole
    // address space, and every mmap or munmap of the other threads (the
    // window's libraries and images loading meanwhile) waits behind it.
    for (std::size_t k; (k = claimed_.fetch_add(1)) < chunks_;) {
        volatile char* chunk = static_cast<char*>(at_) + k * kChunk;
        const std::size_t end = std::min(kChunk, size_ - k * kChunk);
        for (std::size_t at = 0; at < end; at += kPage) chunk[at] = 0;
        made_.store(k + 1, std::memory_order_release);
        made_.notify_all();
    }
}

void PresentMemory::reachSlowly(std::size_t end) {
    const std::size_t last = (std::min(end, size_) - 1) / kChunk;
    // The chunks up to last that the maker has not taken are the writer's
    // from now on: its writes make their pages.
    std::size_t taken = claimed_.load();
    while (taken <= last && !claimed_.compare_exchange_weak(taken, last + 1)) {
    }
    // Every chunk from where the writer may not write yet up to those it
    // took now is the maker's (the writer's own lie below), and the maker
    // may still be in the last of them: the writer sleeps until the maker is
    // done with it. Where there are none, it waits for nothing: the maker,
    // past the writer's own chunks, may take no chunk again.
    const std::size_t theirs = std::min(taken, last + 1);
    if (theirs > writable_ / kChunk)
        for (std::size_t made; (made = made_.load(std::memory_order_acquire)) < theirs;)
            made_.wait(made, std::memory_order_acquire);
    writable_ = std::min(size_, (last + 1) * kChunk);
}
