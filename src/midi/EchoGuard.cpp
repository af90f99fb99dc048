#include "midi/EchoGuard.h"

namespace EchoGuard {

namespace {
bool g_set = false;
}  // namespace

bool isSet() { return g_set; }

void set() { g_set = true; }

void clear() { g_set = false; }

void restore(bool wasSet) { g_set = wasSet; }

void reset() { g_set = false; }

}  // namespace EchoGuard
