// Memory that the system refuses, as where it runs short: a program that
// links RefusedMemory.cpp has every form of operator new and delete that
// takes plain memory replaced, so that, while told to, allocations of a size
// from refuseFrom's on are refused, and so are those of sizes in a band but
// for the first few of them: std::bad_alloc, or nullptr from the nothrow
// forms. Only C++ allocations are refused (Qt's own containers and pictures
// take theirs from malloc).
#pragma once
#include <cstddef>

namespace refusedmemory {

// Allocations of size bytes or more are refused.
void refuseFrom(std::size_t size);
// So are those from `from` up to below `to` bytes, but for the first
// `passes` of them.
void refuseBand(std::size_t from, std::size_t to, int passes);
// The refusals hold only while when() says so (nullptr: always). when is
// called inside every allocation: it must allocate nothing.
void refuseOnlyWhile(bool (*when)());
// Nothing is refused any more.
void giveBack();

}  // namespace refusedmemory
