// File and folder permissions that bind the calling thread, also when the
// tests run as root: while a PermissionsBind lives, the thread's effective
// capabilities that override permission bits are off, and its end turns them
// back on. A test of a read-only folder holds one and skips only when
// bound() is false (a root that may not change its own capabilities).
// Capabilities belong to one thread: hold it on the thread that writes.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionsBind {
public:
    PermissionsBind() {
        if (::geteuid() != 0) return;
        if (!call(SYS_capget, saved_)) return;
        __user_cap_data_struct off[2] = {saved_[0], saved_[1]};
        for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) off[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = call(SYS_capset, off);
    }
    ~PermissionsBind() {
        if (dropped_) call(SYS_capset, saved_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // Whether permission bits bind this thread now.
    bool bound() const { return ::geteuid() != 0 || dropped_; }

private:
    static bool call(long op, __user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(op, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
