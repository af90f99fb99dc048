// What RealTimeCalls.h offers, over the counts of the stand-ins
// (RealTimeStandIns.cpp).
#include "RealTimeCalls.h"

#include <string>

extern "C" {
// C linkage carries no types, so a signature changed in RealTimeStandIns.cpp still links and must
// be changed here by hand.
void kcube_rt_watch(const char* prefix);
int kcube_rt_kinds();
const char* kcube_rt_name(int kind);
long kcube_rt_count(int kind);
long kcube_rt_cycles();
void kcube_rt_clear();
}

namespace rtcalls {

// The prefix is copied, cut to 255 bytes; an empty one matches no client.
void watchClientsNamed(const std::string& prefix) { kcube_rt_watch(prefix.c_str()); }

std::string counted() {
    std::string text;
    for (int k = 0; k < kcube_rt_kinds(); ++k)
        if (const long n = kcube_rt_count(k))
            text += (text.empty() ? "" : ", ") + std::string(kcube_rt_name(k)) + " " + std::to_string(n);
    return text;
}

long cycles() { return kcube_rt_cycles(); }

// Zeroed one by one: a cycle running meanwhile can leave counts behind.
void clear() { kcube_rt_clear(); }

}  // namespace rtcalls
