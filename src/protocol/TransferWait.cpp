#include "protocol/TransferWait.h"

#include "midi/Transport.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace TransferWait {

namespace {

enum class Stage {
    Idle,      // no item waits
    Identity,  // the lead and the identity request are out, the item's request waits for the reply
    Answer,    // the item's request is out, waiting for its answer
    Fence,     // the end fence's request is out, waiting for the global dump
    Settle,    // a read waits until the link has brought nothing for a while
};

struct Item {
    int32_t answer;  // its command byte
    std::function<void(bool again)> request;
    std::function<void()> giveUp;
    std::function<void(const std::string& answer)> answered;
    Quick quick;
    std::vector<std::string> lead;
};

struct Fence {
    std::function<void(bool regular)> done;
    std::function<void()> giveUp;
};

// What an armed message waits for: the unit's identity reply, and the
// answers of each kind as the receive dispatcher takes them.
Transport::Answer identityReply() {
    using namespace UnitMsg;
    return {0,
            {{0, 0xF0},
             {kUniversalAt, kUniversalNonRealTime},
             {kSubId1At, kGeneralInformation},
             {kSubId2At, kIdentityReply},
             {kFamilyAt, kUnitFamily}}};
}
Transport::Answer answerOfKind(int32_t command) {
    using namespace UnitMsg;
    return {command == kStoredPreset ? kPresetDumpLen : 0, {{0, 0xF0}, {kCommandAt, static_cast<uint8_t>(command)}}};
}

// What is armed on the MIDI client: the item's request (released by the
// identity reply), or the next item's lead and identity request, or the end
// fence's request (released by the answer).
enum class Armed { None, Request, Identity, Fence };
Armed g_armed = Armed::None;
std::vector<std::string> g_armedLead;  // the lead armed with the next identity request

// Takes back what is armed; whether it went.
bool takeArmed(Armed what) {
    if (g_armed != what) return false;
    g_armed = Armed::None;
    return Transport::disarm();
}

Stage g_stage = Stage::Idle;
bool g_again = false;  // the round trip under way is not the item's first
std::shared_ptr<Item> g_item;
std::shared_ptr<Fence> g_fence;  // the end fence under way
bool g_pass = false;       // a pass runs (beginPass, until stop)
bool g_irregular = false;  // something doubtful came in the pass
bool g_stray = false;      // of that, a message of the unit that no round trip waited for or owed

// What the round trips of the item under way (and of the end fences) owe:
// the replies to requests sent that have not come, one for each request
// sent and not yet answered. A round trip made again owes those of the
// round trips before it, which come, in order, before its own.
int g_identityOwed = 0;  // identity requests of the item's round trips
int g_answersOwed = 0;   // the item's requests
int g_fenceOwed = 0;     // the end fence's global settings requests

// What the program asked for outside the round trips (askedOutside) and has
// not had yet, by the answer's key (command byte, or kIdentityKey): asked
// before the identity request of the round trip under way (or the end
// fence's request) went, and asked since. What was asked before comes before
// that round trip's reply; once the round trip has taken its reply, what of
// it has not come is lost.
std::map<int32_t, int> g_askedBefore, g_askedSince;

// The read under way (confirm): what it took, by command byte (the identity
// reply's as kIdentityKey); a message that repeats one of them is a copy of
// it, or its own again.
constexpr int32_t kIdentityKey = kIdentity;
bool g_reading = false;
std::vector<std::pair<int32_t, std::string>> g_readTook;
// The quiet asked for before and after each read: longer than the latest
// copy shown (showsLateness), doubled by each read that something doubtful
// came in, up to kMostSettleMs.
int g_settleMs = kSettleMs;

struct Confirmation {
    int32_t answer;
    std::string request;
    std::function<void(const std::string& answer)> confirmed;
    std::function<void()> notConfirmed;
    std::function<void()> giveUp;
    int quietMs = 0;  // the quiet the read under way was made on
};

// The messages of the unit that may have copies still to come: every one
// heard but those a read took for copies of its own.
unsigned g_newCount = 0;
int64_t g_lastNewMs = -1;     // when the last of them came, on the transport's clock (-1: unknown)
int64_t g_lastNewBefore = -1;  // the time before it, given back when it turns out a copy

// The transport's clock, or -1 without one.
int64_t nowMs() {
    Transport::Scheduler* clock = Transport::scheduler();
    return clock ? clock->nowMs() : -1;
}
// One more for every stage begun and every stop: a timer of an earlier stage
// finds the number changed and does nothing.
unsigned g_stageNumber = 0;
int g_fruitless = 0;       // round trips of the item under way that waited out their time or heard nothing
int g_silent = 0;          // round trips in a row that waited out their time and heard nothing of the unit
bool g_heard = false;      // the unit answered something since the round trip under way began
unsigned g_lossLook = 0;   // the stage whose possible loss is being looked at (0: none)

void roundTrip(bool again);
void fenceTrip(bool again);

void markIrregular() {
    if (g_pass) g_irregular = true;
}
void markStray() {
    if (!g_pass) return;
    g_irregular = true;
    g_stray = true;
}

// When each message of the unit (by kind and bytes) came last in this
// transfer, to tell how late a copy of it comes.
std::map<std::pair<int32_t, std::string>, int64_t> g_heardAt;

// A message that nothing waited for repeats one that came `late` ms before
// (a copy, or the unit's own again): a read waits for a quiet longer than
// that, with a margin for a link whose pace varies. One that came longer
// before than the longest quiet cannot be told from an unrelated one.
void showsLateness(int32_t key, const std::string& bytes) {
    const int64_t now = nowMs();
    if (now < 0) return;
    const auto [at, fresh] = g_heardAt.try_emplace({key, bytes}, now);
    if (fresh) return;
    const int64_t late = now - std::exchange(at->second, now);
    if (late > kMostSettleMs) return;
    g_settleMs = static_cast<int>(std::clamp<int64_t>(late + late / 4 + kSettleMs / 3, g_settleMs, kMostSettleMs));
}

// A round trip took this message (kIdentityKey for the identity reply).
void took(int32_t key, const std::string& bytes) {
    if (const int64_t now = nowMs(); now >= 0) g_heardAt[{key, bytes}] = now;
    if (g_reading) g_readTook.emplace_back(key, bytes);
}
// Whether the message just heard repeats one that the read under way took:
// then it is no news, and the link's quiet is counted as if it had not come.
bool copyOfTheRead(int32_t key, const std::string& bytes) {
    if (!g_reading || std::find(g_readTook.begin(), g_readTook.end(), std::make_pair(key, bytes)) == g_readTook.end())
        return false;
    --g_newCount;
    g_lastNewMs = g_lastNewBefore;
    return true;
}

// Whether an answer of this key asked for outside the round trips is owed
// (before the round trip under way only, or since too): one fewer then.
bool owedOutside(int32_t key, bool since) {
    for (std::map<int32_t, int>* asked : {&g_askedBefore, &g_askedSince}) {
        if (asked == &g_askedSince && !since) break;
        if (const auto at = asked->find(key); at != asked->end() && at->second > 0) {
            --at->second;
            return true;
        }
    }
    return false;
}
// A round trip's identity request, or an end fence's request, goes: what was
// asked for outside the round trips so far comes before its reply.
void asksGoBefore() {
    for (const auto& [key, count] : g_askedSince) g_askedBefore[key] += count;
    g_askedSince.clear();
}

// A message of the unit that nothing waits for came: a copy of the read's
// own, a reply owed to a round trip made before, an answer to what was asked
// for outside the round trips, or something doubtful.
void notAwaited(int32_t key, const std::string& bytes, int& owed) {
    showsLateness(key, bytes);
    if (copyOfTheRead(key, bytes)) return;
    if (owed > 0) {
        --owed;
        return;
    }
    if (owedOutside(key, true)) return;
    markStray();
}

// The stage under way is over: nothing waits, the pass goes on.
void endStage() {
    ++g_stageNumber;
    g_stage = Stage::Idle;
    g_item.reset();
    g_fence.reset();
    g_lossLook = 0;
}

// The round trip under way brought no answer in time (timedOut), or may have
// lost it: it is made again, or the transfer is given up. Made again, it
// makes nothing doubtful: the replies to the round trip before are owed.
void noAnswer(bool timedOut) {
    if (timedOut && !g_heard) ++g_silent;
    // One made again after a possible loss while the unit answered counts
    // for nothing: the unit is there, the link lost its answer.
    if (timedOut || !g_heard) ++g_fruitless;
    if (g_silent >= kSilentRoundTrips || g_fruitless >= kMostRoundTrips) {
        const std::function<void()> giveUp = g_stage == Stage::Fence ? g_fence->giveUp : g_item->giveUp;
        stop();
        giveUp();
        return;
    }
    if (g_stage == Stage::Fence) fenceTrip(true);
    else roundTrip(true);
}

// Waits kAnswerWaitMs for the stage just begun to end; then the round trip
// goes once more, or the transfer is given up.
void awaitStage() {
    const unsigned stage = g_stageNumber;
    RequestTimers::after(UnitLink::kAnswerWaitMs, [stage] {
        if (stage == g_stageNumber) noAnswer(true);
    });
}

// Looks, kLossGraceMs after a possible loss (and after the request has
// left), whether the stage has ended; if not, its answer is taken for lost.
void lookAfterLoss(unsigned stage) {
    RequestTimers::after(kLossGraceMs, [stage] {
        if (stage != g_stageNumber) return;
        if (Transport::pending() > 0) {  // the request still waits out its pause
            lookAfterLoss(stage);
            return;
        }
        g_lossLook = 0;
        noAnswer(false);
    });
}

void roundTrip(bool again) {
    g_again = again;
    g_stage = Stage::Identity;
    ++g_stageNumber;
    g_heard = false;
    // Sent as it is, not through UnitLink::askIdentity, whose asking again
    // is for finding the unit; the client may have sent it already, with the
    // answer to the item before, behind the lead it was given then. A round
    // trip made again sends its own: one that went with a message taken for
    // no answer may have come back while no reply was awaited.
    std::vector<std::string> messages = g_item->lead;
    messages.push_back(UnitMsg::IdentityRequest());
    const std::vector<std::string> armedLead = std::exchange(g_armedLead, {});
    if (takeArmed(Armed::Identity) && !again && armedLead == g_item->lead) {
        for (const std::string& m : messages) UnitLink::sentAlready(m);
    } else {
        UnitLink::sendSysexTogether(messages);
    }
    asksGoBefore();
    ++g_identityOwed;
    takeArmed(Armed::Request);  // a request armed for a round trip given up
    if (!g_item->quick.request.empty() && Transport::armOnAnswer({g_item->quick.request}, identityReply()))
        g_armed = Armed::Request;
    awaitStage();
}

// The end fence's request goes (or went already, armed with the last
// answer), and its dump is waited for.
void fenceTrip(bool again) {
    g_stage = Stage::Fence;
    ++g_stageNumber;
    g_heard = false;
    const std::string request = UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0);
    if (takeArmed(Armed::Fence) && !again) UnitLink::sentAlready(request);
    else UnitLink::sendSysex(request);
    asksGoBefore();
    ++g_fenceOwed;
    awaitStage();
}

