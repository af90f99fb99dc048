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
// request's round trip. A second reply to one identity request (a link that
// delivered the request twice) comes before the request's answer, while no
// reply is waited for: it lets nothing go.
//
// A message that must reach the unit before the request and has no answer of
// its own (the select before a write) leads the round trip: it goes right
// before the identity request, together with it, so that a link that loses
// what one period carries loses both or neither, and the reply says it came.
//
// A round trip left unanswered for UnitLink::kAnswerWaitMs, longer than any
// working unit takes (the identity reply for the request to go, or the answer
// after it), is made once more, which changes nothing in the unit (the same
// preset asked for, or the same select and preset written into the same
// slot). Where the MIDI client may have lost what came from the unit
// (linkMayHaveLost), a round trip not answered kLossGraceMs later is made once
// more then, without waiting out its time. The transfer goes on as long as the
// unit answers: it is given up only after kSilentRoundTrips round trips in a
// row that brought nothing at all from the unit, each having waited out its
// time, or after kMostRoundTrips round trips for one item that waited out
// their time or heard nothing of the unit. One made again after a possible
// loss while the unit answered its identity request counts for neither: a
// busy link may mark one on every period for a while, and the unit answers
// all the same. The waits run on the protocol's timers (RequestTimers).
//
// The identity round trip alone cannot tell a late copy from an answer: a
// copy of an earlier identity reply that comes after the next request went
// out, then a copy of the earlier answer, are taken as the next item's, and
// from there on every answer is taken one item late with nothing unexpected
// in sight. So a transfer is made of passes, and the wait keeps, for the
// pass under way, whether anything irregular came or was done (regular()):
// an identity reply that no round trip waits for (a second one included), an
// answer that none waits for, of another kind or of the wrong length, a
// global dump that no end fence waits for, a round trip made again, a mark
// of a possible loss. After the last item of a pass, the end fence (fence())
// asks once more, for something no other request of a transfer brings: the
// global settings. The unit answers in order, so once their dump has come,
// every answer of the pass has come or is lost, and any that came late did
// so before the dump, counted as irregular. A pass that ends regular is
// trusted; a window confirms each item of an irregular one with isolated
// reads (read()), made on a quiet link. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TransferWait {

inline constexpr int kSilentRoundTrips = 5;
inline constexpr int kMostRoundTrips = 10;
inline constexpr int kLossGraceMs = 250;
// How long the link must have brought nothing from the unit before an
// isolated read: longer than a copy that a link brings late takes to come.
inline constexpr int kSettleMs = 150;

// What lets a round trip go at the link's pace: where the MIDI client can
// send a message itself as soon as an answer comes in (Transport::armOnAnswer),
// the request leaves with the identity reply, and the next item's lead and
// identity request with the answer, without waiting for the UI thread. What
// counts as an answer stays as above.
struct Quick {
    // The bytes the item's request sends, one message (empty: the request
    // is not sent that way).
    std::string request;
    // The next item's round trip begins as soon as this one's answer is
    // taken: its lead (nextLead) and identity request may go with the answer.
    bool nextFollows = false;
    std::vector<std::string> nextLead;
    // The end fence's request goes with this answer (the pass's last item).
    bool fenceFollows = false;
};

// Sends the item's lead (messages that go right before the identity request,
// together with it) and the identity request, and once the identity reply
// has come, sends the item's request, request(false), and waits for its
// answer: a message of the unit with this command byte (UnitMsg:
// kStoredPreset, kStoredDrum, kWriteAck). Without the identity reply or the
// answer in time, the round trip (its lead included) is made again and
// request(true) sends the request again; once the transfer is given up (see
// above), giveUp runs. The answer, when it comes, goes to answered (when
// given). Replaces the round trip of an earlier item.
// With `quick`, the request's bytes go as it says, request() not called for
// them.
void send(int32_t answer, std::function<void(bool again)> request, std::function<void()> giveUp,
          std::function<void(const std::string& answer)> answered = {}, Quick quick = {},
          std::vector<std::string> lead = {});

// The unit's identity reply has come (the receive dispatcher calls it for
// each): a round trip that waits for it lets its request go.
void identityReplied();

// A message of the unit with this command byte has come (the receive
// dispatcher calls it for each stored dump, write acknowledgement and global
// dump of the right length while a transfer runs; answer: what of it the
// request's answered gets). If it is the answer to the request that waits
// (or the global dump the end fence waits for), the wait ends and the
// request's answered, if any, gets it; true when the caller is to act on it
// (an answer taken for a request without answered). One that comes while no
// request waits for it, or for another kind, answers nothing and makes the
// pass irregular.
bool takeAnswer(int32_t command, const std::string& answer = {});

// A message of the unit that no round trip can take came while a transfer
// runs (a dump of the wrong length, one of another bank or kind, an
// acknowledgement while no transmit waits): the pass is irregular.
void irregular();
// A message of the unit came (the dispatcher calls it for each): an isolated
// read waits until none has come for kSettleMs.
void heard();

// A pass begins: nothing irregular so far.
void beginPass();
// Whether nothing irregular came or was done since the pass began.
bool regular();
// Whether, of that, a message of the unit came that no round trip waited for
// (a copy, a late answer): what the pass filled before may then be another
// item's, however regular it looked then.
bool strayCame();

// The end fence of a pass, once its last item's answer has come: the global
// settings request, and the wait for their dump (made again as a round trip
// is, and given up likewise: giveUp). Then done runs, with whether the whole
// pass, the fence included, was regular.
void fence(std::function<void(bool regular)> done, std::function<void()> giveUp);

// An isolated read: once the link has brought nothing for kSettleMs, a pass
// of its own: the round trip of `request` (its answer a message with this
// command byte), the end fence, and the link quiet for kSettleMs again.
// done gets the answer and whether that pass was regular; giveUp runs as for
// send().
void read(int32_t answer, const std::string& request,
          std::function<void(const std::string& answer, bool regular)> done, std::function<void()> giveUp);

// The MIDI client lost, or may have lost, something that came from the unit
// (MidiInput::onPossibleLoss): a round trip that waits is made again unless
// its answer comes within kLossGraceMs of its request having left. The pass
// is irregular.
void linkMayHaveLost();

// The transfer ended, or stopped: nothing of the wait runs any more, no
// answer counts, nothing armed goes any more, and no pass runs.
void stop();
// Whether an item's round trip waits for the identity reply or the answer,
// an end fence for its dump, or a read for a quiet link.
bool waiting();

// No wait (tests).
void reset();

}  // namespace TransferWait
