// The file code when the system refuses it something: a thread (a user near
// the limit of threads), memory, or the sync of a folder (a disk that reports
// an error); and a thread of the file code held where another waits for it.
// This program stands in for the system:
// - pthread_create is defined here, in place of the C library's, so that
//   every thread the program starts (std::thread's too) comes here first: it
//   refuses the starts it is told to refuse (EAGAIN, as at the limit of
//   threads), holds a start it is told to hold, and hands every other on;
// - operator new is replaced (RefusedMemory, tests/support), so that it
//   refuses allocations from a size on, or of sizes in a band after the
//   first few of them, while told to;
// - fsync goes through FailingFolderSync (tests/support), by --wrap=fsync.
// A case whose code could hang or end the process runs in a child process of
// its own, which the case waits for a bounded time.
#include "CoreTestSupport.h"
#include "FailingFolderSync.h"
#include "RefusedMemory.h"
#include "ResetAll.h"
#include "ThreadStart.h"
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/AtomicFile.h"
#include "core/CategoryNames.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/SectionFiles.h"
#include "templates/Templates.h"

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

// The start of a thread (threadstart::next() starts those let start).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    const threadstart::Create next = threadstart::next();
    const unsigned n = std::min(g_starts.fetch_add(1), 31u);
    if ((g_refused.load() >> n) & 1u) return EAGAIN;
    if (g_holdNext.exchange(false)) return next(thread, attr, startWhenTheGateOpens, new HeldStart{start, arg});
    return next(thread, attr, start, arg);
}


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
        refusedmemory::giveBack();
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

namespace {

// Which file is at path (its inode), 0 for none.
ino_t inodeAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Where memory runs short while a library file of presets presets is read:
// from 2 MiB on (a library's record table, a file of 3 MiB held whole),
// and with blocks, also the blocks of records of a whole read after its
// first (so that it runs short among its records, some already filed).
// held presets are in the library before the read.
struct ShortOfMemory {
    const char* what;
    int presets;
    bool blocks;
    int held;
};
constexpr std::size_t kRefusedFrom = std::size_t(2) << 20;

void refuseMemory(const ShortOfMemory& c) {
    if (c.blocks) {
        // A block of the records a whole read makes, with what holds it
        // (less than two records more).
        const std::size_t block = ProgMaker::kBlock * sizeof(PresetRecord);
        refusedmemory::refuseBand(block, block + 2 * sizeof(PresetRecord), 1);
    }
    refusedmemory::refuseFrom(kRefusedFrom);
}

void giveMemory() { refusedmemory::giveBack(); }

}  // namespace