// Waits until the link has brought nothing but copies for g_settleMs, then
// runs then: counted from the last message on the transport's clock, or,
// without one, until a whole g_settleMs passed with none.
void settle(unsigned stage, std::function<void()> then) {
    const int64_t now = nowMs();
    const bool timed = now >= 0 && g_lastNewMs >= 0;
    const int64_t left = timed ? g_settleMs - (now - g_lastNewMs) : g_settleMs;
    const int wait = static_cast<int>(std::max<int64_t>(left, 0));
    const unsigned heardAtStart = g_newCount;
    RequestTimers::after(wait, [stage, heardAtStart, timed, then = std::move(then)]() mutable {
        if (stage != g_stageNumber) return;
        const bool quiet = timed ? nowMs() - g_lastNewMs >= g_settleMs : g_newCount == heardAtStart;
        if (!quiet) {
            settle(stage, std::move(then));
            return;
        }
        endStage();
        then();
    });
}

void readOnce(const std::shared_ptr<Confirmation>& c);

// A read has been judged, on a quiet link: it confirms the item, or it is
// made again on a quiet at least twice as long as its own (longer where a
// copy showed meanwhile that it comes later); made on the longest quiet
// already, the link brings copies later than that, and the item cannot be
// confirmed.
void judge(const std::shared_ptr<Confirmation>& c, const std::string& got) {
    const bool confirmed = !g_irregular;
    g_reading = false;
    g_readTook.clear();
    if (confirmed) {
        c->confirmed(got);
        return;
    }
    if (c->quietMs >= kMostSettleMs) {
        c->notConfirmed();
        return;
    }
    g_settleMs = std::max(g_settleMs, std::min(2 * c->quietMs, kMostSettleMs));
    readOnce(c);
}

