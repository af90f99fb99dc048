// TransferWait: a running bank transfer's wait for the unit's answer to its
// latest request (a stored preset asked for, a preset written). A MIDI link
// may lose a message on its way either way: a request left unanswered for
// UnitLink::kAnswerWaitMs, longer than any working unit takes, goes out once
// more, which changes nothing in the unit (the same preset asked for, or the
// same preset written into the same slot); left unanswered again, the
// transfer is given up. The waits run on the protocol's timers
// (RequestTimers). UI thread only.
#pragma once
#include <functional>

namespace TransferWait {

// Sends a request of the transfer, request(false), and waits for its answer.
// Without an answer within UnitLink::kAnswerWaitMs, request(true) sends it
// once more; without an answer to that either, giveUp runs. Replaces the wait
// for an earlier request.
void send(std::function<void(bool again)> request, std::function<void()> giveUp);
// The awaited answer came, or the transfer ended: nothing of the wait runs
// any more.
void stop();
// Whether a request of the transfer waits for its answer.
bool waiting();

// No wait (tests).
void reset();

}  // namespace TransferWait
