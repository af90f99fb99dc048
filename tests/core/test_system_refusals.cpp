// The file code when the system refuses it something: a thread (a user near
// the limit of threads), memory, or the sync of a folder (a disk that reports
// an error); and a thread of the file code held where another waits for it.
// This program stands in for the system:
// - pthread_create is defined here, in place of the C library's, so that
//   every thread the program starts (std::thread's too) comes here first: it
//   refuses the starts it is told to refuse (EAGAIN, as at the limit of
//   threads), holds a start it is told to hold, and hands every other on;
// - operator new is replaced, so that it refuses allocations from a size on
//   while told to;
// - fsync goes through FailingFolderSync (tests/support), by --wrap=fsync.
// A case whose code could hang or end the process runs in a child process of
// its own, which the case waits for a bounded time.
#include "CoreTestSupport.h"
#include "FailingFolderSync.h"
#include "ResetAll.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/SectionFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- Thread starts ----

// Which starts from now on are refused: bit i for the i-th start counted
// since refuseStarts (only the first 32 can be told apart; all later ones
// go as the 32nd).
std::atomic<std::uint32_t> g_refused{0};
std::atomic<unsigned> g_starts{0};
// The next start is held until holdGate opens (futex word: 0 closed, 1 open).
std::atomic<bool> g_holdNext{false};
std::atomic<int> g_holdGate{1};

void refuseStarts(std::uint32_t which) {
    g_starts.store(0);
    g_refused.store(which);
}
constexpr std::uint32_t kEveryStart = ~std::uint32_t{0};

long futex(std::atomic<int>& word, int op, int value) {
    return ::syscall(SYS_futex, reinterpret_cast<int*>(&word), op, value, nullptr, nullptr, 0);
}

// Waits until word is not value (async-signal-safe).
void waitWhile(std::atomic<int>& word, int value) {
    while (word.load() == value) futex(word, FUTEX_WAIT, value);
}

void setAndWake(std::atomic<int>& word, int value) {
    word.store(value);
    futex(word, FUTEX_WAKE, INT_MAX);
}

struct HeldStart {
    void* (*start)(void*);
    void* arg;
};

void* startWhenTheGateOpens(void* held) {
    const HeldStart h = *static_cast<HeldStart*>(held);
    delete static_cast<HeldStart*>(held);
    waitWhile(g_holdGate, 0);
    return h.start(h.arg);
}

}  // namespace

// The start of a thread. Under AddressSanitizer the thread is handed to the
// sanitizer's own pthread_create, which must know every thread; elsewhere to
// the C library's.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));
extern "C" int ___interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = __interceptor_pthread_create    ? __interceptor_pthread_create
                               : ___interceptor_pthread_create ? ___interceptor_pthread_create
                                                               : reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const unsigned n = std::min(g_starts.fetch_add(1), 31u);
    if ((g_refused.load() >> n) & 1u) return EAGAIN;
    if (g_holdNext.exchange(false)) return next(thread, attr, startWhenTheGateOpens, new HeldStart{start, arg});
    return next(thread, attr, start, arg);
}

// ---- Memory ----

namespace {
// Allocations of this many bytes or more are refused.
std::atomic<std::size_t> g_refuseFrom{SIZE_MAX};
}  // namespace

// Every form of new and delete that takes plain memory is replaced, so that
// what one allocates the other frees (a sanitizer's own nothrow new paired
// with this delete is a mismatch it reports).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size >= g_refuseFrom.load(std::memory_order_relaxed)) return nullptr;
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