// Memory that runs out while a library file is read ends that read, never
// the program, and nothing of it stays in the library. Where only the read
// in pieces runs short (its record table), the file is read whole, as after
// any failed read in pieces. Where the whole read runs short too, the file
// was not read: that is no damage. A library file loaded is not loaded, and
// the user told why. The automatic library file stays in its place as it is
// (nothing kept aside), the user is told why it was not read, and nothing
// writes over it in this run: the quit's saves leave it, and tell of it only
// where the library holds presets of this run, which are then not saved.
TEST_F(Refusals, MemoryThatRunsOutWhileALibraryIsReadIsNoDamage) {
    const ShortOfMemory shortOfMemory[] = {
        {"the read in pieces runs short, the whole read holds it", 300, false, 0},
        {"both reads run short", kManyPresets, false, 0},
        {"the whole read runs short among its records", 300, true, 2},
    };
    int n = 0;
    for (const ShortOfMemory& c : shortOfMemory) {
        SCOPED_TRACE(c.what);
        const bool readWhole = c.presets == 300 && !c.blocks;
        const std::string dir = this->dir + std::to_string(++n) + "/";
        const std::string file = automaticLibraryOf(dir, c.presets);
        if (c.presets == kManyPresets) {
            ASSERT_GT(file.size(), kRefusedFrom);
        }
        const std::string loaded = dir + "loaded.kcl";
        writeAll(loaded, file);
        EXPECT_EQ(inAChild([&]() -> std::string {
                      fillLibrary(c.held);
                      refuseMemory(c);
                      const bool read = Library::loadLibraryFile(loaded);
                      giveMemory();
                      const int32_t added = heldInTheLibrary() - c.held;
                      if (readWhole) return read && added == 300 ? told(view.view) : "not loaded: " + told(view.view);
                      if (read || added != 0) return "loaded, " + std::to_string(added) + " presets added";
                      if (view.view.messages !=
                          std::vector<std::string>{"There was not enough memory to read this file; it was not loaded:\n" +
                                                   loaded})
                          return "told: " + told(view.view);
                      return "";
                  }),
                  "");

        const std::string path = dir + "kcubplib.dat";
        const ino_t inode = inodeAt(path);
        EXPECT_EQ(inAChild([&]() -> std::string {
                      fillLibrary(c.held);
                      refuseMemory(c);
                      const bool read = Library::loadAutomaticLibraryOnce();
                      giveMemory();
                      if (!read) return "nothing read";
                      const int32_t added = heldInTheLibrary() - c.held;
                      if (readWhole) return added == 300 ? told(view.view) : std::to_string(added) + " read";
                      if (added != 0) return std::to_string(added) + " presets added";
                      const std::string notice = told(view.view);
                      if (!notice.starts_with("There was not enough memory to read the library file " + path + ".") ||
                          notice.find("will not be saved over in this run") == std::string::npos ||
                          view.view.messages.size() != 1)
                          return "told: " + notice;
                      // Read again later in the run, it is not read: it was tried.
                      if (Library::loadAutomaticLibraryOnce()) return "read again";
                      // The quit: the library window's close, and the quit's own save.
                      App::setQuitting(true);
                      const bool saved = Library::saveAutomaticLibrary();
                      const bool savedAgain = Library::saveAutomaticLibraryIfOwed();
                      App::setQuitting(false);
                      if (saved || savedAgain) return "saved over";
                      const std::vector<std::string> notSaved = App::takeNotSavedAtQuit();
                      if (notSaved != (c.held > 0 ? std::vector<std::string>{path} : std::vector<std::string>{}))
                          return "told as not saved at quit: " + std::to_string(notSaved.size());
                      if (!App::takeKeptAsideAtQuit().empty()) return "told as kept aside at quit";
                      return "";
                  }),
                  "");
        EXPECT_EQ(inodeAt(path), inode) << "the file was moved or replaced";
        EXPECT_TRUE(readAll(path) == file) << "the file was written over";
        EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"kcubplib.dat", "loaded.kcl"}));
    }
}

// Memory that runs out while the file code keeps a copy of a file aside
// leaves no copy and the file as it is, never the program: a damaged
// library read whole but not copied, and a library changed on disk that
// the quit's save would have kept aside before writing over it. Either way
// nothing writes over the file, and the user is told so.
TEST_F(Refusals, MemoryThatRunsOutWhileAFileIsKeptAsideLeavesItAsItIs) {
    const std::string path = dir + "kcubplib.dat";
    const std::string changed = automaticLibraryOf(dir + "changed/", 301);
    const std::string whole = automaticLibraryOf(dir, 300);
    const std::string cut = whole.substr(0, whole.size() - 100);
    // The copy is refused: a file's bytes held whole (their size and the
    // string's end), but for the first time with damaged, the read that
    // finds the damage.
    const auto refuseTheCopyOf = [](const std::string& file, int passes) {
        refusedmemory::refuseBand(file.size() + 1, file.size() + 3, passes);
    };
    struct Case {
        const char* what;
        bool damaged;  // else changed on disk after a sound read
        std::string told;
    };
    const Case cases[] = {
        {"a damaged library", true,
         "The library file " + path + " could not be read in full. It is left as it is and will not be saved over;"},
        {"a library changed on disk", false,
         "The file " + path + " changed on disk while KuvoCubeSE ran (another program wrote it, or a file was copied "
                              "over it). What was found there could not be kept aside, so it was left as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& left = c.damaged ? cut : changed;
        writeAll(path, c.damaged ? cut : whole);
        EXPECT_EQ(inAChild([&]() -> std::string {
                      if (c.damaged) refuseTheCopyOf(cut, 1);
                      const bool read = Library::loadAutomaticLibraryOnce();
                      if (!read) return "nothing read";
                      if (!c.damaged) {
                          writeAll(path, changed);
                          refuseTheCopyOf(changed, 0);
                      }
                      App::setQuitting(true);
                      const bool saved = Library::saveAutomaticLibrary();
                      App::setQuitting(false);
                      giveMemory();
                      if (saved) return "saved over";
                      std::string notices = told(view.view);
                      for (const std::string& n : App::takeKeptAsideAtQuit()) notices += n + "\n";
                      if (notices.find(c.told) == std::string::npos) return "told: " + notices;
                      if (App::takeNotSavedAtQuit() != std::vector<std::string>{path}) return "not told as not saved";
                      return "";
                  }),
                  "");
        EXPECT_TRUE(readAll(path) == left) << "the file was written over";
        EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"changed", "kcubplib.dat"}));
    }
}

