#include "midi/Transport.h"

namespace Transport {

namespace {
Sink* g_sink = nullptr;
}

void setSink(Sink* s) { g_sink = s; }
Sink* sink() { return g_sink; }

void send(const std::string& bytes) {
    if (g_sink && !bytes.empty()) g_sink->deliver(bytes);
}

void gap(int) {}

void reset() { g_sink = nullptr; }

}  // namespace Transport
