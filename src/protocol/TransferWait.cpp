#include "protocol/TransferWait.h"

#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <memory>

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
};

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
    // is for finding the unit.
    UnitLink::sendSysex(UnitMsg::IdentityRequest());
    awaitStage();
}

}  // namespace

void send(int32_t answer, std::function<void(bool again)> request, std::function<void()> giveUp,
          std::function<void(const std::string& answer)> answered) {
    g_item = std::make_shared<Item>(Item{answer, std::move(request), std::move(giveUp), std::move(answered)});
    roundTrip(false);
}

void identityReplied() {
    if (g_stage != Stage::Identity) return;
    g_stage = Stage::Answer;
    const unsigned stage = ++g_stageNumber;
    const std::shared_ptr<Item> item = g_item;
    item->request(g_again);
    // A request that ended the transfer while it was sent waits for nothing.
    if (stage == g_stageNumber) awaitStage();
}

bool takeAnswer(int32_t command, const std::string& answer) {
    if (g_stage != Stage::Answer || command != g_item->answer) return false;
    const std::shared_ptr<Item> item = g_item;
    stop();
    if (item->answered) item->answered(answer);
    return true;
}

void stop() {
    ++g_stageNumber;
    g_stage = Stage::Idle;
    g_item.reset();
}

bool waiting() { return g_stage != Stage::Idle; }

void reset() { stop(); }

}  // namespace TransferWait
