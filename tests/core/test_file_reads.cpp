// How much a save of an automatic file reads: this program is linked with
// --wrap=read, so every read of the program's own code comes to the counter
// below first, which adds up the bytes read from each file (by its device and
// inode) while it counts.
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "ccmap/ControllerMap.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/SectionFiles.h"
#include "templates/Templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

bool g_counting = false;                       // the counter adds while it is set
std::map<FileId, std::uintmax_t> g_bytesRead;  // per regular file read

}  // namespace

// The names --wrap=read gives the linker's real read and the one put in its
// place.
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    const ssize_t n = __real_read(fd, buffer, count);
    struct stat st {};
    if (g_counting && n > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        g_bytesRead[{st.st_dev, st.st_ino}] += static_cast<std::uintmax_t>(n);
    return n;
}

namespace {

using coretest::readAll;
using coretest::writeAll;
namespace fs = std::filesystem;

FileId idOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_dev, st.st_ino};
}

// Puts the times of the file at path back to 2001: other times than any a
// write of this run gives it, however coarse the clock.
void setOldTimes(const std::string& path) {
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// One automatic file: what the first run puts in it, the start's read of it
// and the quit's write.
struct Kind {
    std::string file;
    std::function<void()> fill;
    std::function<void()> start;
    std::function<bool()> quit;
};

// A library larger than a piece of its read (Library::kLibraryReadPiece),
// which the start then reads and digests in pieces of other lengths.
void fillLibrary() {
    for (int i = 0; i < 2000; ++i) {
        auto preset = newPresetRecord();
        preset->Data = std::string(74, static_cast<char>(i % 100));
        preset->Name = Library::paddedName("P" + std::to_string(i), 50);
        preset->Category = i % 32;
        Library::fileRecord(std::move(preset), i % 32);
    }
}

std::vector<Kind> kinds() {
    return {
        {"kcub.dat", [] {}, [] { SectionFiles::loadAutomaticDataFile(); }, SectionFiles::saveAutomaticDataFile},
        {"kcubed.ini", [] {}, [] { App::readSettings(); }, App::writeSettings},
        {"kcubplib.dat", fillLibrary, [] { Library::loadAutomaticLibraryOnce(); }, Library::saveAutomaticLibrary},
        {"kcubamp.dat", [] {}, [] { Templates::loadAutomaticTemplates(TemplateKind::Amp); },
         [] { return Templates::saveAutomaticTemplates(TemplateKind::Amp); }},
        {"defult._cc", [] {}, [] { ControllerMap::LoadDefaultMap(); }, ControllerMap::SaveDefaultMap},
    };
}

// What happens to the file between the start and the quit.
struct Change {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool read;       // the save must read what stands there to know
    bool keptAside;  // it holds other bytes than the run read
};

std::vector<Change> changes() {
    return {
        {"nothing", [](const std::string&) {}, false, false},
        {"its times changed", setOldTimes, true, false},
        {"other bytes written into it",
         [](const std::string& path) { writeAll(path, "written by another program\n"); }, true, true},
        {"other bytes of the same size written into it, its times put back",
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             std::string bytes = readAll(path);
             for (char& c : bytes) c = static_cast<char>(c ^ 0x55);
             writeAll(path, bytes);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         true, true},
    };
}

class FileReads : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override {
        g_counting = false;
        resetAll();
    }

    // A run on dir: every module at its start, templates saved at quit.
    void newRun(const std::string& dir) {
        resetAll();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    }
    // The bytes read in all since the last count began.
    static std::uintmax_t allRead() {
        std::uintmax_t all = 0;
        for (const auto& [file, bytes] : g_bytesRead) all += bytes;
        return all;
    }
    // The quit's write, its reads counted.
    bool countedQuit(const Kind& kind) {
        g_bytesRead.clear();
        g_counting = true;
        App::setQuitting(true);
        const bool written = kind.quit();
        App::setQuitting(false);
        g_counting = false;
        return written;
    }

    coretest::ViewGuard view;
};

}  // namespace

// A save reads an untouched file not at all, a touched one once, and a
// changed one twice (once to find the change, once more for the copy kept
// of it), and the new file never: what it holds is known from what was
// written, so a second save in the same run reads nothing either, and a
// third after the file was touched reads it once and finds the bytes it
// wrote.
TEST_F(FileReads, ASaveReadsOnlyToFindAChangeAndToKeepIt) {
    for (const Kind& kind : kinds()) {
        for (const Change& change : changes()) {
            SCOPED_TRACE(kind.file + ": " + change.what);
            const std::string dir = coretest::scratch() + "folder/";
            fs::create_directories(dir);
            const std::string path = dir + kind.file;
            newRun(dir);  // an earlier run writes the file
            kind.start();
            kind.fill();
            ASSERT_TRUE(countedQuit(kind));

            newRun(dir);
            kind.start();
            change.make(path);
            const std::string found = readAll(path);
            const FileId old = idOf(path);

            ASSERT_TRUE(countedQuit(kind));
            EXPECT_EQ(fs::exists(path + ".changed"), change.keptAside);
            if (change.keptAside) {
                EXPECT_EQ(readAll(path + ".changed"), found);
            }
            const std::uintmax_t read = change.read ? (change.keptAside ? 2 : 1) * found.size() : 0;
            EXPECT_EQ(g_bytesRead[old], read) << "bytes read of what stood there";
            EXPECT_EQ(g_bytesRead[idOf(path)], 0u) << "bytes read of the new file";
            EXPECT_EQ(allRead(), read) << "bytes read in all";

            ASSERT_TRUE(countedQuit(kind));
            EXPECT_EQ(allRead(), 0u) << "bytes read by a second save";

            const std::string saved = readAll(path);
            const FileId savedId = idOf(path);
            const std::vector<std::string> names = coretest::listFolder(dir);
            setOldTimes(path);
            ASSERT_TRUE(countedQuit(kind));
            EXPECT_EQ(g_bytesRead[savedId], saved.size()) << "bytes read of the file a save wrote, touched since";
            EXPECT_EQ(allRead(), saved.size()) << "bytes read by a third save";
            EXPECT_EQ(coretest::listFolder(dir), names);
            fs::remove_all(dir);
        }
    }
}
