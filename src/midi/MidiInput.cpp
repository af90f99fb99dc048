#include "midi/Module2.h"

#include "core/A____A.h"
#include "core/Views.h"

namespace Module2 {

std::string midimex;
int32_t SongPos = 0;
bool BarPosEN = false;
bool BarPosON = false;
std::array<int32_t, 32> FSngPos{};
std::array<int32_t, 32> BSngPos{};
std::function<void()> onSysex;
std::function<void()> sendIdentityRequest;
std::function<void(int32_t)> onParLedSeqOn;
std::function<int32_t()> takeHeldClocks;

namespace {

bool g_collecting = false;  // an F0 was seen and no end yet

// The count the next clock takes its step from.
int32_t nextCount() { return SongPos > 191 || SongPos < 0 ? 0 : SongPos; }

void clock() {
    SongPos = nextCount();
    if (BarPosEN && BarPosON) {
        const int32_t step = SongPos / 6;
        if (A____A::FSeq_Win == 1) Runner1View::get()->RunBar(step);
        if (A____A::LSeq_Win == 1) RunnerSView::get()->RunBar(step);
    }
    ++SongPos;
}

void start() {
    SongPos = 0;
    // A start shows both pointers again: a stop hides the filter window's.
    if (A____A::FSeq_Win == 1) Runner1View::get()->setVisible(true);
    if (A____A::LSeq_Win == 1) RunnerSView::get()->setVisible(true);
    if (onParLedSeqOn) onParLedSeqOn(1);
    DrumTransportView::get()->setSeqButPicture(0, "kc_butround_playon");
}

void stop() {
    if (A____A::FSeq_Win == 1) Runner1View::get()->setVisible(false);
    if (onParLedSeqOn) onParLedSeqOn(0);
    DrumTransportView::get()->setSeqButPicture(0, "kc_butround_play");
}

void drop() {
    midimex.clear();
    g_collecting = false;
}

void handOver() {
    A____A::minm = std::move(midimex);
    drop();
    if (onSysex) onSysex();
}

}  // namespace

int32_t clocksBeforeNextStep() { return (6 - nextCount() % 6) % 6; }

void restartCount() {
    for (int32_t n = takeHeldClocks ? takeHeldClocks() : 0; n > 0; --n) clock();
    SongPos = 0;
}

void SysexFilter(const std::string& chunk) {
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
            midimex.assign(1, ch);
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
            midimex.push_back(ch);
            handOver();
            continue;
        }
        if (midimex.size() + 1 >= kSysexCap) {  // no room left for the F7
            drop();
            continue;
        }
        midimex.push_back(ch);
    }
}

void Poll() {
    MidiSetupView::get()->setStat("Not Connected");
    if (sendIdentityRequest) sendIdentityRequest();
}

void reset() {
    drop();
    SongPos = 0;
    BarPosEN = false;
    BarPosON = false;
    FSngPos.fill(0);
    BSngPos.fill(0);
    onSysex = nullptr;
    sendIdentityRequest = nullptr;
    onParLedSeqOn = nullptr;
    takeHeldClocks = nullptr;
}

}  // namespace Module2