namespace {

using coretest::readAll;
using coretest::writeAll;
namespace fs = std::filesystem;

// ---- A case in a child process ----

constexpr auto kChildDeadline = std::chrono::seconds(120);

// Runs work in a child process of this one and waits for it, for at most
// kChildDeadline (it is then killed): "" when work said "" and the child
// ended so, else what work said went wrong or how the child ended.
std::string inAChild(const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return "no pipe to the child";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(pipe[0]);
        // Nothing of the child goes on as the test program.
        std::string said;
        try {
            said = work();
        } catch (const std::exception& e) {
            said = std::string("an exception: ") + e.what();
        } catch (...) {
            said = "an exception";
        }
        const ssize_t written = ::write(pipe[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    int status = 0;
    bool hung = false;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return "the child was lost";
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string how;
    if (hung) {
        how = "the child did not end within " + std::to_string(kChildDeadline.count()) + " s (it hung)";
    } else if (WIFSIGNALED(status)) {
        how = "the child ended by signal " + std::to_string(WTERMSIG(status)) + " (" + sigabbrev_np(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0) {
        how = "the child exited with " + std::to_string(WEXITSTATUS(status));
    }
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    return how.empty() ? said : how;
}

// ---- Library files ----

int32_t heldInTheLibrary() {
    const Library::CategorySizes& sizes = Library::categorySizes();
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

// Fills the library with n presets (none the same).
void fillLibrary(int n) {
    for (int i = 0; i < n; ++i) {
        auto preset = newPresetRecord();
        preset->Data = std::string(kPresetPackedLen, static_cast<char>(1 + i % 100));
        preset->Name = Library::paddedName("P" + std::to_string(i), 50);
        preset->Category = i % 32;
        ASSERT_TRUE(Library::fileRecord(std::move(preset), i % 32));
    }
}

// The automatic library file in dir (the preferences folder from now on),
// holding n presets as the program saves them; the library is then empty
// again.
std::string automaticLibraryOf(const std::string& dir, int n) {
    EXPECT_TRUE(App::setPreferencesFolder(dir));
    fillLibrary(n);
    EXPECT_TRUE(Library::saveAutomaticLibrary());
    Library::reset();
    return readAll(dir + "kcubplib.dat");
}

// So many presets that the memory of their records is made by a thread of
// its own (PresentMemory: from 2 MiB on) and the save goes in blocks.
const int kManyPresets = static_cast<int>((std::size_t(3) << 20) / sizeof(PresetRecord));

std::string told(const coretest::RecordingView& view) {
    std::string text;
    for (const std::string& m : view.messages) text += m + "\n";
    return text;
}

class Refusals : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override {
        refuseStarts(0);
        g_refuseFrom.store(SIZE_MAX);
        resetAll();
    }
    std::string dir = coretest::scratch();
    coretest::ViewGuard view;
};

}  // namespace

// Every thread the files use may be refused: a read in pieces of a large
// library (its reader, the maker of its records' pages), the read started
// ahead of the library window, and a save that must read what stands at the
// file's place (the standing read, the block writer, the file let go of).
// Each then does its work without it, and the outcome is that of a run
// where every thread started.
TEST_F(Refusals, WhereAThreadCannotStartItsWorkIsDoneWithoutIt) {
    const std::string path = dir + "kcubplib.dat";
    const std::string file = automaticLibraryOf(dir, kManyPresets);
    ASSERT_GT(file.size(), std::size_t(2) << 20);
    // What each case does, with the thread starts refused that refused says;
    // "" when all is as in a run where every thread started.
    const auto readInPieces = [&]() -> std::string {
        int32_t skipped = -1;
        Files::FileState seen;
        if (!Library::readLibraryInPieces(path, skipped, &seen)) return "not read in pieces";
        if (heldInTheLibrary() != kManyPresets || skipped != 0) return std::to_string(heldInTheLibrary()) + " held";
        if (!seen.present || seen.size != file.size()) return "what the file held not noted";
        return "";
    };
    const auto readAhead = [&]() -> std::string {
        Library::startAutomaticLibraryRead();
        if (!Library::loadAutomaticLibraryOnce()) return "not read";
        if (heldInTheLibrary() != kManyPresets) return std::to_string(heldInTheLibrary()) + " held";
        return told(view.view);
    };
    const auto saveAfterATouch = [&]() -> std::string {
        if (!Library::loadAutomaticLibraryOnce() || heldInTheLibrary() != kManyPresets) return "not read";
        // Its times changed: the save reads it to find whether it changed.
        const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        refuseStarts(kEveryStart);
        if (!Library::saveAutomaticLibrary()) return "not saved";
        if (readAll(path) != file) return "saved other bytes";
        if (fs::exists(path + ".changed")) return "kept aside as changed";
        return told(view.view);
    };
    struct Case {
        const char* what;
        std::uint32_t refused;
        std::function<std::string()> work;
    };
    const Case cases[] = {
        {"a read in pieces, its page maker refused and its reader started", 0b01, readInPieces},
        {"a read in pieces, its reader refused", 0b10, readInPieces},
        {"a read in pieces, both refused", 0b11, readInPieces},
        // ThreadElsewhere tries twice where it can start a thread elsewhere.
        {"the read started ahead, its own thread refused at every try", 0b011, readAhead},
        {"the read started ahead, every thread refused", kEveryStart, readAhead},
        {"a save that reads what stands there, every thread refused", 0, saveAfterATouch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path, file);
        EXPECT_EQ(inAChild([&] {
                      refuseStarts(c.refused);
                      return c.work();
                  }),
                  "");
    }
}

// Memory that runs out while a library file is read in pieces (here: the
// memory for the records it reads) ends that read as a read that failed,
// never the program. A library file loaded is then read whole, as after
// any failed read in pieces; the automatic library file, which no memory
// is left to hold whole either, is kept aside as one that cannot be read,
// and the user told, so that the quit's save of the library does not
// write over it.
TEST_F(Refusals, MemoryThatRunsOutWhileALibraryIsReadIsToldAsAFailedRead) {
    // Refused: allocations of 2 MiB and more (a library's record table, a
    // file of 3 MiB held whole).
    constexpr std::size_t kRefusedFrom = std::size_t(2) << 20;
    {
        SCOPED_TRACE("a library file loaded");
        const std::string file = automaticLibraryOf(dir, 300);
        const std::string loaded = dir + "loaded.kcl";
        writeAll(loaded, file);
        EXPECT_EQ(inAChild([&]() -> std::string {
                      g_refuseFrom.store(kRefusedFrom);
                      const bool read = Library::loadLibraryFile(loaded);
                      g_refuseFrom.store(SIZE_MAX);
                      if (!read) return "not loaded: " + told(view.view);
                      if (heldInTheLibrary() != 300) return std::to_string(heldInTheLibrary()) + " held";
                      return told(view.view);
                  }),
                  "");
    }
    {
        SCOPED_TRACE("the automatic library file");
        const std::string path = dir + "kcubplib.dat";
        const std::string file = automaticLibraryOf(dir, kManyPresets);
        ASSERT_GT(file.size(), kRefusedFrom);
        EXPECT_EQ(inAChild([&]() -> std::string {
                      g_refuseFrom.store(kRefusedFrom);
                      const bool read = Library::loadAutomaticLibraryOnce();
                      g_refuseFrom.store(SIZE_MAX);
                      if (!read) return "nothing read";
                      const std::string notice = told(view.view);
                      if (notice.find("The library file " + path + " could not be read in full. It was kept as " +
                                      path + ".bad;") != 0)
                          return "told: " + notice;
                      if (readAll(path + ".bad") != file) return "not kept aside whole";
                      if (!Library::saveAutomaticLibrary()) return "the quit's save failed";
                      if (readAll(path + ".bad") != file) return "the file kept aside was written over";
                      return "";
                  }),
                  "");
    }
}

// The folder of a file saved cannot be synced after the new file took the
// old one's place (the disk reported an error): the save is done (the new
// file is there, and a later save knows it as the one it wrote), but may
// not last, and the user is told: at once, or at quit in the quit's notice.
TEST_F(Refusals, ASaveWhoseFolderCannotBeSyncedIsToldAsOneThatMayNotLast) {
    const std::string path = dir + "kcub.dat";
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "while the program quits" : "while it runs");
        writeAll(path, "as read");
        Files::AutomaticFile file;
        ASSERT_EQ(file.read(path), "as read");
        const auto save = [&](const std::string& bytes) {
            return file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& before) {
                return AtomicFile::saveFile(path, bytes, &written, before);
            });
        };
        view.view.messages.clear();
        App::setQuitting(quitting);
        {
            const FailingFolderSync failing;
            EXPECT_TRUE(save("new"));
            EXPECT_GE(failing.failed(), 1);
        }
        App::setQuitting(false);
        EXPECT_EQ(readAll(path), std::string(1, '\0') + "new");
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{});
        EXPECT_EQ(App::takeMayNotLastAtQuit(), quitting ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(view.view.messages,
                  quitting ? std::vector<std::string>{} : std::vector<std::string>{App::mayNotLastNotice(path)});

        view.view.messages.clear();
        EXPECT_TRUE(save("newer"));
        EXPECT_EQ(coretest::listFolder(dir), std::vector<std::string>{"kcub.dat"}) << "the file saved taken for a change";
        EXPECT_EQ(view.view.messages, std::vector<std::string>{});
    }
}

