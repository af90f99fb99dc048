#include "protocol/TransferWait.h"

#include "midi/Transport.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <algorithm>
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
bool g_irregular = false;  // something irregular came or was done in the pass
bool g_stray = false;      // of that, a message of the unit that no round trip waited for
unsigned g_heardCount = 0;  // messages of the unit so far (heard)
int64_t g_lastHeardMs = -1;  // when the last of them came, on the transport's clock (-1: unknown)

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

// The stage under way is over: nothing waits, the pass goes on.
void endStage() {
    ++g_stageNumber;
    g_stage = Stage::Idle;
    g_item.reset();
    g_fence.reset();
    g_lossLook = 0;
}

// The round trip under way brought no answer in time (timedOut), or may have
// lost it: it is made again, or the transfer is given up.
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
    // Its first request may still be answered, late.
    markIrregular();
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
    awaitStage();
}

// Waits until the link has brought nothing from the unit for kSettleMs, then
// runs then: counted from the last message on the transport's clock, or,
// without one, until a whole kSettleMs passed with none.
void settle(unsigned stage, unsigned heardAtStart, std::function<void()> then) {
    const int64_t now = nowMs();
    const bool timed = now >= 0 && g_lastHeardMs >= 0;
    const int64_t left = timed ? kSettleMs - (now - g_lastHeardMs) : kSettleMs;
    const int wait = static_cast<int>(std::max<int64_t>(left, 0));
    RequestTimers::after(wait, [stage, heardAtStart, timed, then = std::move(then)]() mutable {
        if (stage != g_stageNumber) return;
        const bool quiet = timed ? nowMs() - g_lastHeardMs >= kSettleMs : g_heardCount == heardAtStart;
        if (!quiet) {
            settle(stage, g_heardCount, std::move(then));
            return;
        }
        endStage();
        then();
    });
}

}  // namespace

void send(int32_t answer, std::function<void(bool again)> request, std::function<void()> giveUp,
          std::function<void(const std::string& answer)> answered, Quick quick, std::vector<std::string> lead) {
    g_fence.reset();
    g_item = std::make_shared<Item>(
        Item{answer, std::move(request), std::move(giveUp), std::move(answered), std::move(quick), std::move(lead)});
    g_fruitless = 0;
    roundTrip(false);
}

void fence(std::function<void(bool regular)> done, std::function<void()> giveUp) {
    // Armed with the last answer, the next item's round trip has no place here.
    if (g_armed == Armed::Identity || g_armed == Armed::Request) takeArmed(g_armed);
    g_item.reset();
    g_fence = std::make_shared<Fence>(Fence{std::move(done), std::move(giveUp)});
    g_fruitless = 0;
    fenceTrip(false);
}

void read(int32_t answer, const std::string& request, std::function<void(const std::string& answer, bool regular)> done,
          std::function<void()> giveUp) {
    if (g_armed != Armed::None) takeArmed(g_armed);
    g_item.reset();
    g_fence.reset();
    g_stage = Stage::Settle;
    const unsigned stage = ++g_stageNumber;
    settle(stage, g_heardCount, [answer, request, done = std::move(done), giveUp = std::move(giveUp)] {
        beginPass();
        send(
            answer, [request](bool) { UnitLink::sendSysex(request); }, giveUp,
            [done, giveUp](const std::string& got) {
                fence(
                    [done, got](bool) {
                        // A link held up for a while can bring a whole round
                        // trip's copies (an earlier read's) after the settle:
                        // taken for this read's, its own replies come after
                        // them. So the read is judged once the link has been
                        // quiet again (the next read's settle, too).
                        g_stage = Stage::Settle;
                        const unsigned stage = ++g_stageNumber;
                        settle(stage, g_heardCount, [done, got] { done(got, !g_irregular); });
                    },
                    giveUp);
            },
            Quick{request, false, {}, true});
    });
}

void identityReplied() {
    g_heard = true;
    g_silent = 0;
    if (g_stage != Stage::Identity) {
        // No round trip waits for it: a copy, a reply to a round trip made
        // again, or one to a request that came twice.
        markStray();
        return;
    }
    g_stage = Stage::Answer;
    const unsigned stage = ++g_stageNumber;
    const std::shared_ptr<Item> item = g_item;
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
    if (g_stage == Stage::Fence && command == UnitMsg::kGlobalDump) {
        const std::shared_ptr<Fence> fence = g_fence;
        g_silent = 0;
        endStage();
        fence->done(!g_irregular);
        return false;
    }
    if (g_stage != Stage::Answer || command != g_item->answer) {
        markStray();
        return false;
    }
    const std::shared_ptr<Item> item = g_item;
    g_silent = 0;
    // What is armed stays armed (the next item's lead and identity request,
    // or the end fence's request): send() and fence() take it.
    endStage();
    if (!item->answered) return true;
    item->answered(answer);
    return false;
}

void irregular() { markIrregular(); }

void heard() {
    ++g_heardCount;
    g_lastHeardMs = nowMs();
}

void beginPass() {
    g_pass = true;
    g_irregular = false;
    g_stray = false;
}

bool regular() { return !g_irregular; }

bool strayCame() { return g_stray; }

void linkMayHaveLost() {
    markIrregular();
    if (g_stage == Stage::Idle || g_stage == Stage::Settle || g_lossLook == g_stageNumber) return;
    g_lossLook = g_stageNumber;
    lookAfterLoss(g_stageNumber);
}

void stop() {
    endStage();
    g_silent = 0;
    g_pass = false;
    g_irregular = false;
    g_stray = false;
    if (g_armed != Armed::None) takeArmed(g_armed);
    g_armedLead.clear();
}

bool waiting() { return g_stage != Stage::Idle; }

void reset() { stop(); }

}  // namespace TransferWait
