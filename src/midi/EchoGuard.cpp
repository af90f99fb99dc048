/*
 * Keeps one unlocked flag; nested Scopes must end in reverse order to restore it.
 */
#include "midi/EchoGuard.h"

namespace EchoGuard {

namespace {
bool g_set = false;
}  // namespace

bool isSet() { return g_set; }

Scope::Scope() : wasSet_(g_set) { g_set = true; }

Scope::~Scope() { g_set = wasSet_; }

void reset() { g_set = false; }

}  // namespace EchoGuard