namespace {

// The page of the maker's chunk that the maker is held at, and the futex
// words between the maker's fault there and the case.
char* g_heldPage = nullptr;
std::atomic<int> g_makerHeld{0};
std::atomic<int> g_makerGoesOn{0};
struct sigaction g_segvBefore {};

// The maker's write to the held page faults: it waits here until the case
// lets it go on, then writes again, now that the page may be written.
void onHeldPage(int sig, siginfo_t* info, void* context) {
    char* const page = g_heldPage;
    if (page && static_cast<char*>(info->si_addr) >= page && static_cast<char*>(info->si_addr) < page + 4096) {
        setAndWake(g_makerHeld, 1);
        waitWhile(g_makerGoesOn, 0);
        ::mprotect(page, 4096, PROT_READ | PROT_WRITE);
        return;
    }
    // Any other fault is a real one.
    ::sigaction(SIGSEGV, &g_segvBefore, nullptr);
    static_cast<void>(sig);
    static_cast<void>(context);
}

// The state letter /proc gives thread tid ('R' running, 'S' asleep, ...).
char stateOf(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

// Waits for done, at most kChildDeadline: whether it came.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

// The maker of the pages is held in the middle of its first chunk (its
// write to the chunk's second page waits); a writer that comes to that chunk
// waits for the maker, asleep, not running on a processor meanwhile, and
// goes on once the maker is done with the chunk. What it then writes stays.
TEST_F(Refusals, AWriterThatWaitsForThePageMakerSleeps) {
    constexpr std::size_t kBytes = std::size_t(4) << 20;
    g_holdGate.store(0);
    g_holdNext.store(true);
    g_makerHeld.store(0);
    g_makerGoesOn.store(0);
    PresentMemory memory(kBytes);
    char* bytes = static_cast<char*>(memory.data());
    // However the case ends, the maker goes on, with the page it may write,
    // before the memory goes (which waits for the maker).
    struct LetGo {
        char* page;
        bool handled = false;
        ~LetGo() {
            g_holdNext.store(false);
            ::mprotect(page, 4096, PROT_READ | PROT_WRITE);
            setAndWake(g_makerGoesOn, 1);
            setAndWake(g_holdGate, 1);
            if (handled) ::sigaction(SIGSEGV, &g_segvBefore, nullptr);
            g_heldPage = nullptr;
        }
    } letGo{bytes + 4096};
    ASSERT_FALSE(g_holdNext.load()) << "the page maker was not started";
    g_heldPage = letGo.page;
    ASSERT_EQ(::mprotect(g_heldPage, 4096, PROT_NONE), 0);
    struct sigaction held {};
    held.sa_sigaction = onHeldPage;
    held.sa_flags = SA_SIGINFO;
    sigemptyset(&held.sa_mask);
    ASSERT_EQ(::sigaction(SIGSEGV, &held, &g_segvBefore), 0);
    letGo.handled = true;
    setAndWake(g_holdGate, 1);
    ASSERT_TRUE(waitFor([] { return g_makerHeld.load() == 1; })) << "the maker never came to the held page";

    std::atomic<pid_t> writerTid{0};
    std::atomic<bool> writing{false}, written{false};
    std::thread writer([&] {
        writerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        writing = true;
        memory.reach(4096 * 3);
        std::memset(bytes + 4096 * 2, 'w', 4096);
        written = true;
    });
    const bool slept = waitFor([&] { return written.load() || (writing.load() && stateOf(writerTid) == 'S'); });
    const bool waited = !written.load();
    setAndWake(g_makerGoesOn, 1);
    const bool wentOn = waitFor([&] { return written.load(); });
    if (wentOn) writer.join();
    else writer.detach();  // the case has failed; its thread goes with the program

    EXPECT_TRUE(waited) << "the writer did not wait for the maker in its chunk";
    EXPECT_TRUE(slept && waited) << "the writer never slept while it waited for the maker: it ran on meanwhile";
    ASSERT_TRUE(wentOn) << "the writer did not go on once the maker was done with the chunk";
    memory.settle();
    EXPECT_EQ(std::string(bytes + 4096 * 2, 4096), std::string(4096, 'w'));
}
