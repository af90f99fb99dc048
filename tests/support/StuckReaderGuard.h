// Named pipes in the place of files, for tests of readers that must never
// wait for a writer. A reader that opens a pipe as a plain file waits in
// open(2) until something opens the other end; a test of such a reader would
// hang. While a StuckReaderGuard lives, a thread watches the pipes: once the
// guard's time has passed, it opens the writing end of every pipe that a
// reader holds and closes it again, so that a stuck reader sees an empty pipe
// and goes on. freed() then tells the test that a reader was stuck, and the
// test fails instead of hanging.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a named pipe at path; false when it could not be made.
inline bool makePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

class StuckReaderGuard {
public:
    explicit StuckReaderGuard(std::vector<std::string> pipes,
                              std::chrono::milliseconds after = std::chrono::seconds(10))
        : pipes_(std::move(pipes)) {
        thread_ = std::thread([this, after] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (stop_.wait_for(lock, after, [this] { return stopping_; })) return;
            // From now on every reader that waits is freed, until the guard ends.
            while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; })) {
                for (const std::string& pipe : pipes_) {
                    // Opens only while a reader holds the pipe; never waits
                    // itself. Whatever the code under test has put at the
                    // pipe's place since is left alone.
                    struct stat st {};
                    if (::stat(pipe.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
                    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0) continue;
                    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) freed_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~StuckReaderGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }
    StuckReaderGuard(const StuckReaderGuard&) = delete;
    StuckReaderGuard& operator=(const StuckReaderGuard&) = delete;

    // Whether a reader was found waiting on one of the pipes.
    bool freed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return freed_;
    }

private:
    const std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool freed_ = false;
    std::thread thread_;
};