// One read of the item being confirmed: once the link is quiet, a pass of
// its own (the round trip of its request, the end fence), judged once the
// link is quiet again.
void readOnce(const std::shared_ptr<Confirmation>& c) {
    if (g_armed != Armed::None) takeArmed(g_armed);
    g_item.reset();
    g_fence.reset();
    g_stage = Stage::Settle;
    const unsigned stage = ++g_stageNumber;
    settle(stage, [c] {
        beginPass();
        c->quietMs = g_settleMs;
        g_reading = true;
        g_readTook.clear();
        const std::string request = c->request;
        send(
            c->answer, [request](bool) { UnitLink::sendSysex(request); }, c->giveUp,
            [c](const std::string& got) {
                fence(
                    [c, got](bool) {
                        g_stage = Stage::Settle;
                        const unsigned stage = ++g_stageNumber;
                        settle(stage, [c, got] { judge(c, got); });
                    },
                    c->giveUp);
            },
            Quick{request, false, {}, true});
    });
}

}  // namespace

void send(int32_t answer, std::function<void(bool again)> request, std::function<void()> giveUp,
          std::function<void(const std::string& answer)> answered, Quick quick, std::vector<std::string> lead) {
    g_fence.reset();
    g_item = std::make_shared<Item>(
        Item{answer, std::move(request), std::move(giveUp), std::move(answered), std::move(quick), std::move(lead)});
    g_fruitless = 0;
    g_identityOwed = 0;
    g_answersOwed = 0;
    roundTrip(false);
}

