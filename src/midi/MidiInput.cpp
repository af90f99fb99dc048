#include "midi/MidiInput.h"

#include "core/Views.h"

namespace MidiInput {

std::string partialMessage;
int32_t clockCount = 0;
bool pointersEnabled = false;
bool clockSensing = false;
std::array<int32_t, 32> filterPointerPositions{};
std::array<int32_t, 32> drumPointerPositions{};
std::function<void(const std::string&)> onSysex;
std::function<void()> sendIdentityRequest;
std::function<void(int32_t)> onDrumRunState;
std::function<int32_t()> takeHeldClocks;

namespace {

bool g_collecting = false;  // an F0 was seen and no end yet

// The count the next clock takes its step from.
int32_t nextCount() { return clockCount > 191 || clockCount < 0 ? 0 : clockCount; }

void clock() {
    clockCount = nextCount();
    if (pointersEnabled && clockSensing) {
        const int32_t step = clockCount / 6;
        if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->moveToStep(step);
        if (DrumStepPointerView::get()->driven()) DrumStepPointerView::get()->moveToStep(step);
    }
    ++clockCount;
}

void start() {
    clockCount = 0;
    // A start shows both pointers again: a stop hides the filter window's.
    if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->setVisible(true);
    if (DrumStepPointerView::get()->driven()) DrumStepPointerView::get()->setVisible(true);
    if (onDrumRunState) onDrumRunState(1);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_playon");
}

void stop() {
    if (FilterStepPointerView::get()->driven()) FilterStepPointerView::get()->setVisible(false);
    if (onDrumRunState) onDrumRunState(0);
    DrumTransportView::get()->setTransportButtonPicture(0, "kc_butround_play");
}

void drop() {
    partialMessage.clear();
    g_collecting = false;
}

void handOver() {
    const std::string message = std::move(partialMessage);
    drop();
    if (onSysex) onSysex(message);
}

}  // namespace

int32_t clocksBeforeNextStep() { return (6 - nextCount() % 6) % 6; }

void restartCount() {
    for (int32_t n = takeHeldClocks ? takeHeldClocks() : 0; n > 0; --n) clock();
    clockCount = 0;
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
            partialMessage.assign(1, ch);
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
            partialMessage.push_back(ch);
            handOver();
            continue;
        }
        if (partialMessage.size() + 1 >= kSysexCap) {  // no room left for the F7
            drop();
            continue;
        }
        partialMessage.push_back(ch);
    }
}

void pollUnit() {
    MidiSetupView::get()->showConnectionStatus("Not Connected");
    if (sendIdentityRequest) sendIdentityRequest();
}

void reset() {
    drop();
    clockCount = 0;
    pointersEnabled = false;
    clockSensing = false;
    filterPointerPositions.fill(0);
    drumPointerPositions.fill(0);
    onSysex = nullptr;
    sendIdentityRequest = nullptr;
    onDrumRunState = nullptr;
    takeHeldClocks = nullptr;
}

}  // namespace MidiInput
