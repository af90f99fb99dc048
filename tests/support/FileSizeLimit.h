// A disk with no room left, as far as this process's writes go: while a
// FileSizeLimit lives, no write of the process takes a file past `bytes`
// (the write fails with EFBIG, as one on a full disk fails with ENOSPC), and
// its end lifts the limit again. Renames, removals and reads work as before,
// as they do on a full disk. The signal such a write raises is ignored
// meanwhile, so that the write itself fails instead of the process.
#pragma once
#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
        if (!set_) std::signal(SIGXFSZ, oldHandler_);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds now.
    bool set() const { return set_; }
    // Lifts the limit before the end of the scope.
    void lift() {
        if (!set_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
        set_ = false;
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool set_ = false;
};
