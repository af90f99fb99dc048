// The program itself, short of memory: main is the program's own
// (src/app/main.cpp), and every C++ allocation goes through the tests'
// refusing allocator (tests/support/RefusedMemory.h), which refuses, from
// the program's first line on, allocations of KCUBE_TEST_REFUSE_MEMORY_FROM
// bytes or more; with KCUBE_TEST_REFUSE_MEMORY_AT_QUIT set, only while the
// program quits.
#include "RefusedMemory.h"
#include "core/App.h"

#include <cstdlib>
#include <string>

namespace {

bool whileQuitting() { return App::isQuitting(); }

// Set before main runs.
const bool g_refused = [] {
    const char* from = std::getenv("KCUBE_TEST_REFUSE_MEMORY_FROM");
    if (!from) return false;
    if (std::getenv("KCUBE_TEST_REFUSE_MEMORY_AT_QUIT")) refusedmemory::refuseOnlyWhile(whileQuitting);
    refusedmemory::refuseFrom(std::stoull(from));
    return true;
}();

}  // namespace