namespace {

// One automatic file besides the library, as the start reads it and the
// quit writes it.
struct AutomaticKind {
    std::string file;
    const char* kind;  // as the user is told of it
    // A sound file, as the program writes it.
    std::function<std::string()> sound;
    // The size of an allocation that taking the file apart makes, after the
    // read (0: it makes none to speak of).
    std::size_t takenApart;
    // The start's read; what the user was told of it.
    std::function<std::string(coretest::RecordingView&)> start;
    // The quit's write.
    std::function<bool()> quit;
};

// A category name this long takes a line of the settings file of its own
// size, which its read takes apart into a string of that size.
constexpr std::size_t kLongName = 3000;
// A template file of this many effect templates.
constexpr int kTemplates = 10;

std::string effectTemplateBody() {
    const Templates::KindRow* k = Templates::FindKind(TemplateKind::Effect);
    std::string body;
    for (int i = 0; i < kTemplates; ++i)
        body += std::string(static_cast<std::size_t>(k->dataLen), '\x01') + Library::paddedName("T" + std::to_string(i), 50);
    return body;
}

std::vector<AutomaticKind> automaticKinds() {
    return {
        {"kcub.dat", "data file",
         [] {
             SectionFiles::loadBanks("");
             return std::string(1, '\0') + SectionFiles::buildSection("", "UPB") + SectionFiles::buildSection("", "FPB") +
                    SectionFiles::buildSection("", "UPNB") + SectionFiles::buildSection("", "FPNB");
         },
         SectionFiles::kPresetBankLen + 1,  // a preset bank's section
         [](coretest::RecordingView&) { return SectionFiles::loadAutomaticDataFile(); },
         SectionFiles::saveAutomaticDataFile},
        {"kcubed.ini", "settings file",
         [] {
             CategoryNames::rename(3, std::string(kLongName, 'n'));
             std::string text;
             EXPECT_TRUE(App::writeSettings());
             text = readAll(App::preferencesFolder() + "kcubed.ini");
             ::unlink((App::preferencesFolder() + "kcubed.ini").c_str());
             return text;
         },
         kLongName + 1,  // the line of the long name
         [](coretest::RecordingView&) {
             App::readSettings();
             return App::settingsNotice();
         },
         App::writeSettings},
        {"kcubfx.dat", "template file",
         [] { return std::string(1, '\0') + SectionFiles::openTag("FTMP") + effectTemplateBody() + SectionFiles::closeTag("FTMP"); },
         effectTemplateBody().size() + 1,  // the section's body
         [](coretest::RecordingView& v) {
             Templates::loadAutomaticTemplates(TemplateKind::Effect);
             return told(v);
         },
         [] { return Templates::saveAutomaticTemplates(TemplateKind::Effect); }},
        {"defult._cc", "controller map file", [] { return std::string(1, '\0') + ControllerMap::MapContent(); }, 0,
         [](coretest::RecordingView& v) {
             ControllerMap::LoadDefaultMap();
             return told(v);
         },
         ControllerMap::SaveDefaultMap},
    };
}

}  // namespace

