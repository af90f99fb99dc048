#include "protocol/TransferWait.h"

#include "protocol/RequestTimers.h"
#include "protocol/UnitLink.h"

#include <memory>

namespace TransferWait {

namespace {

// One more for every request and every stop: a timer of an earlier one finds
// the number changed and does nothing.
unsigned g_request = 0;
bool g_waiting = false;

struct Request {
    std::function<void(bool again)> send;
    std::function<void()> giveUp;
};

void awaitAnswer(unsigned request, std::shared_ptr<Request> r, bool sentAgain) {
    RequestTimers::after(UnitLink::kAnswerWaitMs, [request, r, sentAgain] {
        if (request != g_request) return;
        if (!sentAgain) {
            r->send(true);
            if (request == g_request) awaitAnswer(request, r, true);
            return;
        }
        stop();
        r->giveUp();
    });
}

}  // namespace

void send(std::function<void(bool again)> request, std::function<void()> giveUp) {
    const unsigned number = ++g_request;
    g_waiting = true;
    auto r = std::make_shared<Request>(Request{std::move(request), std::move(giveUp)});
    r->send(false);
    // An answer handled while the request was sent has stopped the wait already.
    if (number == g_request) awaitAnswer(number, std::move(r), false);
}

void stop() {
    ++g_request;
    g_waiting = false;
}

bool waiting() { return g_waiting; }

void reset() { stop(); }

}  // namespace TransferWait
