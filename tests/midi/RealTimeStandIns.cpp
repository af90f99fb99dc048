// The stand-ins of RealTimeCalls.h. Each one counts its call when the thread
// is inside a watched process callback and hands the call on: the
// allocator's functions to the C library's own entries (__libc_malloc and
// its kin, which need no look-up that could allocate), every other one to the
// next definition of its name (dlsym(RTLD_NEXT), looked up at start-up,
// before any JACK thread runs).
//
// This file includes no header that declares the functions it stands in for
// (nor libjack's): their parameters are given here in the plain types they
// are on this platform (x86-64 and the like, LP64 Linux), and only their
// names matter to the linker.
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KCUBE_RT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KCUBE_RT_ASAN 1
#endif
#ifdef KCUBE_RT_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

#define KCUBE_RT_KINDS(X)                                                                                          \
    X(malloc) X(calloc) X(realloc) X(free) X(aligned_alloc) X(posix_memalign) X(memalign) X(pthread_mutex_lock)     \
    X(pthread_mutex_trylock) X(pthread_mutex_timedlock) X(pthread_rwlock_rdlock) X(pthread_rwlock_wrlock)           \
    X(pthread_cond_wait) X(pthread_cond_timedwait) X(pthread_cond_signal) X(pthread_cond_broadcast) X(sem_post)     \
    X(sem_wait) X(sem_timedwait) X(write) X(read) X(writev) X(readv) X(send) X(sendto) X(sendmsg) X(recv)          \
    X(recvfrom) X(recvmsg) X(poll) X(ppoll) X(select) X(epoll_wait) X(nanosleep) X(clock_nanosleep) X(usleep)      \
    X(sched_yield) X(syscall) X(eventfd_write)

#define KCUBE_RT_ENUM(name) k_##name,
enum Kind { KCUBE_RT_KINDS(KCUBE_RT_ENUM) kKinds };
#define KCUBE_RT_NAME(name) #name,
const char* const kNames[kKinds] = {KCUBE_RT_KINDS(KCUBE_RT_NAME)};

long g_counts[kKinds];
long g_cycles = 0;
// Set by the watched callback on its own thread for as long as it runs.
thread_local bool t_inside = false;

inline void note(Kind k) {
    if (t_inside) __atomic_fetch_add(&g_counts[k], 1, __ATOMIC_RELAXED);
}

// The watched clients' callbacks, in slots that are never freed (the JACK
// thread may still be in one as its client closes).
using Process = int (*)(unsigned int frames, void* arg);
struct Watched {
    Process callback;
    void* arg;
};
constexpr int kSlots = 4096;
Watched g_watched[kSlots];
int g_used = 0;
char g_prefix[256] = "";

int countedProcess(unsigned int frames, void* arg) {
    const Watched* w = static_cast<const Watched*>(arg);
    t_inside = true;
    const int rc = w->callback(frames, w->arg);
    t_inside = false;
    __atomic_fetch_add(&g_cycles, 1, __ATOMIC_RELAXED);
    return rc;
}

#ifdef KCUBE_RT_ASAN
void onAllocate(const volatile void*, std::size_t) { note(k_malloc); }
void onRelease(const volatile void*) { note(k_free); }
#endif

}  // namespace

extern "C" {

void kcube_rt_watch(const char* prefix) {
    std::strncpy(g_prefix, prefix, sizeof g_prefix - 1);
#ifdef KCUBE_RT_ASAN
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onRelease) != 0;
    (void)installed;
#endif
}
int kcube_rt_kinds() { return kKinds; }
const char* kcube_rt_name(int kind) { return kNames[kind]; }
long kcube_rt_count(int kind) { return __atomic_load_n(&g_counts[kind], __ATOMIC_RELAXED); }
long kcube_rt_cycles() { return __atomic_load_n(&g_cycles, __ATOMIC_RELAXED); }
void kcube_rt_clear() {
    for (long& c : g_counts) __atomic_store_n(&c, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&g_cycles, 0, __ATOMIC_RELAXED);
}

// libjack's: a watched client's callback is registered behind the counting one.
const char* jack_get_client_name(void* client);
int jack_set_process_callback(void* client, Process callback, void* arg) {
    static auto real = reinterpret_cast<int (*)(void*, Process, void*)>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
    const char* name = jack_get_client_name(client);
    if (g_prefix[0] && name && std::strncmp(name, g_prefix, std::strlen(g_prefix)) == 0) {
        const int slot = __atomic_fetch_add(&g_used, 1, __ATOMIC_RELAXED);
        if (slot < kSlots) {
            g_watched[slot] = {callback, arg};
            return real(client, &countedProcess, &g_watched[slot]);
        }
    }
    return real(client, callback, arg);
}

// A client that runs its own process thread: its cycle, from the return of
// jack_cycle_wait to the call of jack_cycle_signal, is watched as a callback
// is (what the thread does between cycles is outside the graph's time).
using ThreadRoutine = void* (*)(void*);
using SetThread = int (*)(void*, ThreadRoutine, void*);
using CycleWait = unsigned int (*)(void*);
using CycleSignal = void (*)(void*, int);
SetThread g_realSetThread = nullptr;
CycleWait g_realCycleWait = nullptr;
CycleSignal g_realCycleSignal = nullptr;
void* g_threadClients[kSlots];
int g_threadClientsUsed = 0;

bool threadWatched(void* client) {
    const int used = __atomic_load_n(&g_threadClientsUsed, __ATOMIC_ACQUIRE);
    for (int i = 0; i < used && i < kSlots; ++i)
        if (__atomic_load_n(&g_threadClients[i], __ATOMIC_ACQUIRE) == client) return true;
    return false;
}

