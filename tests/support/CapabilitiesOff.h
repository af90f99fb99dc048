// Turns some of the calling thread's effective capabilities off while it
// lives, and back on at its end, so that a test running as root meets the
// limits a user meets. Without root there is nothing to turn off.
// Capabilities belong to one thread: hold it on the thread that acts.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

class CapabilitiesOff {
public:
    explicit CapabilitiesOff(std::initializer_list<unsigned> caps) {
        if (::geteuid() != 0) return;
        if (!call(SYS_capget, saved_)) return;
        __user_cap_data_struct off[2] = {saved_[0], saved_[1]};
        for (unsigned cap : caps) off[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = call(SYS_capset, off);
    }
    ~CapabilitiesOff() {
        if (dropped_) call(SYS_capset, saved_);
    }
    CapabilitiesOff(const CapabilitiesOff&) = delete;
    CapabilitiesOff& operator=(const CapabilitiesOff&) = delete;

    // Whether the capabilities are off now (or were never held: no root).
    bool off() const { return ::geteuid() != 0 || dropped_; }

private:
    static bool call(long op, __user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(op, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