// Memory that runs out while an automatic file is read, or taken apart, says
// nothing of the file, as for the library: the data file, the settings file,
// a template file and the controller map file stay in their place as they
// are (nothing kept aside as damaged), the user is told that there was not
// enough memory to read the file, and nothing writes over it in this run:
// the quit's save leaves it.
TEST_F(Refusals, MemoryThatRunsOutWhileAnAutomaticFileIsReadIsNoDamage) {
    for (const AutomaticKind& k : automaticKinds()) {
        for (const bool whileTakenApart : {false, true}) {
            if (whileTakenApart && k.takenApart == 0) continue;
            SCOPED_TRACE(k.file + (whileTakenApart ? ", while taken apart" : ", while read"));
            const std::string dir = this->dir + k.file + (whileTakenApart ? ".parse/" : ".read/");
            resetAll();
            ASSERT_TRUE(App::setPreferencesFolder(dir));
            const std::string path = dir + k.file;
            const std::string file = k.sound();
            writeAll(path, file);
            const ino_t inode = inodeAt(path);
            EXPECT_EQ(inAChild([&]() -> std::string {
                          resetAll();
                          if (!App::setPreferencesFolder(dir)) return "no folder";
                          App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
                          // The read holds the file whole: its size and the string's end.
                          if (whileTakenApart) refusedmemory::refuseBand(k.takenApart, k.takenApart + 2, 0);
                          else refusedmemory::refuseBand(file.size() + 1, file.size() + 3, 0);
                          const std::string notice = k.start(view.view);
                          giveMemory();
                          const std::string expected = "There was not enough memory to read the " + std::string(k.kind) +
                                                       " " + path +
                                                       ". It is left as it is and will not be saved over in this run;";
                          if (!notice.starts_with(expected)) return "told: " + notice;
                          App::setQuitting(true);
                          const bool saved = k.quit();
                          App::setQuitting(false);
                          if (saved) return "saved over";
                          return "";
                      }),
                      "");
            EXPECT_EQ(inodeAt(path), inode) << "the file was moved or replaced";
            EXPECT_TRUE(readAll(path) == file) << "the file was written over";
            EXPECT_EQ(coretest::listFolder(dir), std::vector<std::string>{k.file});
        }
    }
}

// A save that finds no memory for its pieces of 1 MiB goes in smaller ones,
// and saves what it would have saved: a small file, which needs no more; a
// file whose times cannot tell that it was not written since it was read,
// which the save reads (and finds unchanged: nothing is kept aside, nothing
// told); and a library of megabytes, whose blocks go round one at a time
// where no second one can be had.
TEST_F(Refusals, ASaveWithoutMemoryForPiecesOf1MiBGoesInSmallerOnes) {
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    const std::string library = automaticLibraryOf(dir + "library/", kManyPresets);
    ASSERT_GT(library.size(), 2 * kMiB);
    struct Case {
        const char* what;
        std::function<std::string()> work;  // "" when saved as with memory enough
    };
    const std::string path = dir + "kcub.dat";
    const Case cases[] = {
        {"a small file",
         [&]() -> std::string {
             refusedmemory::refuseFrom(kMiB);
             if (!AtomicFile::saveFile(path, "small")) return "not saved";
             giveMemory();
             return readAll(path) == std::string(1, '\0') + "small" ? "" : "saved other bytes";
         }},
        {"a file whose times cannot tell",
         [&]() -> std::string {
             writeAll(path, std::string(1, '\0') + "as read");
             Files::AutomaticFile file;
             if (file.read(path) != std::string(1, '\0') + "as read") return "not read";
             const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
             refusedmemory::refuseFrom(kMiB);
             const bool saved = file.save(path, [&](Files::FileState& written, const Files::BeforeReplacing& before) {
                 return AtomicFile::saveFile(path, "saved", &written, before);
             });
             giveMemory();
             if (!saved) return "not saved";
             if (readAll(path) != std::string(1, '\0') + "saved") return "saved other bytes";
             return told(view.view);
         }},
        {"a library of megabytes",
         [&]() -> std::string {
             if (!App::setPreferencesFolder(dir + "library/")) return "no folder";
             fillLibrary(kManyPresets);
             // The sink's first block of 64 KiB, then no other.
             refusedmemory::refuseFrom(kMiB);
             refusedmemory::refuseBand(kMiB / 16, kMiB, 1);
             const bool saved = Library::saveAutomaticLibrary();
             giveMemory();
             if (!saved) return "not saved";
             return readAll(dir + "library/kcubplib.dat") == library ? told(view.view) : "saved other bytes";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inAChild(c.work), "");
        EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"kcub.dat", "library"}));
    }
    EXPECT_EQ(coretest::listFolder(dir + "library/"), std::vector<std::string>{"kcubplib.dat"});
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
