// TransferWait: a running bank transfer's round trip for each item: the
// request (a stored preset asked for, a preset written) and the wait for its
// answer (the stored preset, the write acknowledgement); and the rule that
// says when what a pass brought may be trusted, and how an item of a pass
// that may not is confirmed.
//
// The unit answers in the order it is asked, but a MIDI link may lose a
// message, deliver one twice (the copy late, even after newer messages), or
// bring the unit's answers late, and the answers carry nothing that says
// which request they answer. So each request goes out only after a round
// trip through the identity request, which the unit always answers: once its
// reply has come, everything the unit sent before it (the answers to earlier
// requests, to a request asked twice, to a receive that stopped) has come too
// or is lost. Until that reply, no answer counts; from the request on, the
// first answer is the request's own, and after it none counts until the next
// request's round trip.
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
// What makes a pass doubtful. The identity round trip alone cannot tell a
// late copy from an answer: a copy of an earlier answer that comes while a
// request waits is taken for its answer, and a copy of an earlier identity
// reply can let the next request go while an answer is still on its way,
// which is then taken one item late, and every answer after it, with nothing
// out of place until the pass ends. So a transfer is made of passes, and the
// wait keeps, for the pass under way, whether anything came that no round
// trip can account for (regular()): an identity reply while none is owed, an
// answer that none waits for, of another kind or of the wrong length, a
// global dump that no end fence waits for or owes (what the program asked
// for outside the round trips is owed too: askedOutside). After the last item of a
// pass, the end fence (fence()) asks once more, for something no other
// request of a transfer brings: the global settings. The unit answers in
// order, so once their dump has come, every answer of the pass has come or
// is lost; and a copy taken for an answer leaves the unit's own answer to
// come after it, where nothing waits for it: a pass in which each message
// came where a round trip accounts for it took no copy.
//
// A mark of a possible loss, and a round trip made again, make no item
// doubtful by themselves: a message lost is never taken for another, and the
// replies to a round trip made before (the identity reply and the answer the
// unit may still send to the first request) come, in order, before the
// identity reply of the one made again, where that round trip owes them
// (an answer coming while it waits for its identity reply, an identity reply
// while it waits for the answer). Anything beyond what is owed is doubtful.
//
// Confirming (confirm()). An item of a doubtful pass is read again alone: a
// pass of its own, the round trip of its request and an end fence, made once
// the link has brought nothing but copies for longer than the latest copy
// the link has shown in this transfer (a message that nothing waited for,
// against the one it repeats), and judged once it has again. A copy is of a
// message that came before; coming later than anything since, it would
// come during the read, or right after it, where nothing accounts for it:
// then the read is doubtful and decides nothing, and the quiet asked for
// before and after each read is doubled. It is kSettleMs at the start of a
// transfer, and grows up to kMostSettleMs; a doubtful read made on that
// quiet shows copies later than any quiet waits out, and the item cannot be
// confirmed. Within a read, a message that repeats one the read took (its
// identity reply, its answer, its global dump) is a copy of it or its own
// again, and harmless. A read in which nothing else came confirms the item
// with what it brought. Two reads that bring the same prove nothing: a
// neighbour's answer comes as often as it was asked for, and so do its
// copies. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TransferWait {

inline constexpr int kSilentRoundTrips = 5;
inline constexpr int kMostRoundTrips = 10;
inline constexpr int kLossGraceMs = 250;
// The quiet asked for before and after a read that confirms an item, at the
// start of a transfer: longer than the copies a busy link brings late.
inline constexpr int kSettleMs = 150;
// The longest it grows to, as copies come later: copies later than that make
// an item that cannot be confirmed.
inline constexpr int kMostSettleMs = 16 * kSettleMs;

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

// The unit's identity reply (its bytes) has come (the receive dispatcher
// calls it for each): a round trip that waits for it lets its request go.
void identityReplied(const std::string& reply);

// A message of the unit with this command byte has come (the receive
// dispatcher calls it for each stored dump, write acknowledgement and global
// dump of the right length while a transfer runs; answer: what of it the
// request's answered gets, and what tells it from another). If it is the
// answer to the request that waits (or the global dump the end fence waits
// for), the wait ends and the request's answered, if any, gets it; true when
// the caller is to act on it (an answer taken for a request without
// answered). One that comes while no request waits for it or owes it, or of
// another kind, answers nothing and makes the pass doubtful.
bool takeAnswer(int32_t command, const std::string& answer = {});

// The program asked the unit, outside the round trips, for something whose
// answer comes while a transfer may run: the global settings (the main
// window's request at its opening, a button, a value list closing), or its
// identity (finding the unit). `answer` is the answer's command byte
// (UnitMsg::kGlobalDump), or kIdentity for the identity reply. The answer is
// owed, not doubtful: the unit answers in order, so it comes before the reply
// to the next identity request (or end fence) sent after the asking, and
// once that reply has come, an answer still owed is lost.
inline constexpr int32_t kIdentity = -1;
void askedOutside(int32_t answer);
// A global dump came while no transfer runs: it answers one asked for so.
void globalDumpOutside();

// A message of the unit that no round trip can take came while a transfer
// runs (a dump of the wrong length, one of another bank or kind, an
// acknowledgement while no transmit waits): the pass is doubtful.
void irregular();
// A message of the unit came (the dispatcher calls it for each, before the
// calls above): a read waits for the link to bring nothing but copies.
void heard();

// A pass begins: nothing doubtful so far.
void beginPass();
// Whether nothing doubtful came since the pass began.
bool regular();
// Whether, of that, a message of the unit came that no round trip waited for
// or owed (a copy, a late answer): what the pass filled before may then be
// another item's, however regular it looked then. Still told once the
// transfer stopped (given up: a window says then what may be wrong), until
// the next pass begins.
bool strayCame();

// The end fence of a pass, once its last item's answer has come: the global
// settings request, and the wait for their dump (made again as a round trip
// is, and given up likewise: giveUp). Then done runs, with whether the whole
// pass, the fence included, was regular.
void fence(std::function<void(bool regular)> done, std::function<void()> giveUp);

// Confirms an item of a doubtful pass with reads of its own (see above): the
// round trip of `request`, its answer a message with this command byte.
// confirmed gets what a read that confirms it brought; once a read on the
// longest quiet did not, notConfirmed runs; giveUp runs as for send().
void confirm(int32_t answer, const std::string& request, std::function<void(const std::string& answer)> confirmed,
             std::function<void()> notConfirmed, std::function<void()> giveUp);

// The MIDI client lost, or may have lost, something that came from the unit
// (MidiInput::onPossibleLoss): a round trip that waits is made again unless
// its answer comes within kLossGraceMs of its request having left.
void linkMayHaveLost();

// The transfer ended, or stopped: nothing of the wait runs any more, no
// answer counts, nothing armed goes any more, and no pass runs (strayCame()
// still tells of the last). The next transfer begins with the quiet of
// kSettleMs.
void stop();
// Whether an item's round trip waits for the identity reply or the answer,
// an end fence for its dump, or a read for a quiet link.
bool waiting();

// No wait (tests).
void reset();

}  // namespace TransferWait