void fence(std::function<void(bool regular)> done, std::function<void()> giveUp) {
    // Armed with the last answer, the next item's round trip has no place here.
    if (g_armed == Armed::Identity || g_armed == Armed::Request) takeArmed(g_armed);
    g_item.reset();
    g_fence = std::make_shared<Fence>(Fence{std::move(done), std::move(giveUp)});
    g_fruitless = 0;
    g_fenceOwed = 0;
    fenceTrip(false);
}

void confirm(int32_t answer, const std::string& request, std::function<void(const std::string& answer)> confirmed,
             std::function<void()> notConfirmed, std::function<void()> giveUp) {
    readOnce(std::make_shared<Confirmation>(
        Confirmation{answer, request, std::move(confirmed), std::move(notConfirmed), std::move(giveUp)}));
}

void identityReplied(const std::string& reply) {
    g_heard = true;
    g_silent = 0;
    if (g_stage != Stage::Identity) {
        // No round trip waits for it: a copy, or the reply to a round trip
        // made again, or to one made before it.
        notAwaited(kIdentityKey, reply, g_identityOwed);
        return;
    }
    // The reply to an identity request asked for before the round trip's
    // comes first; the round trip waits for its own.
    if (owedOutside(kIdentityKey, false)) return;
    g_identityOwed = std::max(g_identityOwed - 1, 0);
    took(kIdentityKey, reply);
    g_askedBefore.clear();
    g_stage = Stage::Answer;
    const unsigned stage = ++g_stageNumber;
    const std::shared_ptr<Item> item = g_item;
    ++g_answersOwed;
    if (takeArmed(Armed::Request)) UnitLink::sentAlready(item->quick.request);
    else item->request(g_again);
    // A request that ended the transfer while it was sent waits for nothing.
    if (stage != g_stageNumber) return;
    // The next item's lead and identity request go with this one's answer:
    // sent after the request, the identity request comes back after
    // everything the unit sent before it. After the pass's last item, the
    // end fence's request goes so.
    if (item->quick.nextFollows) {
        std::vector<std::string> next = item->quick.nextLead;
        next.push_back(UnitMsg::IdentityRequest());
        if (Transport::armOnAnswer(next, answerOfKind(item->answer))) {
            g_armed = Armed::Identity;
            g_armedLead = item->quick.nextLead;
        }
    } else if (item->quick.fenceFollows) {
        if (Transport::armOnAnswer({UnitMsg::DumpRequest(UnitMsg::kRequestGlobal, 0, 0)}, answerOfKind(item->answer)))
            g_armed = Armed::Fence;
    }
    awaitStage();
}

