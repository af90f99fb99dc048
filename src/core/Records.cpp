#include "core/Records.h"

#include <thread>
#include <vector>

#include <sys/mman.h>

namespace {

// From this size on, memory is mapped whole and made present at once.
constexpr std::size_t kLarge = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;
// The threads that make its pages, the caller's among them: a page costs
// the system far more to make than to fill, and they make them side by side.
constexpr std::size_t kPageMakers = 3;

std::size_t mappedSize(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

void* presentMemory(std::size_t bytes) {
    if (bytes < kLarge) return ::operator new(bytes);
    const std::size_t size = mappedSize(bytes);
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
    // Where the system cannot, the pages come as the records are written.
    const std::size_t part = size / kPageMakers / kPage * kPage;
    auto makePages = [at, part, size](std::size_t i) {
        const std::size_t from = i * part;
        ::madvise(static_cast<char*>(at) + from, i + 1 == kPageMakers ? size - from : part, MADV_POPULATE_WRITE);
    };
    std::vector<std::thread> makers;
    for (std::size_t i = 1; i < kPageMakers; ++i) makers.emplace_back(makePages, i);
    makePages(0);
    for (std::thread& t : makers) t.join();
#endif
    return at;
}

void releasePresentMemory(void* at, std::size_t bytes) {
    if (bytes < kLarge) return ::operator delete(at);
    ::munmap(at, mappedSize(bytes));
}
