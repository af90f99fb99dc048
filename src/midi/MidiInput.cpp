#include "midi/MidiInput.h"

#include "core/Views.h"

namespace MidiInput {

std::function<void(const std::string&)> onSysex;
std::function<void()> sendIdentityRequest;
std::function<void(bool)> onDrumRunState;
std::function<int32_t()> takeHeldClocks;

namespace {

std::string g_message;       // the SysEx message collected so far
bool g_collecting = false;  // an F0 was seen and no end yet
int32_t g_clockCount = 0;
bool g_pointersEnabled = false;  // the start-up's enabling
int32_t g_holds = 0;             // PointerHolds of this generation that have not ended
uint32_t g_generation = 0;       // one more at each reset()
bool g_clockSensing = false;

// The count the next clock takes its step from.
int32_t nextCount() { return g_clockCount > 191 || g_clockCount < 0 ? 0 : g_clockCount; }

void clock() {
    g_clockCount = nextCount();
    if (pointersEnabled() && g_clockSensing) {
        const int32_t step = g_clockCount / 6;
        if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->moveToStep(step);
        if (DrumStepPointerView::get()->driven()) DrumStepPointerView::get()->moveToStep(step);
    }
    ++g_clockCount;
}

void start() {
    g_clockCount = 0;
    // A start shows both pointers again: a stop hides the filter window's.
    if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->setVisible(true);
    if (DrumStepPointerView::get()->driven()) DrumStepPointerView::get()->setVisible(true);
    if (onDrumRunState) onDrumRunState(true);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_playon");
}

void stop() {
    if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->setVisible(false);
    if (onDrumRunState) onDrumRunState(false);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_play");
}

void drop() {
    g_message.clear();
    g_collecting = false;
}

void handOver() {
    const std::string message = std::move(g_message);
    drop();
    if (onSysex) onSysex(message);
}

}  // namespace

const std::string& partialMessage() { return g_message; }

int32_t clockCount() { return g_clockCount; }

bool pointersEnabled() { return g_pointersEnabled && g_holds == 0; }

void enablePointers() { g_pointersEnabled = true; }

PointerHold::PointerHold() : generation_(g_generation) { ++g_holds; }

PointerHold::~PointerHold() {
    if (generation_ == g_generation) --g_holds;
}

bool clockSensing() { return g_clockSensing; }

void setClockSensing(bool on) { g_clockSensing = on; }

int32_t clocksBeforeNextStep() { return (6 - nextCount() % 6) % 6; }

void restartCount() {
    for (int32_t n = takeHeldClocks ? takeHeldClocks() : 0; n > 0; --n) clock();
    g_clockCount = 0;
}

void receiveChunk(const std::string& chunk) {
    bool skipping = false;  // inside a short message: its bytes are not SysEx data
    for (const char ch : chunk) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0xF8) {  // real-time: may come anywhere, even inside SysEx
            if (b == 0xF8) clock();
            else if (b == 0xFA) start();
            else if (b == 0xFC) stop();
            continue;
        }
        if (b == 0xF0) {  // a new message; an unfinished one is dropped
            g_message.assign(1, ch);
            g_collecting = true;
            skipping = false;
            continue;
        }
        if (b >= 0x80 && b != 0xF7) {  // a short message: dropped with its data
            skipping = true;
            continue;
        }
        if (skipping || !g_collecting) continue;  // data outside SysEx
        if (b == 0xF7) {
            g_message.push_back(ch);
            handOver();
            continue;
        }
        if (g_message.size() + 1 >= kSysexCap) {  // no room left for the F7
            drop();
            continue;
        }
        g_message.push_back(ch);
    }
}

std::function<void()> onPossibleLoss;

void receiveLoss() {
    drop();
    if (onPossibleLoss) onPossibleLoss();
}

void receivePossibleLoss() {
    if (onPossibleLoss) onPossibleLoss();
}

void pollUnit() {
    MidiSetupView::get()->showConnectionStatus("Not Connected");
    if (sendIdentityRequest) sendIdentityRequest();
}

void reset() {
    drop();
    g_clockCount = 0;
    g_pointersEnabled = false;
    g_holds = 0;
    ++g_generation;
    g_clockSensing = false;
    onSysex = nullptr;
    sendIdentityRequest = nullptr;
    onDrumRunState = nullptr;
    takeHeldClocks = nullptr;
    onPossibleLoss = nullptr;
}

}  // namespace MidiInput
