// BankTransfer: the bank transfer of the "Receive" and "Transmit" windows
// (which kind, whether it runs, the slot the next received item fills) and
// the transfer intervals that the settings file keeps (App reads and writes
// them through here). The Midi menus' commands choose the kind before they
// show a window, the windows start, stop and end the transfer, the receive
// dispatcher (UnitLink) fills the slots; a scan of the MIDI ports stops a
// transfer that runs and, while no transfer window is open, forgets the kind
// chosen before. UI thread only.
#pragma once
#include <cstdint>

enum class TransferKind {
    None,               // no transfer window chosen, or the last one closed
    NoneSincePortScan,  // none either: a scan of the MIDI ports dropped the kind chosen before
    UserPresets,        // the 100 user presets, received or transmitted
    FactoryPresets,     // the 100 factory presets, received
    UserDrumBeats,      // the 100 user drum beats: no command starts a transfer of them
};

namespace BankTransfer {

TransferKind kind();
void choose(TransferKind kind);
// Whether kind is one of the banks (user or factory presets, user drum beats).
bool isBank(TransferKind kind);

// Start of either window: the transfer runs until stop() or end().
bool running();
void start();
// The transfer stopped before its end (the unit did not answer, the MIDI
// ports were scanned again): nothing runs, and the kind stays, as its window
// stays open, ready for Start.
void stop();
// Closing either window: nothing runs and no kind is chosen (TransferKind::None).
void end();

// A scan of the MIDI ports (a "Midi Setup" window's opening or Reset): the
// connection a running transfer used is gone, so the transfer stops and its
// window says so (ReceiveWindowView, TransmitWindowView: stopForPortScan);
// the window keeps its kind. With no transfer window open the kind chosen
// before is forgotten (TransferKind::NoneSincePortScan).
void notePortScan();

// The bank slot that the next item of a running receive fills.
int32_t nextSlot();
void setNextSlot(int32_t slot);
void advanceSlot();

// In units of 10 ms: the pause of the Receive window before each further
// request, and the interval the Transmit window shows (it sets no pace).
int32_t receiveInterval();
void setReceiveInterval(int32_t tens);
int32_t transmitInterval();
void setTransmitInterval(int32_t tens);
// Receive and transmit intervals 2 to 4: numbers the settings file keeps
// beside the two above (n outside 2 to 4 reads 0 and keeps nothing). The
// receive ones have no other use; the transmit ones are raised with the
// transmit interval (raiseTransmitIntervals).
int32_t storedReceiveInterval(int n);
void keepReceiveInterval(int n, int32_t tens);
int32_t storedTransmitInterval(int n);
void keepTransmitInterval(int n, int32_t tens);
// The Transmit window's activation: each of the four transmit intervals below
// 1 becomes 1.
void raiseTransmitIntervals();

// No transfer, slot 0, every interval 0 (tests).
void reset();

}  // namespace BankTransfer