int jack_set_process_thread(void* client, ThreadRoutine routine, void* arg) {
    const char* name = jack_get_client_name(client);
    if (g_prefix[0] && name && std::strncmp(name, g_prefix, std::strlen(g_prefix)) == 0) {
        const int slot = __atomic_fetch_add(&g_threadClientsUsed, 1, __ATOMIC_ACQ_REL);
        if (slot < kSlots) __atomic_store_n(&g_threadClients[slot], client, __ATOMIC_RELEASE);
    }
    return g_realSetThread(client, routine, arg);
}

unsigned int jack_cycle_wait(void* client) {
    const unsigned int frames = g_realCycleWait(client);
    if (threadWatched(client)) t_inside = true;
    return frames;
}

void jack_cycle_signal(void* client, int status) {
    if (t_inside) {
        t_inside = false;
        __atomic_fetch_add(&g_cycles, 1, __ATOMIC_RELAXED);
    }
    g_realCycleSignal(client, status);
}

#ifndef KCUBE_RT_ASAN
// The allocator: the C library's own entries behind it.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    note(k_malloc);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note(k_calloc);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note(k_realloc);
    return __libc_realloc(p, size);
}
void free(void* p) {
    note(k_free);
    __libc_free(p);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note(k_aligned_alloc);
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note(k_memalign);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** to, std::size_t alignment, std::size_t size) {
    note(k_posix_memalign);
    constexpr int kInvalid = 22, kNoMemory = 12;  // EINVAL, ENOMEM
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return kInvalid;
    void* p = __libc_memalign(alignment, size);
    if (!p) return kNoMemory;
    *to = p;
    return 0;
}
#endif

// The rest: counted, then handed to the next definition of the name. Every
// parameter is passed on as six machine words, which the calling convention
// of the platform makes right for each of these functions (none takes more).
using Word = long;
using Next = Word (*)(Word, Word, Word, Word, Word, Word);
#define KCUBE_RT_SLOT(name) Next g_next_##name = nullptr;
KCUBE_RT_KINDS(KCUBE_RT_SLOT)

#define KCUBE_RT_PASS(ret, name)                                                                       \
    ret name(Word a, Word b, Word c, Word d, Word e, Word f) {                                          \
        note(k_##name);                                                                                \
        if (!g_next_##name) g_next_##name = reinterpret_cast<Next>(dlsym(RTLD_NEXT, #name));           \
        return static_cast<ret>(g_next_##name(a, b, c, d, e, f));                                      \
    }
KCUBE_RT_PASS(int, pthread_mutex_lock)
KCUBE_RT_PASS(int, pthread_mutex_trylock)
KCUBE_RT_PASS(int, pthread_mutex_timedlock)
KCUBE_RT_PASS(int, pthread_rwlock_rdlock)
KCUBE_RT_PASS(int, pthread_rwlock_wrlock)
KCUBE_RT_PASS(int, pthread_cond_wait)
KCUBE_RT_PASS(int, pthread_cond_timedwait)
KCUBE_RT_PASS(int, pthread_cond_signal)
KCUBE_RT_PASS(int, pthread_cond_broadcast)
KCUBE_RT_PASS(int, sem_post)
KCUBE_RT_PASS(int, sem_wait)
KCUBE_RT_PASS(int, sem_timedwait)
KCUBE_RT_PASS(long, write)
KCUBE_RT_PASS(long, read)
KCUBE_RT_PASS(long, writev)
KCUBE_RT_PASS(long, readv)
KCUBE_RT_PASS(long, send)
KCUBE_RT_PASS(long, sendto)
KCUBE_RT_PASS(long, sendmsg)
KCUBE_RT_PASS(long, recv)
KCUBE_RT_PASS(long, recvfrom)
KCUBE_RT_PASS(long, recvmsg)
KCUBE_RT_PASS(int, poll)
KCUBE_RT_PASS(int, ppoll)
KCUBE_RT_PASS(int, select)
KCUBE_RT_PASS(int, epoll_wait)
KCUBE_RT_PASS(int, nanosleep)
KCUBE_RT_PASS(int, clock_nanosleep)
KCUBE_RT_PASS(int, usleep)
KCUBE_RT_PASS(int, sched_yield)
KCUBE_RT_PASS(int, eventfd_write)

// syscall takes the call's number and up to six words more, as many as that
// call has: six are passed on whatever it has, as the C library does.
long syscall(long number, ...) {
    note(k_syscall);
    va_list ap;
    va_start(ap, number);
    Word w[6];
    for (Word& x : w) x = va_arg(ap, Word);
    va_end(ap);
    if (!g_next_syscall) g_next_syscall = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "syscall"));
    using Call = Word (*)(Word, Word, Word, Word, Word, Word, Word);
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(g_next_syscall))(number, w[0], w[1], w[2], w[3], w[4], w[5]);
}

}  // extern "C"

namespace {
// Every next definition looked up at start-up, before any JACK thread runs:
// a look-up inside a watched callback would itself be counted.
[[maybe_unused]] const bool g_lookedUp = [] {
#define KCUBE_RT_LOOKUP(name) \
    if (!g_next_##name) g_next_##name = reinterpret_cast<Next>(dlsym(RTLD_NEXT, #name));
    KCUBE_RT_KINDS(KCUBE_RT_LOOKUP)
    g_realSetThread = reinterpret_cast<SetThread>(dlsym(RTLD_NEXT, "jack_set_process_thread"));
    g_realCycleWait = reinterpret_cast<CycleWait>(dlsym(RTLD_NEXT, "jack_cycle_wait"));
    g_realCycleSignal = reinterpret_cast<CycleSignal>(dlsym(RTLD_NEXT, "jack_cycle_signal"));
    return true;
}();
}  // namespace
