// Run by bench_library, each time in a fresh process, so that neither the
// memory nor the allocator state of earlier runs counts:
//   library_probe read FILE     a plain read of FILE, whole, into a buffer
//   library_probe file FILE     FILE opened as a library file
//   library_probe open FOLDER/  the automatic library file of FOLDER read (the
//                               library window's opening), then saved (the quit)
// It prints the CPU time of the step in ms ("cpu_ms"), its wall-clock time
// ("wall_ms"), and the process's peak
// resident memory in KiB before it ("start_kib"), after it ("done_kib") and,
// for open, after the save ("saved_kib"). A library that is not full
// (32 categories of 5001 items) afterwards makes it fail.
#include "probe_clocks.h"
#include "core/App.h"
#include "core/Library.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long peakKiB() {
    long kib = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return kib;
}

using probeclocks::cpuMs;
using probeclocks::wallMs;

// The whole file into a buffer of its size; its size read, or -1.
long plainRead(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    long got = -1;
    if (::fstat(fd, &st) == 0) {
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        for (ssize_t n; done < bytes.size() && (n = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0;)
            done += static_cast<std::size_t>(n);
        got = static_cast<long>(done);
    }
    ::close(fd);
    return got;
}

bool libraryFull() {
    for (int32_t n : Library::categorySizes())
        if (n != Library::kItemsPerCategory) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s read|file FILE, or %s open FOLDER/\n", argv[0], argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const long start = peakKiB();
    const double t = cpuMs();
    const double wall = wallMs();
    bool ok = false;
    if (mode == "read") {
        ok = plainRead(argv[2]) > 0;
    } else if (mode == "file") {
        ok = Library::loadLibraryFile(argv[2]) && libraryFull();
    } else if (mode == "open") {
        App::setPreferencesFolder(argv[2]);
        ok = Library::loadAutomaticLibraryOnce() && libraryFull();
    }
    const double used = cpuMs() - t;
    const double took = wallMs() - wall;
    if (!ok) return 1;
    std::printf("cpu_ms %.3f\nwall_ms %.3f\nstart_kib %ld\ndone_kib %ld\n", used, took, start, peakKiB());
    if (mode == "open") {
        if (!Library::saveAutomaticLibrary()) return 1;
        std::printf("saved_kib %ld\n", peakKiB());
    }
    return 0;
}
