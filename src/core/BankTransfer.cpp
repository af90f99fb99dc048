/*
 * Keeps the state of a bank transfer in variables that outlive any one window: the kind chosen,
 * whether it runs, the next slot and the intervals. Callers choose a kind, then start, and move
 * the slot on themselves. A port scan stops what runs through the two window views.
 */
#include "core/BankTransfer.h"

#include "core/Views.h"

#include <array>

namespace BankTransfer {

namespace {
TransferKind g_kind = TransferKind::None;
bool g_running = false;
int32_t g_nextSlot = 0;
// [0] the interval in use, [1] to [3] intervals 2 to 4.
std::array<int32_t, 4> g_receiveIntervals{};
std::array<int32_t, 4> g_transmitIntervals{};

// Interval n sits at index n - 1, so 2 reads [1] and 4 reads [3]. 1 is refused because [0] is the
// interval in use; for a refused n, reads give 0 and keeps do nothing.
bool isStored(int n) { return n >= 2 && n <= 4; }
}  // namespace

TransferKind kind() { return g_kind; }
void choose(TransferKind kind) { g_kind = kind; }

bool isBank(TransferKind kind) {
    return kind == TransferKind::UserPresets || kind == TransferKind::FactoryPresets || kind == TransferKind::UserDrumBeats;
}

bool running() { return g_running; }
void start() { g_running = true; }

// The kind stays chosen, unlike after end().
void stop() { g_running = false; }

void end() {
    g_running = false;
    g_kind = TransferKind::None;
}

void notePortScan() {
    ReceiveWindowView* receive = ReceiveWindowView::get();
    TransmitWindowView* transmit = TransmitWindowView::get();
    if (g_running) {
        if (receive->isOpen()) receive->stopForPortScan();
        if (transmit->isOpen()) transmit->stopForPortScan();
        g_running = false;
    }
    // Asked after the stops above; while either window is open, the kind stays.
    if (!receive->isOpen() && !transmit->isOpen()) g_kind = TransferKind::NoneSincePortScan;
}

int32_t nextSlot() { return g_nextSlot; }
void setNextSlot(int32_t slot) { g_nextSlot = slot; }
void advanceSlot() { ++g_nextSlot; }

int32_t receiveInterval() { return g_receiveIntervals[0]; }
void setReceiveInterval(int32_t tens) { g_receiveIntervals[0] = tens; }
int32_t transmitInterval() { return g_transmitIntervals[0]; }
void setTransmitInterval(int32_t tens) { g_transmitIntervals[0] = tens; }

int32_t storedReceiveInterval(int n) { return isStored(n) ? g_receiveIntervals[std::size_t(n - 1)] : 0; }
void keepReceiveInterval(int n, int32_t tens) {
    if (isStored(n)) g_receiveIntervals[std::size_t(n - 1)] = tens;
}
int32_t storedTransmitInterval(int n) { return isStored(n) ? g_transmitIntervals[std::size_t(n - 1)] : 0; }
void keepTransmitInterval(int n, int32_t tens) {
    if (isStored(n)) g_transmitIntervals[std::size_t(n - 1)] = tens;
}

// Covers the interval in use too: 0, 5, 0, 2 become 1, 5, 1, 2.
void raiseTransmitIntervals() {
    for (int32_t& t : g_transmitIntervals)
        if (t < 1) t = 1;
}

void reset() {
    g_kind = TransferKind::None;
    g_running = false;
    g_nextSlot = 0;
    g_receiveIntervals.fill(0);
    // Zero is below the floor raiseTransmitIntervals sets, so a reset undoes it.
    g_transmitIntervals.fill(0);
}

}  // namespace BankTransfer
