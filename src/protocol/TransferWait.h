// TransferWait: a running bank transfer's round trip for each item: the
// request (a stored preset asked for, a preset written) and the wait for its
// answer (the stored preset, the write acknowledgement).
//
// The unit answers in the order it is asked, but a MIDI link may lose a
// message, deliver one twice, or bring the unit's answers late, and the
// answers carry nothing that says which request they answer. So each request
// goes out only after a round trip through the identity request, which the
// unit always answers: once its reply has come, everything the unit sent
// before it (the answers to earlier requests, to a request asked twice, to a
// receive that stopped, a second copy of any of them) has come too or is
// lost. Until that reply, no answer counts; from the request on, the first
// answer is the request's own, and after it none counts until the next
// request's round trip.
//
// A round trip left unanswered for UnitLink::kAnswerWaitMs, longer than any
// working unit takes (the identity reply for the request to go, or the answer
// after it), is made once more, which changes nothing in the unit (the same
// preset asked for, or the same preset written into the same slot); left
// unanswered again, the transfer is given up. The waits run on the protocol's
// timers (RequestTimers). UI thread only.
#pragma once
#include <functional>

namespace TransferWait {

// Asks the unit who it is and, once its identity reply has come, sends the
// item's request, request(false), and waits for its answer. Without the
// identity reply or the answer within UnitLink::kAnswerWaitMs, the round trip
// is made once more and request(true) sends the request again; without an
// answer to that either, giveUp runs. Replaces the round trip of an earlier
// item.
void send(std::function<void(bool again)> request, std::function<void()> giveUp);

// The unit's identity reply has come (the receive dispatcher calls it for
// each): a round trip that waits for it lets its request go.
void identityReplied();

// An answer of the kind the transfer asks for has come (the receive
// dispatcher calls it for each stored preset or write acknowledgement while a
// transfer runs): whether it is the answer to the request that waits. If it
// is, the wait ends; an answer that comes while no request waits for it
// answers nothing.
bool takeAnswer();

// The transfer ended, or stopped: nothing of the wait runs any more, and no
// answer counts.
void stop();
// Whether an item's round trip waits for the identity reply or the answer.
bool waiting();

// No wait (tests).
void reset();

}  // namespace TransferWait
