// The one road out to the unit. A send queues one message; messages leave in
// call order, each as one packet. A gap holds the next message back for a
// while instead of blocking the UI thread.
#pragma once
#include <string>

namespace Transport {

// Receives each outgoing message when its turn comes: the open output port, or
// a recording sink in tests.
struct Sink {
    virtual ~Sink() = default;
    virtual void deliver(const std::string& message) = 0;
};

void setSink(Sink* sink);
Sink* sink();

// Queue one message (SysEx or a short message).
void send(const std::string& bytes);
// The next message queued leaves at least this long after the previous one.
void gap(int milliseconds);

void reset();

}  // namespace Transport
