#include "protocol/TransferWait.h"

#include "midi/Transport.h"
#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <memory>
#include <utility>

namespace TransferWait {

namespace {

enum class Stage {
    Idle,      // no item waits
    Identity,  // the identity request is out, the item's request waits for its reply
    Answer,    // the item's request is out, waiting for its answer
};

struct Item {
    int32_t answer;  // its command byte
    std::function<void(bool again)> request;
    std::function<void()> giveUp;
    std::function<void(const std::string& answer)> answered;
    Quick quick;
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
// identity reply), or the next item's identity request (released by the
// answer).
enum class Armed { None, Request, Identity };
Armed g_armed = Armed::None;

// Takes back what is armed; whether it went.
bool takeArmed(Armed what) {
    if (g_armed != what) return false;
    g_armed = Armed::None;
    return Transport::disarm();
}

Stage g_stage = Stage::Idle;
bool g_again = false;  // the round trip under way is the item's second
std::shared_ptr<Item> g_item;
// One more for every stage begun and every stop: a timer of an earlier stage
// finds the number changed and does nothing.
unsigned g_stageNumber = 0;

void roundTrip(bool again);

// Waits kAnswerWaitMs for the stage just begun to end; then the round trip
// goes once more, or the transfer is given up.
void awaitStage() {
    const unsigned stage = g_stageNumber;
    RequestTimers::after(UnitLink::kAnswerWaitMs, [stage] {
        if (stage != g_stageNumber) return;
        if (!g_again) {
            roundTrip(true);
            return;
        }
        const std::shared_ptr<Item> item = g_item;
        stop();
        item->giveUp();
    });
}

void roundTrip(bool again) {
    g_again = again;
    g_stage = Stage::Identity;
    ++g_stageNumber;
    // Sent as it is, not through UnitLink::askIdentity, whose asking again
    // is for finding the unit; the client may have sent it already, with the
    // answer to the item before. A round trip made again sends its own: one
    // that went with a message taken for no answer may have come back while
    // no reply was awaited.
    const std::string identity = UnitMsg::IdentityRequest();
    if (takeArmed(Armed::Identity) && !again) UnitLink::sentAlready(identity);
    else UnitLink::sendSysex(identity);
    takeArmed(Armed::Request);  // a request armed for a round trip given up
    if (!g_item->quick.request.empty() && Transport::armOnAnswer(g_item->quick.request, identityReply()))
        g_armed = Armed::Request;
    awaitStage();
}

}  // namespace

void send(int32_t answer, std::function<void(bool again)> request, std::function<void()> giveUp,
          std::function<void(const std::string& answer)> answered, Quick quick) {
    g_item = std::make_shared<Item>(
        Item{answer, std::move(request), std::move(giveUp), std::move(answered), std::move(quick)});
    roundTrip(false);
}

void identityReplied() {
    if (g_stage != Stage::Identity) return;
    g_stage = Stage::Answer;
    const unsigned stage = ++g_stageNumber;
    const std::shared_ptr<Item> item = g_item;
    if (takeArmed(Armed::Request)) UnitLink::sentAlready(item->quick.request);
    else item->request(g_again);
    // A request that ended the transfer while it was sent waits for nothing.
    if (stage != g_stageNumber) return;
    // The next item's identity request goes with this one's answer: sent
    // after the request, it comes back after everything the unit sent
    // before it.
    if (item->quick.nextFollows && Transport::armOnAnswer(UnitMsg::IdentityRequest(), answerOfKind(item->answer)))
        g_armed = Armed::Identity;
    awaitStage();
}

bool takeAnswer(int32_t command, const std::string& answer) {
    if (g_stage != Stage::Answer || command != g_item->answer) return false;
    const std::shared_ptr<Item> item = g_item;
    // The next item's identity request stays armed: send() takes it.
    const Armed armed = std::exchange(g_armed, Armed::None);
    stop();
    g_armed = armed;
    if (item->answered) item->answered(answer);
    return true;
}

void stop() {
    ++g_stageNumber;
    g_stage = Stage::Idle;
    g_item.reset();
    if (g_armed != Armed::None) takeArmed(g_armed);
}

bool waiting() { return g_stage != Stage::Idle; }

void reset() { stop(); }

}  // namespace TransferWait
