// A stand-in for pthread_create that a test puts in front of a whole program
// (LD_PRELOAD), so that the program meets the system refusing it threads (a
// user near the limit of threads) from its first line on. Each item of
// KCUBE_TEST_REFUSED_THREAD_STARTS (separated by commas) names starts that
// fail with EAGAIN, as at the limit of threads: a number, the start of that
// number (counted from 1 in the order the process makes them), or any other
// word, every start made from inside a library whose file name holds it (as
// "libQt6DBus" names Qt's D-Bus module), wherever the program's order of
// starts puts it. Every other start goes on to the C library's (under
// AddressSanitizer, the sanitizer's own comes here first, and keeps its
// count of threads whatever this one answers).
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<unsigned> g_starts{0};

// Whether a library whose file name holds part made this call, seen on its
// call stack.
bool madeFrom(const std::string& part) {
    void* frames[64];
    const int depth = backtrace(frames, 64);
    for (int i = 1; i < depth; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) && info.dli_fname && std::strstr(info.dli_fname, part.c_str())) return true;
    }
    return false;
}

// Whether the start numbered `start` is refused.
bool refused(unsigned start) {
    const char* list = std::getenv("KCUBE_TEST_REFUSED_THREAD_STARTS");
    if (!list) return false;
    const std::string items(list);
    for (std::size_t from = 0; from < items.size();) {
        std::size_t to = items.find(',', from);
        if (to == std::string::npos) to = items.size();
        const std::string item = items.substr(from, to - from);
        from = to + 1;
        if (item.empty()) continue;
        if (std::isdigit(static_cast<unsigned char>(item[0]))) {
            if (std::strtoul(item.c_str(), nullptr, 10) == start) return true;
        } else if (madeFrom(item)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refused(g_starts.fetch_add(1) + 1)) return EAGAIN;
    return next(thread, attr, start, arg);
}