bool takeAnswer(int32_t command, const std::string& answer) {
    if (command == UnitMsg::kGlobalDump) {
        if (g_stage != Stage::Fence) {
            notAwaited(command, answer, g_fenceOwed);
            return false;
        }
        // The answer to global settings asked for before the fence's
        // request comes first; the fence waits for its own.
        if (owedOutside(command, false)) return false;
        const std::shared_ptr<Fence> fence = g_fence;
        g_fenceOwed = std::max(g_fenceOwed - 1, 0);
        took(command, answer);
        g_askedBefore.clear();
        g_silent = 0;
        endStage();
        fence->done(!g_irregular);
        return false;
    }
    if (g_stage != Stage::Answer || command != g_item->answer) {
        // The answer to the first request of a round trip made again comes
        // before the identity reply of the one made again, and counts for
        // nothing. Nothing else is owed: one that comes later than that may
        // be the unit's own answer coming after a copy taken for it. A read
        // owes nothing; what repeats its own answer is a copy of it.
        const bool owedHere = g_stage == Stage::Identity && g_again && !g_reading && command == g_item->answer;
        int none = 0;
        notAwaited(command, answer, owedHere ? g_answersOwed : none);
        return false;
    }
    const std::shared_ptr<Item> item = g_item;
    g_answersOwed = std::max(g_answersOwed - 1, 0);
    took(command, answer);
    g_silent = 0;
    // What is armed stays armed (the next item's lead and identity request,
    // or the end fence's request): send() and fence() take it.
    endStage();
    if (!item->answered) return true;
    item->answered(answer);
    return false;
}

void askedOutside(int32_t answer) { ++g_askedSince[answer]; }

void globalDumpOutside() { owedOutside(UnitMsg::kGlobalDump, true); }

void irregular() { markIrregular(); }

void heard() {
    ++g_newCount;
    g_lastNewBefore = g_lastNewMs;
    g_lastNewMs = nowMs();
}

void beginPass() {
    g_pass = true;
    g_irregular = false;
    g_stray = false;
}

bool regular() { return !g_irregular; }

bool strayCame() { return g_stray; }

void linkMayHaveLost() {
    if (g_stage == Stage::Idle || g_stage == Stage::Settle || g_lossLook == g_stageNumber) return;
    g_lossLook = g_stageNumber;
    lookAfterLoss(g_stageNumber);
}

void stop() {
    endStage();
    g_silent = 0;
    g_pass = false;
    g_irregular = false;
    g_identityOwed = g_answersOwed = g_fenceOwed = 0;
    g_reading = false;
    g_readTook.clear();
    g_heardAt.clear();
    g_settleMs = kSettleMs;
    if (g_armed != Armed::None) takeArmed(g_armed);
    g_armedLead.clear();
}

bool waiting() { return g_stage != Stage::Idle; }

void reset() {
    stop();
    g_askedBefore.clear();
    g_askedSince.clear();
    g_stray = false;
    g_newCount = 0;
    g_lastNewMs = g_lastNewBefore = -1;
}

}  // namespace TransferWait
